#include "tools/devsim/StreamRole.h"

#include "tools/devsim/EventLoop.h"
#include "tools/devsim/SessionTable.h"
#include "tools/devsim/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devsim {

namespace {

std::uint64_t AddressKey(const sockaddr_in& a) {
    return (static_cast<std::uint64_t>(ntohl(a.sin_addr.s_addr)) << 16) | ntohs(a.sin_port);
}

}  // namespace

StreamRole::StreamRole(std::string address, int basePort, std::vector<Fixture> fixtures,
                       StreamFaults faults, int rate)
    : m_address(std::move(address)),
      m_basePort(basePort),
      m_fixtures(std::move(fixtures)),
      m_faults(faults),
      m_nRate(rate) {}

StreamRole::~StreamRole() {
    for (auto& [id, c] : m_connections) {
        if (!c.udp && c.fd >= 0) {
            ::close(c.fd);
        }
    }
    for (auto& ch : m_channels) {
        if (ch.listenFd >= 0) {
            ::close(ch.listenFd);
        }
        if (ch.udpFd >= 0) {
            ::close(ch.udpFd);
        }
    }
}

bool StreamRole::OpenChannel(Channel& ch, std::string* error) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(m_basePort + ch.number));
    if (::inet_pton(AF_INET, m_address.c_str(), &addr.sin_addr) != 1) {
        *error = "not an IPv4 address: " + m_address;
        return false;
    }
    const int on = 1;
    ch.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ch.udpFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (ch.listenFd < 0 || ch.udpFd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    ::setsockopt(ch.listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const auto* sa = reinterpret_cast<const sockaddr*>(&addr);
    if (::bind(ch.listenFd, sa, sizeof addr) != 0 || ::listen(ch.listenFd, 64) != 0 ||
        ::bind(ch.udpFd, sa, sizeof addr) != 0) {
        *error = "channel " + std::to_string(ch.number) + " port " +
                 std::to_string(m_basePort + ch.number) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool StreamRole::Start(EventLoop& loop, Trace& trace, std::string* error) {
    m_loop = &loop;
    m_trace = &trace;
    m_channels.resize(m_fixtures.size());
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        m_channels[i].number = static_cast<int>(i) + 1;
        if (!OpenChannel(m_channels[i], error)) {
            return false;
        }
    }
    for (auto& ch : m_channels) {
        Channel* c = &ch;
        loop.Watch(ch.listenFd, POLLIN, [this, c](short) { OnAccept(*c); });
        loop.Watch(ch.udpFd, POLLIN, [this, c](short) { OnUdpReadable(*c); });
    }
    if (m_sessions != nullptr) {
        m_sessions->OnWithdraw(
            [this](std::uint8_t number, std::uint32_t address) { StopSession(number, address); });
    }
    return true;
}

void StreamRole::Describe(std::ostream& out) const {
    for (const auto& ch : m_channels) {
        const Fixture& f = m_fixtures[static_cast<std::size_t>(ch.number - 1)];
        out << "devsim: stream channel " << ch.number << " tcp+udp " << m_address << ':'
            << (m_basePort + ch.number) << ' ' << (f.mpeg4 ? "mpeg4" : "jpeg") << ' '
            << f.frames.size() << " frames " << f.path << '\n';
    }
}

void StreamRole::OnAccept(Channel& ch) {
    for (;;) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const int fd = ::accept4(ch.listenFd, reinterpret_cast<sockaddr*>(&from), &size,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        // Each packet goes out when it is written, as a device's does: with
        // Nagle's rule the short last packet of a frame would wait for the
        // viewer's delayed acknowledgement (about 40 ms a frame).
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const std::uint64_t id = m_nextId++;
        Connection& c = m_connections[id];
        c.fd = fd;
        c.channel = ch.number;
        c.peer = std::make_unique<StreamPeer>(m_fixtures[static_cast<std::size_t>(ch.number - 1)],
                                              ch.number, m_faults, m_nRate, "tcp", *m_trace);
        if (m_sessions != nullptr) {
            c.peer->SetGate(m_sessions, ntohl(from.sin_addr.s_addr));
        }
        c.peer->SetWake([this, id] {
            auto held = m_connections.find(id);
            if (held != m_connections.end()) {
                held->second.peer->ReleaseHeld();
                Pump(id);
            }
        });
        m_loop->Watch(fd, POLLIN, [this, id](short revents) { OnTcpReadable(id, revents); });
    }
}

void StreamRole::OnTcpReadable(std::uint64_t id, short revents) {
    auto it = m_connections.find(id);
    if (it == m_connections.end()) {
        return;
    }
    Connection& c = it->second;
    if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        std::uint8_t buffer[4096];
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            CloseConnection(id);
            return;
        }
        if (n > 0 && !c.halfClosed) {
            c.input.insert(c.input.end(), buffer, buffer + n);
            c.peer->OnBytes(c.input, EventLoop::NowMs());
        }
    }
    Pump(id);
}

