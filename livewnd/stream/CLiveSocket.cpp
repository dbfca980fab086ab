#include "livewnd/stream/CLiveSocket.h"

#include <atomic>
#include <cerrno>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Stands in for the socket layer's start-up count: kept balanced, so a leak
// of start-ups shows in tests.
std::atomic<int> g_startups{0};

constexpr int kReceiveBuffer = 1048576;

}  // namespace

CLiveSocket::CLiveSocket() {
    Start();
}

CLiveSocket::~CLiveSocket() {
    m_socket.Close();
    if (m_bStarted) {
        g_startups.fetch_sub(1);
        m_bStarted = false;
    }
}

int CLiveSocket::ActiveStartups() {
    return g_startups.load();
}

bool CLiveSocket::Start() {
    if (!m_bStarted) {
        g_startups.fetch_add(1);
        m_bStarted = true;
    }
    return true;
}

bool CLiveSocket::Connect(QObject* notify, unsigned message, const char* address, int port,
                          int type) {
    if (!m_bStarted) {
        return false;
    }
    m_pNotify = notify;
    m_nType = type;
    m_nPort = port;
    m_bPeerValid = false;
    if (!m_socket.Open(type == LIVE_SOCKET_UDP ? SOCK_DGRAM : SOCK_STREAM)) {
        return false;
    }
    const int fd = m_socket.Descriptor();
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        return false;
    }
    m_local = sockaddr_in{};
    m_local.sin_family = AF_INET;
    m_local.sin_addr.s_addr = htonl(INADDR_ANY);
    m_local.sin_port = 0;
    (void)::bind(fd, reinterpret_cast<const sockaddr*>(&m_local), sizeof m_local);
    m_socket.Select(notify, message, platform::FD_READ | platform::FD_CONNECT | platform::FD_CLOSE);

    m_peer = sockaddr_in{};
    m_peer.sin_family = AF_INET;
    m_peer.sin_port = htons(static_cast<std::uint16_t>(port));
    // Only a dotted IPv4 address is an address: anything else (a name, the
    // all-ones value) must not turn into a connect to somewhere else.
    if (address == nullptr || ::inet_pton(AF_INET, address, &m_peer.sin_addr) != 1 ||
        m_peer.sin_addr.s_addr == htonl(INADDR_NONE)) {
        return false;
    }
    m_bPeerValid = true;
    return m_socket.Connect(m_peer) == 0;
}

void CLiveSocket::Send(const void* data, int length) {
    if (length <= 0 || !m_bPeerValid) {
        return;
    }
    // Both kinds are connected, so a datagram can only go to the device.
    (void)m_socket.Send(data, static_cast<std::size_t>(length));
}

int CLiveSocket::Receive(void* buffer, int length) {
    if (length <= 0) {
        return 0;
    }
    if (m_nType != LIVE_SOCKET_UDP) {
        return static_cast<int>(m_socket.Receive(buffer, static_cast<std::size_t>(length)));
    }
    sockaddr_in from{};
    ssize_t n = m_socket.Receive(buffer, static_cast<std::size_t>(length), &from);
    if (n < 0) {
        return -1;
    }
    // The kernel filters a connected socket, but datagrams that came in
    // before the connect are still queued: the sender must be the device.
    if (!m_bPeerValid || from.sin_family != AF_INET ||
        from.sin_addr.s_addr != m_peer.sin_addr.s_addr || from.sin_port != m_peer.sin_port) {
        return 0;
    }
    return static_cast<int>(n);
}

bool CLiveSocket::Close() {
    const int fd = m_socket.Descriptor();
    if (fd >= 0 && ::shutdown(fd, SHUT_RDWR) == 0) {
        pollfd p{fd, POLLIN | POLLPRI, 0};
        (void)::poll(&p, 1, 1000);
    }
    m_socket.Close();
    m_bPeerValid = false;
    if (m_bStarted) {
        g_startups.fetch_sub(1);
        m_bStarted = false;
    }
    return true;
}

int CLiveSocket::LocalPort() const {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    const int fd = m_socket.Descriptor();
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        return 0;
    }
    return ntohs(local.sin_port);
}
