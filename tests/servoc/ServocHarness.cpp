/*
 * Drives a CInfoServer from its own notices and keeps a log that tests can query. Socket notices
 * become calls on the server; other notices are copied into seen and then passed to onNotice.
 * Notices arrive as Qt events, so nothing is recorded until the event loop runs, which Spin and
 * WaitFor take care of.
 */
#include "ServocHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <ctime>

namespace servoctest {

int ServocHarness::Count(unsigned message) const {
    int n = 0;
    for (const auto& s : seen) {
        n += s.message == message ? 1 : 0;
    }
    return n;
}

std::vector<unsigned> ServocHarness::Messages() const {
    std::vector<unsigned> out;
    for (const auto& s : seen) {
        out.push_back(s.message);
    }
    return out;
}

// The pointer leads into seen, so it may dangle once another notice is recorded.
const SeenNotice* ServocHarness::Last(unsigned message) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
        if (it->message == message) {
            return &*it;
        }
    }
    return nullptr;
}

// Counts from the start of the log, not from this call: with one such notice already seen, a count
// of 2 waits for one more.
bool ServocHarness::WaitFor(unsigned message, int count, int timeoutMs) {
    return Spin(timeoutMs, [&] { return Count(message) >= count; });
}

bool ServocHarness::event(QEvent* e) {
    auto* n = platform::AsNotice(e);
    if (n == nullptr) {
        return QObject::event(e);
    }
    if (n->Message() == WM_SERVER_SOCKET) {
        ++socketNotices;
        // Notices for a socket the server no longer holds, or that carry an error, are counted but
        // not acted on.
        if (n->WParam() == m_server->m_hSocket && platform::SelectError(n->LParam()) == 0) {
            switch (platform::SelectEvent(n->LParam())) {
                case platform::FD_CONNECT:
                    m_server->SendLogin();
                    break;
                case platform::FD_READ:
                    m_server->ReceivePacketControl();
                    break;
                default:
                    break;
            }
        }
        return true;
    }
    SeenNotice s;
    s.message = n->Message();
    s.wParam = n->WParam();
    s.lParam = n->LParam();
    // The records are the sender's: read them now, while the notice lives.
    if (s.message == WM_SERVER_REC_RANGE && s.lParam != 0) {
        s.range = *reinterpret_cast<const RECRANGE_DATA*>(s.lParam);
    }
    if (s.message == WM_SERVER_SETUP_DATA && s.lParam != 0) {
        s.setup = *reinterpret_cast<const SETUP_DATA*>(s.lParam);
    }
    seen.push_back(s);
    if (onNotice) {
        onNotice(seen.back());
    }
    return true;
}

bool Spin(int ms, const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    // done is tested before the clock, so it gets one try even with ms at 0. Without done, the
    // full time passes and the result is false.
    while (!(done && done())) {
        if (t.elapsed() >= ms) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

int OpenDescriptors() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                .size());
}

std::int64_t LocalTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    // Lets mktime decide whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

}  // namespace servoctest
