/*
 * Turns the readiness of one descriptor, watched by two QSocketNotifiers, into posted notices.
 * Open creates both notifiers switched off; Connect starts reading, and OnReadable and Receive
 * then take turns switching the read notifier off and on. The write notifier runs only while a
 * connect is pending or after Send found the buffer full. Select has to come before Connect, since
 * a notice without a receiver is dropped, and the notifiers need a running event loop in the
 * thread that called Open.
 */
#include "platform/async_socket.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

static_assert(kStreamSocket == SOCK_STREAM && kDatagramSocket == SOCK_DGRAM);
static_assert(kAnyAddress == INADDR_ANY && kLoopbackAddress == INADDR_LOOPBACK &&
              kAllOnesAddress == INADDR_NONE);

namespace {

// Atomic because sockets may be opened in several threads. Counting starts at 1, so kNoSocket (0)
// is not handed out.
std::atomic<SocketId> g_nextId{1};

sockaddr_in ToSockaddr(const Ipv4Endpoint& endpoint) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(endpoint.address);
    a.sin_port = htons(endpoint.port);
    return a;
}

Ipv4Endpoint FromSockaddr(const sockaddr_in& a) {
    if (a.sin_family != AF_INET) {
        return {};
    }
    return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
}

bool SetIntOption(int fd, int name, int value) {
    return ::setsockopt(fd, SOL_SOCKET, name, &value, sizeof value) == 0;
}

}  // namespace

AsyncSocket::AsyncSocket() = default;

AsyncSocket::~AsyncSocket() {
    Close();
}

bool AsyncSocket::Open(int type) {
    Close();
    int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    m_fd = fd;
    m_type = type;
    m_id = g_nextId.fetch_add(1);
    m_connecting = false;
    m_ended = false;
    m_readNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // A notifier starts out enabled. It has to stay off until the connect, as an unconnected
    // stream socket can already report itself readable.
    m_readNotifier->setEnabled(false);
    QObject::connect(m_readNotifier.get(), &QSocketNotifier::activated,
                     [this](QSocketDescriptor, QSocketNotifier::Type) { OnReadable(); });
    m_writeNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    m_writeNotifier->setEnabled(false);
    QObject::connect(m_writeNotifier.get(), &QSocketNotifier::activated,
                     [this](QSocketDescriptor, QSocketNotifier::Type) { OnWritable(); });
    return true;
}

void AsyncSocket::Select(QObject* notify, unsigned message, unsigned events) {
    m_notify = notify;
    m_message = message;
    m_events = events;
}

// Events outside the mask are lost, not saved up: widening the mask later does not bring them
// back.
void AsyncSocket::Post(unsigned event, int error) {
    if ((m_events & event) == 0 || m_notify == nullptr) {
        return;
    }
    PostNotice(m_notify, m_message, m_id, MakeSelectEvent(event, error));
}

void AsyncSocket::ArmRead(bool on) {
    if (m_readNotifier) {
        // Once the stream has ended the descriptor stays readable for good, so a Receive after
        // FD_CLOSE must not switch the notifier on again.
        m_readNotifier->setEnabled(on && !m_ended);
    }
}

bool ParseIpv4(const char* text, std::uint32_t* address) {
    in_addr a{};
    if (text == nullptr || ::inet_pton(AF_INET, text, &a) != 1) {
        return false;
    }
    *address = ntohl(a.s_addr);
    return true;
}

bool AsyncSocket::SetReceiveBuffer(int bytes) {
    return SetIntOption(m_fd, SO_RCVBUF, bytes);
}

bool AsyncSocket::SetReuseAddress(bool on) {
    return SetIntOption(m_fd, SO_REUSEADDR, on ? 1 : 0);
}

bool AsyncSocket::Bind(const Ipv4Endpoint& local) {
    const sockaddr_in a = ToSockaddr(local);
    return ::bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

// After a bind to port 0 this tells which port the system picked.
Ipv4Endpoint AsyncSocket::LocalEndpoint() const {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        return {};
    }
    return FromSockaddr(local);
}

int AsyncSocket::Connect(const Ipv4Endpoint& peer) {
    return Connect(ToSockaddr(peer));
}

