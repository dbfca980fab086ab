/*
 * Broadcasts one UDP query and turns the answers into events until a timer ends the search. Search
 * opens the socket, sends, and only then sets up the notifier and the timer; OnReadable reports
 * each gateway as it is read, and OnTimeout reports a failure only if there was none. An open m_fd
 * is what marks a search as running, and Stop is the one place that ends it.
 */
#include "outside/ZelkControls/CZelkDiscoveryCtrl.h"

#include "outside/ZelkControls/DiscoveryReply.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Only a view of the reply, which is a local of OnReadable's loop: a host must copy what it wants
// before OnDiscoveryResult returns.
class Result final : public IDiscoveryResult {
public:
    explicit Result(const zelk::GatewayReply& r) : m_r(r) {}
    QString ProductName() const override { return m_r.product; }
    QString MacAddress() const override { return m_r.mac; }
    // The address is in host byte order, highest byte first: 0xC0A80001 reads as 192.168.0.1.
    QString IpAddress() const override {
        return QStringLiteral("%1.%2.%3.%4")
            .arg(m_r.ip >> 24)
            .arg((m_r.ip >> 16) & 0xFF)
            .arg((m_r.ip >> 8) & 0xFF)
            .arg(m_r.ip & 0xFF);
    }
    QString Info1() const override { return m_r.info1; }
    QString Info2() const override { return m_r.info2; }
    int Port() const override { return m_r.port; }

private:
    const zelk::GatewayReply& m_r;
};

}  // namespace

CZelkDiscoveryCtrl::CZelkDiscoveryCtrl(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("ctl_1338"));
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimeout(); });
}

CZelkDiscoveryCtrl::~CZelkDiscoveryCtrl() {
    Stop();
}

void CZelkDiscoveryCtrl::Stop() {
    m_timer.stop();
    // The notifier goes before the descriptor is closed, so it never watches a number the system
    // may hand out again.
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool CZelkDiscoveryCtrl::Search(short port, long, long seconds, long, long) {
    Stop();
    m_found = 0;
    m_others = 0;
    m_error.clear();
    // The text is built before Stop runs, because close may change errno.
    auto fail = [this](const char* step) {
        m_error = QStringLiteral("discovery control: %1 failed: %2")
                      .arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
        Stop();
        return false;
    };
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        return fail("socket");
    }
    const int on = 1;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        return fail("SO_BROADCAST");
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    // The cast brings back ports above 32767, which arrive negative in a short: -25536 becomes
    // 40000.
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    const QByteArray query = zelk::GatewayQuery();
    if (::sendto(m_fd, query.constData(), static_cast<std::size_t>(query.size()), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to) != query.size()) {
        return fail("send");
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
    m_timer.start(static_cast<int>(std::clamp(seconds, 1L, 60L) * 1000));
    return true;
}

void CZelkDiscoveryCtrl::OnReadable() {
    // The limit keeps a flood of answers from holding up the event loop; datagrams left over wake
    // the notifier again.
    for (int n = 0; n < 64 && m_fd >= 0; ++n) {
        std::uint8_t buf[512];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        // MSG_TRUNC returns the datagram's real length, so one of 600 bytes gives 600 and is
        // skipped below instead of being parsed cut off at 512.
        const ssize_t got = ::recvfrom(m_fd, buf, sizeof buf, MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (got < 0) {
            return;
        }
        if (static_cast<std::size_t>(got) > sizeof buf) {
            continue;  // longer than any answer
        }
        const zelk::GatewayReply reply = zelk::ParseGatewayReply(buf, static_cast<std::size_t>(got),
                                                                 ntohl(from.sin_addr.s_addr));
        if (reply.kind == zelk::GatewayReply::kOtherKind) {
            ++m_others;
        } else if (reply.kind == zelk::GatewayReply::kGateway) {
            ++m_found;
            Result result(reply);
            if (m_events != nullptr) {
                m_events->OnDiscoveryResult(&result);
            }
        }
    }
}

void CZelkDiscoveryCtrl::OnTimeout() {
    const bool none = m_found == 0;
    // Code 2 means that only devices of another kind answered, code 1 that no such answer was
    // counted either.
    const short code = m_others > 0 ? 2 : 1;
    Stop();
    if (none && m_events != nullptr) {
        m_events->OnDiscoveryFailed(code);
    }
}
