#include "livewnd/stream/CLiveSocket.h"

#include <atomic>

namespace {

// Stands in for the socket layer's start-up count: kept balanced, so a leak
// of start-ups shows in tests.
std::atomic<int> g_startups{0};

constexpr int kReceiveBuffer = 1048576;
// How long a close waits for the device's side of the shutdown.
constexpr int kCloseWaitMs = 1000;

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
    if (!m_socket.Open(type == LIVE_SOCKET_UDP ? platform::kDatagramSocket
                                               : platform::kStreamSocket)) {
        return false;
    }
    if (!m_socket.SetReceiveBuffer(kReceiveBuffer) || !m_socket.SetReuseAddress(true)) {
        return false;
    }
    m_local = platform::Ipv4Endpoint{platform::kAnyAddress, 0};
    (void)m_socket.Bind(m_local);
    m_socket.Select(notify, message, platform::FD_READ | platform::FD_CONNECT | platform::FD_CLOSE);

    m_peer = platform::Ipv4Endpoint{};
    m_peer.port = static_cast<std::uint16_t>(port);
    // Only a dotted IPv4 address is an address: anything else (a name, the
    // all-ones value) must not turn into a connect to somewhere else.
    if (!platform::ParseIpv4(address, &m_peer.address) ||
        m_peer.address == platform::kAllOnesAddress) {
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
    platform::Ipv4Endpoint from;
    const auto n = m_socket.ReceiveFrom(buffer, static_cast<std::size_t>(length), &from);
    if (n < 0) {
        return -1;
    }
    // The kernel filters a connected socket, but datagrams that came in
    // before the connect are still queued: the sender must be the device.
    if (!m_bPeerValid || from != m_peer) {
        return 0;
    }
    return static_cast<int>(n);
}

bool CLiveSocket::Close() {
    (void)m_socket.ShutdownAndWait(kCloseWaitMs);
    m_socket.Close();
    m_bPeerValid = false;
    if (m_bStarted) {
        g_startups.fetch_sub(1);
        m_bStarted = false;
    }
    return true;
}

int CLiveSocket::LocalPort() const {
    return m_socket.LocalEndpoint().port;
}
