/*
 * Carries framed messages from a sender to a window's handler over a Unix-domain socket and brings
 * a 32-bit answer back for each. The sending side is one blocking call on a non-blocking socket,
 * with a single deadline shared by connecting, writing and reading. The listening side is driven
 * by Qt socket notifiers: accepting creates a Peer, reading feeds its frame reader and runs the
 * handler, and the answer leaves through the peer's output buffer. Listener methods find peers by
 * id and look them up again after a step that may drop them, since a handler can close or destroy
 * the listener.
 */
#include "platform/window_link.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The most that is read per readiness signal. A longer frame is gathered over several signals by
// the peer's reader.
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kAcceptRetryMs = 100;

bool IsSafeNameChar(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// The socket address for `path`; false when it does not fit.
bool MakeAddress(const QString& path, sockaddr_un* address) {
    const QByteArray native = path.toLocal8Bit();
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    // The `>=` keeps one byte for the terminating zero that the memset left behind: with the
    // 108-byte sun_path of Linux the longest path is 107 bytes. Callers pass sun_path to lstat,
    // chmod and unlink as a C string, so they depend on it. The length is counted after conversion
    // to the local encoding, where one character may take several bytes.
    if (native.isEmpty() || static_cast<std::size_t>(native.size()) >= sizeof(address->sun_path)) {
        return false;
    }
    std::memcpy(address->sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    return true;
}

bool PeerUid(int fd, uid_t* uid) {
    ucred cred{};
    socklen_t length = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof(cred)) {
        return false;
    }
    *uid = cred.uid;
    return true;
}

// Compares effective users, as the folder check does. Credentials that cannot be read count as
// another user.
bool PeerIsThisUser(int fd) {
    uid_t uid = 0;
    return PeerUid(fd, &uid) && uid == geteuid();
}

// Never negative, because poll takes a negative timeout as "wait forever". With 0.2 ms left it
// returns 1, and with the deadline passed it returns 0, which makes poll look once without
// waiting.
int RemainingMs(Clock::time_point deadline) {
    // Rounded up, so a wait never ends before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, RemainingMs(deadline));
        // An error or hang-up on the descriptor also counts as ready; the caller's next send or
        // recv then reports what happened.
        if (n > 0) {
            return true;
        }
        if (n == 0) {
            return false;
        }
        // After a signal the loop polls again with the time still left, so repeated signals do not
        // extend the wait.
        if (errno != EINTR) {
            return false;
        }
    }
}

// Owns a descriptor and closes it on every way out of a scope. Copying is deleted because two
// owners would close the same number twice, and the second close could hit a descriptor opened in
// between.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

enum class ConnectResult { Connected, NoListener, TimedOut, Failed };

// Tries to connect until it succeeds, fails for good or runs out of time. A missing path or a
// socket nobody listens on ends it at once, so a sender does not spend its timeout on a window
// that is not there.
ConnectResult ConnectBefore(int fd, const sockaddr_un& address, Clock::time_point deadline) {
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            return ConnectResult::Connected;
        }
        switch (errno) {
            case EINTR:
                continue;
            case ENOENT:
            case ECONNREFUSED:
                return ConnectResult::NoListener;
            case EAGAIN:
            case EINPROGRESS:
                // A listener whose queue is full: it lives but is busy.
                if (RemainingMs(deadline) == 0) {
                    return ConnectResult::TimedOut;
                }
                // A full queue gives a non-blocking Unix socket nothing to poll for, so the
                // connect is simply tried again after a short pause.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            default:
                return ConnectResult::Failed;
        }
    }
}

}  // namespace

QString WindowLinkFolderFor(const QString& runtimeDir, uid_t uid) {
    if (!runtimeDir.isEmpty()) {
        return runtimeDir + QStringLiteral("/quellmar-ostvane");
    }
    return QStringLiteral("/tmp/quellmar-ostvane-%1").arg(uid);
}

QString WindowLinkFolder() {
    return WindowLinkFolderFor(qEnvironmentVariable("XDG_RUNTIME_DIR"), geteuid());
}