void StreamRole::OnUdpReadable(Channel& ch) {
    for (;;) {
        std::uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(ch.udpFd, buffer, sizeof buffer, 0,
                                     reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0) {
            return;
        }
        const std::uint64_t key = AddressKey(from);
        auto found = ch.udpPeers.find(key);
        std::uint64_t id = 0;
        if (found == ch.udpPeers.end()) {
            id = m_nextId++;
            ch.udpPeers[key] = id;
            Connection& c = m_connections[id];
            c.fd = ch.udpFd;
            c.udp = true;
            c.channel = ch.number;
            c.peerAddress = from;
            c.peer =
                std::make_unique<StreamPeer>(m_fixtures[static_cast<std::size_t>(ch.number - 1)],
                                             ch.number, m_faults, m_nRate, "udp", *m_trace);
            if (m_sessions != nullptr) {
                c.peer->SetGate(m_sessions, ntohl(from.sin_addr.s_addr));
            }
        } else {
            id = found->second;
        }
        m_connections[id].peer->OnDatagram(buffer, static_cast<std::size_t>(n), EventLoop::NowMs());
        Pump(id);
    }
}

void StreamRole::Pump(std::uint64_t id) {
    auto it = m_connections.find(id);
    if (it == m_connections.end()) {
        return;
    }
    Connection& c = it->second;
    auto& out = c.peer->Output();
    while (!out.empty()) {
        const std::int64_t now = EventLoop::NowMs();
        const std::int64_t ready = std::max(c.readyAt, out.front().notBeforeMs);
        if (now < ready) {
            if (!c.timerSet) {
                c.timerSet = true;
                m_loop->After(ready - now, [this, id] {
                    auto again = m_connections.find(id);
                    if (again != m_connections.end()) {
                        again->second.timerSet = false;
                        Pump(id);
                    }
                });
            }
            return;
        }
        OutItem& item = out.front();
        ssize_t n;
        if (c.udp) {
            n = ::sendto(c.fd, item.bytes.data(), item.bytes.size(), MSG_DONTWAIT,
                         reinterpret_cast<const sockaddr*>(&c.peerAddress), sizeof c.peerAddress);
        } else {
            n = ::send(c.fd, item.bytes.data() + c.offset, item.bytes.size() - c.offset,
                       MSG_DONTWAIT | MSG_NOSIGNAL);
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) {
                // Try again shortly; for TCP also when the socket drains.
                c.readyAt = now + 1;
                if (!c.udp) {
                    m_loop->SetEvents(c.fd, POLLIN | POLLOUT);
                }
                continue;
            }
            if (!c.udp) {
                CloseConnection(id);
                return;
            }
            out.pop_front();  // a datagram the network refused is lost
            continue;
        }
        if (!c.udp) {
            c.offset += static_cast<std::size_t>(n);
            if (c.offset < item.bytes.size()) {
                m_loop->SetEvents(c.fd, POLLIN | POLLOUT);
                return;
            }
        }
        c.offset = 0;
        if (item.pauseAfterMs > 0) {
            c.readyAt = now + item.pauseAfterMs;
        }
        out.pop_front();
    }
    if (!c.udp) {
        m_loop->SetEvents(c.fd, POLLIN);
        if (c.peer->CloseWhenSent() && !c.halfClosed) {
            // An orderly end: the viewer reads everything sent, then sees the
            // end of the stream. Closing outright with its next request still
            // unread would reset the connection and lose the last frames.
            ::shutdown(c.fd, SHUT_WR);
            c.halfClosed = true;
        }
    }
}

void StreamRole::StopSession(std::uint8_t number, std::uint32_t address) {
    std::vector<std::uint64_t> stopped;
    for (const auto& [id, c] : m_connections) {
        if (c.peer->ConnectionNumber() == number && c.peer->Address() == address) {
            stopped.push_back(id);
        }
    }
    for (const std::uint64_t id : stopped) {
        Connection& c = m_connections[id];
        m_trace->Line(std::string(c.udp ? "udp" : "tcp") + " ch=" + std::to_string(c.channel) +
                      " conn=" + std::to_string(number) + " STOPPED session-ended");
        if (c.udp) {
            // The next datagram from there starts afresh (and is refused).
            m_channels[static_cast<std::size_t>(c.channel - 1)].udpPeers.erase(
                AddressKey(c.peerAddress));
        }
        CloseConnection(id);
    }
}

void StreamRole::CloseConnection(std::uint64_t id) {
    auto it = m_connections.find(id);
    if (it == m_connections.end()) {
        return;
    }
    if (!it->second.udp) {
        m_loop->Unwatch(it->second.fd);
        ::close(it->second.fd);
    }
    m_connections.erase(it);
}

}  // namespace devsim