int AsyncSocket::Connect(const sockaddr_in& peer) {
    if (m_fd < 0) {
        return EBADF;
    }
    int rc = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    // Usual for a datagram socket, where connect only records the peer. FD_CONNECT is posted ahead
    // of FD_WRITE, and reading starts last.
    if (rc == 0) {
        Post(FD_CONNECT, 0);
        Post(FD_WRITE, 0);
        ArmRead(true);
        return 0;
    }
    int error = errno;
    // A stream connect normally goes on in the background; the socket turning writable marks its
    // end, and OnWritable fetches the result. An error returned at once below posts no FD_CONNECT.
    if (error == EINPROGRESS) {
        m_connecting = true;
        m_writeNotifier->setEnabled(true);
        return 0;
    }
    return error;
}

void AsyncSocket::OnWritable() {
    // An idle socket is writable nearly all the time, so leaving this on would fire it on each
    // pass of the event loop.
    m_writeNotifier->setEnabled(false);
    if (m_connecting) {
        m_connecting = false;
        int error = 0;
        socklen_t size = sizeof error;
        // Writable means only that the connect is over; SO_ERROR says whether it succeeded. After
        // a failure reading stays off.
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
            error = errno;
        }
        Post(FD_CONNECT, error);
        if (error == 0) {
            Post(FD_WRITE, 0);
            ArmRead(true);
        }
        return;
    }
    Post(FD_WRITE, 0);
}

void AsyncSocket::OnReadable() {
    // One FD_READ at a time: Receive arms the next.
    m_readNotifier->setEnabled(false);
    // Datagrams skip the probe below, because an empty datagram also gives 0 and would pass for
    // the end of a stream.
    if (m_type != SOCK_STREAM) {
        Post(FD_READ, 0);
        return;
    }
    char probe = 0;
    // Peeking leaves the byte for Receive while telling data (above 0), the peer's end (0) and an
    // error (below 0) apart.
    ssize_t n = ::recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        Post(FD_READ, 0);
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        ArmRead(true);
        return;
    }
    m_ended = true;
    // An orderly end carries error 0. A reset on Linux, errno 104 (0x68), gives the event word
    // 0x00680020.
    Post(FD_CLOSE, n == 0 ? 0 : errno);
}

ssize_t AsyncSocket::Receive(void* buffer, std::size_t length, sockaddr_in* from) {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    ssize_t n;
    if (from != nullptr) {
        socklen_t size = sizeof *from;
        n = ::recvfrom(m_fd, buffer, length, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(from),
                       &size);
    } else {
        n = ::recv(m_fd, buffer, length, MSG_DONTWAIT);
    }
    // Switching the notifier may make system calls that overwrite errno, which the caller needs
    // when n is -1.
    int error = errno;
    ArmRead(true);
    errno = error;
    return n;
}

ssize_t AsyncSocket::ReceiveFrom(void* buffer, std::size_t length, Ipv4Endpoint* from) {
    sockaddr_in sender{};
    const ssize_t n = Receive(buffer, length, &sender);
    if (n >= 0 && from != nullptr) {
        *from = FromSockaddr(sender);
    }
    return n;
}

ssize_t AsyncSocket::Send(const void* data, std::size_t length) {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    ssize_t n = ::send(m_fd, data, length, MSG_DONTWAIT | MSG_NOSIGNAL);
    // Only a send that took nothing asks for FD_WRITE. After a partial send the caller has to send
    // the rest, and gets the notice once that finds the buffer full. During a connect the notifier
    // is already on for the outcome.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && (m_events & FD_WRITE) != 0 &&
        !m_connecting) {
        m_writeNotifier->setEnabled(true);
    }
    return n;
}

bool AsyncSocket::ShutdownAndWait(int waitMs) {
    if (m_fd < 0 || ::shutdown(m_fd, SHUT_RDWR) != 0) {
        return false;
    }
    pollfd p{m_fd, POLLIN | POLLPRI, 0};
    (void)::poll(&p, 1, waitMs);
    return true;
}

void AsyncSocket::Close() {
    // The notifiers go before the descriptor, so Qt does not go on watching a number the system
    // may give to another file. The receiver chosen by Select is kept for the next Open.
    m_readNotifier.reset();
    m_writeNotifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_id = kNoSocket;
    m_connecting = false;
    m_ended = false;
}

}  // namespace platform