QString WindowLinkSocketName(const QString& title) {
    QString name;
    // Going by code points makes a surrogate pair one '_' instead of two. A '/' is replaced as
    // well, so a title cannot lead out of the folder. "Main (2)" becomes "Main__2_.sock".
    for (const char32_t c : title.toUcs4()) {
        name += IsSafeNameChar(c) ? QChar(static_cast<char16_t>(c)) : QChar('_');
    }
    return name + QStringLiteral(".sock");
}

WindowLinkFolderState CheckWindowLinkFolder(const QString& folder) {
    struct stat st {};
    if (::lstat(folder.toLocal8Bit().constData(), &st) != 0) {
        return errno == ENOENT ? WindowLinkFolderState::Missing : WindowLinkFolderState::Failed;
    }
    if (!S_ISDIR(st.st_mode)) {
        return WindowLinkFolderState::NotAFolder;
    }
    if (st.st_uid != geteuid()) {
        return WindowLinkFolderState::OtherOwner;
    }
    // Any single permission bit for group or others is enough: 0755 & 077 leaves 055 and is
    // OpenToOthers, while 0700 leaves 0.
    if ((st.st_mode & 077) != 0) {
        return WindowLinkFolderState::OpenToOthers;
    }
    return WindowLinkFolderState::Private;
}

WindowLinkReply SendWindowCopyData(const QString& title, std::uint32_t wParam, std::uint32_t dwData,
                                   const QByteArray& data, int timeoutMs) {
    // Starts out as Failed, so each plain `return reply` below reports Failed; the other outcomes
    // set their status first.
    WindowLinkReply reply;
    // One point in time for the whole exchange: what connecting uses up is no longer there for
    // sending or for the answer. A negative timeout counts as 0.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);

    WindowFrame frame;
    frame.wParam = wParam;
    frame.dwData = dwData;
    frame.data = data;
    // Done before the folder or a socket is touched, so a message that cannot be encoded has no
    // effect outside this call.
    const std::optional<QByteArray> bytes = EncodeWindowFrame(frame);
    if (!bytes) {
        return reply;
    }

    const QString folder = WindowLinkFolder();
    switch (CheckWindowLinkFolder(folder)) {
        case WindowLinkFolderState::Private:
            break;
        case WindowLinkFolderState::Missing:
            reply.status = WindowLinkStatus::NoListener;
            return reply;
        case WindowLinkFolderState::Failed:
            return reply;
        case WindowLinkFolderState::NotAFolder:
        case WindowLinkFolderState::OtherOwner:
        case WindowLinkFolderState::OpenToOthers:
            reply.status = WindowLinkStatus::Refused;
            return reply;
    }

    sockaddr_un address{};
    if (!MakeAddress(folder + QLatin1Char('/') + WindowLinkSocketName(title), &address)) {
        return reply;
    }
    struct stat st {};
    // Only a real socket is worth connecting to; a link or a plain file under that name is treated
    // as if no window listened.
    if (::lstat(address.sun_path, &st) != 0 || !S_ISSOCK(st.st_mode)) {
        reply.status = WindowLinkStatus::NoListener;
        return reply;
    }

    // Non-blocking, so that connect, send and recv return at once and the waiting is done where
    // the deadline is known.
    const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) {
        return reply;
    }
    switch (ConnectBefore(fd.get(), address, deadline)) {
        case ConnectResult::Connected:
            break;
        case ConnectResult::NoListener:
            reply.status = WindowLinkStatus::NoListener;
            return reply;
        case ConnectResult::TimedOut:
            reply.status = WindowLinkStatus::TimedOut;
            return reply;
        case ConnectResult::Failed:
            return reply;
    }
    // The listener's user is fixed when it started listening; anyone else's
    // socket in our folder gets nothing.
    if (!PeerIsThisUser(fd.get())) {
        reply.status = WindowLinkStatus::Refused;
        return reply;
    }

    std::size_t sent = 0;
    while (sent < static_cast<std::size_t>(bytes->size())) {
        // MSG_NOSIGNAL turns a listener that has gone away into an EPIPE error; without it SIGPIPE
        // would by default end the process. A send may take only part of the frame, so `sent`
        // marks where the next one goes on.
        const ssize_t n = ::send(fd.get(), bytes->constData() + sent,
                                 static_cast<std::size_t>(bytes->size()) - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd.get(), POLLOUT, deadline)) {
                reply.status = WindowLinkStatus::TimedOut;
                return reply;
            }
            continue;
        }
        return reply;
    }

    std::uint8_t answer[kWindowAnswerSize];
    std::size_t got = 0;
    while (got < kWindowAnswerSize) {
        const ssize_t n = ::recv(fd.get(), answer + got, kWindowAnswerSize - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) {
            return reply;  // closed without an answer
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // The whole frame has been sent by now, so a timeout here does not mean the message
            // went unhandled: the handler may still be running or run later.
            if (!WaitFor(fd.get(), POLLIN, deadline)) {
                reply.status = WindowLinkStatus::TimedOut;
                return reply;
            }
            continue;
        }
        return reply;
    }
    // Reached only with all kWindowAnswerSize bytes in hand; a partial answer never counts as
    // Handled.
    reply.status = WindowLinkStatus::Handled;
    reply.result = DecodeWindowAnswer(answer);
    return reply;
}

// One accepted connection. `out` holds answer bytes the socket has not taken yet, and `handling`
// is true while the handler runs for a message of this peer.
struct WindowLinkListener::Peer {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> readNotifier;
    std::unique_ptr<QSocketNotifier> writeNotifier;
    WindowFrameReader reader;
    QByteArray out;
    bool handling = false;

    ~Peer() {
        // The notifiers go before the descriptor is closed, so none is left watching a number the
        // system may already have given to something else.
        readNotifier.reset();
        writeNotifier.reset();
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

WindowLinkListener::WindowLinkListener(Handler handler) : m_handler(std::move(handler)) {}

WindowLinkListener::~WindowLinkListener() {
    *m_alive = false;
    Close();
}

WindowLinkListener::ListenStatus WindowLinkListener::Listen(const QString& title) {
    // A listener holds one title at a time. The old one is given up first, so a failed Listen
    // leaves the listener closed and not on its former title.
    Close();
    const QString folder = WindowLinkFolder();
    const QByteArray nativeFolder = folder.toLocal8Bit();
    if (::mkdir(nativeFolder.constData(), 0700) == 0) {
        // The umask may have taken bits away, never added them; set exactly.
        if (::chmod(nativeFolder.constData(), 0700) != 0) {
            return ListenStatus::Failed;
        }
    } else if (errno != EEXIST) {
        return ListenStatus::Failed;
    }
    // Checked even after a successful mkdir, and above all when the folder was already there,
    // since then its owner and mode are whatever they were.
    switch (CheckWindowLinkFolder(folder)) {
        case WindowLinkFolderState::Private:
            break;
        case WindowLinkFolderState::NotAFolder:
        case WindowLinkFolderState::OtherOwner:
        case WindowLinkFolderState::OpenToOthers:
            qWarning("window link: %s is not private to this user; not listening",
                     nativeFolder.constData());
            return ListenStatus::Refused;
        case WindowLinkFolderState::Missing:
        case WindowLinkFolderState::Failed:
            return ListenStatus::Failed;
    }

    const QString path = folder + QLatin1Char('/') + WindowLinkSocketName(title);
    sockaddr_un address{};
    if (!MakeAddress(path, &address)) {
        return ListenStatus::Failed;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return ListenStatus::Failed;
    }
    // Shared by the first try and the one after a stale socket is removed. A failed bind leaves
    // `fd` unbound and usable for the second try, and leaves the reason in errno.
    auto bindSocket = [&] {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    };
    if (!bindSocket()) {
        if (errno != EADDRINUSE) {
            ::close(fd);
            return ListenStatus::Failed;
        }
        // A socket is there already: a live listener keeps it, one left by a
        // listener that died is taken over. Anything else is not ours to
        // remove.
        struct stat st {};
        if (::lstat(address.sun_path, &st) != 0 || !S_ISSOCK(st.st_mode)) {
            ::close(fd);
            return ListenStatus::Failed;
        }
        // Connecting tells a live socket from a dead one: success, or EAGAIN for a full queue,
        // means somebody listens, and ECONNREFUSED means nobody does. A live listener sees the
        // probe as a peer that closes without a message.
        const Descriptor probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (probe.get() < 0) {
            ::close(fd);
            return ListenStatus::Failed;
        }
        if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) ==
                0 ||
            errno == EAGAIN) {
            ::close(fd);
            return ListenStatus::InUse;
        }
        // The order matters: errno still belongs to the probe's connect and must be read before
        // unlink can change it, and the name must be gone before the second bind.
        if (errno != ECONNREFUSED || ::unlink(address.sun_path) != 0 || !bindSocket()) {
            ::close(fd);
            return ListenStatus::Failed;
        }
    }
    struct stat st {};
    // The mode is set before listen, so no connection can be made while the socket still has the
    // mode the umask gave it. From here on the name is ours, so a failure also removes it.
    if (::chmod(address.sun_path, 0600) != 0 || ::lstat(address.sun_path, &st) != 0 ||
        ::listen(fd, 16) != 0) {
        ::unlink(address.sun_path);
        ::close(fd);
        return ListenStatus::Failed;
    }
    // The members are filled in only once listening has succeeded, so IsListening is false after
    // each failure above. Device and inode identify this very socket file for Close.
    m_fd = fd;
    m_path = path;
    m_socketDev = st.st_dev;
    m_socketIno = st.st_ino;
    m_acceptNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_acceptNotifier.get(), &QSocketNotifier::activated,
                     [this](QSocketDescriptor, QSocketNotifier::Type) { OnAcceptable(); });
    return ListenStatus::Listening;
}

void WindowLinkListener::Close() {
    // Destroying the peers closes their descriptors and drops unsent answers. When a handler calls
    // Close, its own peer goes too, which OnPeerReadable notices by looking the id up again.
    m_peers.clear();
    m_acceptNotifier.reset();
    // Makes a second Close harmless, as when the destructor follows an explicit one.
    if (m_fd >= 0) {
        // Remove the name only while it is still our socket: a listener that
        // took over the title since must keep it.
        const QByteArray native = m_path.toLocal8Bit();
        struct stat st {};
        if (::lstat(native.constData(), &st) == 0 && st.st_dev == m_socketDev &&
            st.st_ino == m_socketIno) {
            ::unlink(native.constData());
        }
        ::close(m_fd);
        m_fd = -1;
    }
    m_path.clear();
}

void WindowLinkListener::OnAcceptable() {
    // Takes every queued connection in one go and leaves when accept4 reports EAGAIN.
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory: the connection stays queued and
                // the notifier would fire at once again, so pause a moment
                // instead of spinning the owner's thread.
                m_acceptNotifier->setEnabled(false);
                QSocketNotifier* notifier = m_acceptNotifier.get();
                // The notifier is the timer's context object, so Close, which destroys it, also
                // cancels the pending call and the captured pointer is not used afterwards.
                QTimer::singleShot(kAcceptRetryMs, notifier,
                                   [notifier] { notifier->setEnabled(true); });
            }
            return;
        }
        uid_t uid = 0;
        if (!PeerUid(fd, &uid) || uid != geteuid()) {
            qWarning("window link: a peer of user %d closed unread", static_cast<int>(uid));
            ::close(fd);
            continue;
        }
        // With 32 peers connected the 33rd is accepted and closed at once, which its sender
        // reports as Failed. Left in the queue, it would keep the accept notifier firing.
        if (m_peers.size() >= kMaxPeers) {
            ::close(fd);
            continue;
        }
        // Ids only count up, and Close does not reset them. If a handler closes the listener and
        // listens again, a new peer therefore cannot be mistaken for the one whose message is
        // being handled.
        const std::uint64_t id = m_nextPeerId++;
        auto peer = std::make_unique<Peer>();
        peer->fd = fd;
        peer->readNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(
            peer->readNotifier.get(), &QSocketNotifier::activated,
            [this, id](QSocketDescriptor, QSocketNotifier::Type) { OnPeerReadable(id); });
        peer->writeNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        // A socket can nearly always be written to, so this notifier would fire without pause.
        // Flush turns it on only while an answer is stuck.
        peer->writeNotifier->setEnabled(false);
        QObject::connect(
            peer->writeNotifier.get(), &QSocketNotifier::activated,
            [this, id](QSocketDescriptor, QSocketNotifier::Type) { OnPeerWritable(id); });
        m_peers.emplace(id, std::move(peer));
    }
}

void WindowLinkListener::OnPeerReadable(std::uint64_t id) {
    auto it = m_peers.find(id);
    // A nested event loop in the handler can bring control back here; the flag keeps a second
    // message of the same peer from starting meanwhile. Other peers are still served.
    if (it == m_peers.end() || it->second->handling) {
        return;
    }
    Peer* peer = it->second.get();
    char chunk[kReadChunk];
    const ssize_t n = ::recv(peer->fd, chunk, sizeof(chunk), 0);
    // Nothing is lost by leaving: the notifier fires again as long as there is data to read.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    if (n <= 0) {
        DropPeer(id);
        return;
    }
    peer->reader.Append(chunk, static_cast<std::size_t>(n));

    // A copy of the shared pointer keeps the flag readable after the listener, and m_alive with
    // it, is gone.
    const std::shared_ptr<bool> alive = m_alive;
    // One read can bring several frames. They are handled in order, each answer being queued
    // before the next frame is taken, until the reader needs more bytes.
    for (;;) {
        WindowFrame frame;
        const WindowFrameReader::Status status = peer->reader.Next(&frame);
        if (status == WindowFrameReader::Status::NeedMore) {
            return;
        }
        if (status == WindowFrameReader::Status::Bad) {
            DropPeer(id);
            return;
        }
        // The handler may run an event loop (a message box); this peer's next
        // message waits until it has returned, as a window's would.
        peer->handling = true;
        peer->readNotifier->setEnabled(false);
        // A copy: the handler may destroy the listener, and itself with it.
        const Handler handler = m_handler;
        const std::uint32_t result = handler ? handler(frame) : 0;
        // Comes before any use of a member, because after destruction even m_peers must not be
        // touched.
        if (!*alive) {
            return;
        }
        it = m_peers.find(id);
        if (it == m_peers.end()) {
            return;  // the handler closed the listener
        }
        // Fetched anew from the map, since the peer may have been dropped while the handler ran.
        peer = it->second.get();
        peer->handling = false;
        peer->readNotifier->setEnabled(true);
        peer->out.append(EncodeWindowAnswer(result));
        Flush(id);
        // Flush drops the peer when sending fails, and `peer` would then dangle in the next round.
        if (m_peers.find(id) == m_peers.end()) {
            return;
        }
    }
}

void WindowLinkListener::OnPeerWritable(std::uint64_t id) {
    Flush(id);
}

// Sends as much of the queued answers as the socket takes. It may drop the peer, so a caller must
// look the id up again before using a Peer pointer it holds.
void WindowLinkListener::Flush(std::uint64_t id) {
    const auto it = m_peers.find(id);
    if (it == m_peers.end()) {
        return;
    }
    Peer* peer = it->second.get();
    while (!peer->out.isEmpty()) {
        const ssize_t n = ::send(peer->fd, peer->out.constData(),
                                 static_cast<std::size_t>(peer->out.size()), MSG_NOSIGNAL);
        if (n > 0) {
            // Only the bytes taken are removed: if 3 of 4 queued bytes go out, the last one stays
            // at the front for the next round.
            peer->out.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The rest waits in `out`; OnPeerWritable calls back here once there is room.
            peer->writeNotifier->setEnabled(true);
            return;
        }
        DropPeer(id);  // the sender gave up and went away
        return;
    }
    peer->writeNotifier->setEnabled(false);
}

void WindowLinkListener::DropPeer(std::uint64_t id) {
    m_peers.erase(id);
}

}  // namespace platform
