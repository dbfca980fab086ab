/*
 * Accepts TCP clients and carries bytes between their sockets and one GatewayPeer per connection.
 * Load prepares the shared pictures and has to come before Start, which opens the listener and
 * hands OnAccept, OnReadable and a repeating Tick to the event loop. New connections, input and
 * ticks lead to Pump, which sends what the peer queued and half-closes the socket once a closing
 * peer has nothing left. Finish removes a connection from the map, so code that may have called it
 * looks the ID up again.
 */
#include "tools/devsim/GatewayRole.h"

#include "tools/devsim/EventLoop.h"
#include "tools/devsim/Fixture.h"
#include "tools/devsim/Trace.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devsim {

namespace {

// Pictures are due at most 33 ms apart (30 a second); a 5 ms tick keeps
// the pacing within a few ms.
constexpr std::int64_t kTickMs = 5;
// After the device has said its last, it waits this long for the client to
// close before closing itself.
constexpr std::int64_t kLingerMs = 2000;
constexpr std::size_t kReadBuffer = 4096;

}  // namespace

GatewayRole::GatewayRole(std::string address, GatewayOptions options)
    : m_address(std::move(address)), m_options(std::move(options)) {}

GatewayRole::~GatewayRole() {
    for (auto& [id, c] : m_connections) {
        ::close(c.fd);
    }
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
    }
}

bool GatewayRole::Load(std::string* error) {
    m_fixturePath = GatewayFixturePath(m_options);
    Fixture fixture;
    if (!LoadFixture(m_fixturePath, &fixture, error)) {
        return false;
    }
    // A fixture can load well and still be of no use here, as the peers send JPEG pictures.
    if (fixture.mpeg4 || fixture.frames.empty()) {
        *error = "gateway fixture " + m_fixturePath + " holds no JPEG picture";
        return false;
    }
    for (const auto& frame : fixture.frames) {
        // Wrapping is done once, so connections share the finished bytes instead of building them
        // for each frame.
        m_pictures.push_back(gw::GatewayCodec::Picture(1, frame.data));
    }
    return true;
}

bool GatewayRole::Start(EventLoop& loop, Trace& trace, std::string* error) {
    m_loop = &loop;
    // The context holds references to this object's options and pictures and to trace, so both
    // objects must stay in place while peers exist.
    m_context = std::make_unique<GatewayContext>(GatewayContext{m_options, m_pictures, trace});
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(m_options.port));
    // Takes a dotted IPv4 address, not a host name.
    if (::inet_pton(AF_INET, m_address.c_str(), &addr.sin_addr) != 1) {
        *error = "not an IPv4 address: " + m_address;
        return false;
    }
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // Lets a restarted simulator bind the port while connections of the previous run are still in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listenFd, 64) != 0) {
        *error = "gateway port " + std::to_string(m_options.port) + ": " + std::strerror(errno);
        // The socket stays in m_listenFd after a failure, and the destructor closes it.
        return false;
    }
    loop.Watch(m_listenFd, POLLIN, [this](short) { OnAccept(); });
    loop.After(kTickMs, [this] { Tick(); });
    return true;
}

void GatewayRole::Describe(std::ostream& out) const {
    out << "devsim: gateway tcp " << m_address << ':' << m_options.port << ", "
        << m_options.accounts.size() << " accounts, " << m_pictures.size() << " pictures from "
        << m_fixturePath << '\n';
}

void GatewayRole::OnAccept() {
    // Several clients may be waiting behind one event. The listener does not block, so accept4
    // fails when the queue is empty and ends the loop.
    for (;;) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &size,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        // Keeps small replies such as PONG from being held back to be joined with later data.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        gw::Nonce nonce{};
        if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) {
            ::close(fd);  // no login without a fresh challenge
            continue;
        }
        // Session numbers count up and are not handed out again as descriptors are, so a late
        // callback finds no entry instead of a newer connection.
        const std::uint64_t id = m_nextId++;
        Connection& c = m_connections[id];
        c.fd = fd;
        c.peer = std::make_unique<GatewayPeer>(*m_context, id, nonce, EventLoop::NowMs());
        m_loop->Watch(fd, POLLIN, [this, id](short revents) { OnReadable(id, revents); });
        // Sends the HELLO the peer queued in its constructor. A send error here erases the
        // connection, so c must not be used afterwards.
        Pump(id);
    }
}

void GatewayRole::OnReadable(std::uint64_t id, short revents) {
    auto it = m_connections.find(id);
    if (it == m_connections.end()) {
        return;
    }
    Connection& c = it->second;
    // Hang-ups and errors also go through recv, which tells whether the stream ended or failed. An
    // event with just POLLOUT goes straight to Pump.
    if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        std::uint8_t buffer[kReadBuffer];
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            // After our half-close the client's end is expected, and the peer's own reason, such
            // as "login-fail", is reported. Before it, the client left by itself.
            Finish(id, c.halfClosed ? c.peer->CloseReason() : "peer");
            return;
        }
        // Input after the half-close is read and dropped; without reading it the client's end
        // would not be seen.
        if (n > 0 && !c.halfClosed) {
            c.peer->OnBytes(buffer, static_cast<std::size_t>(n), EventLoop::NowMs());
        }
    }
    Pump(id);
}

void GatewayRole::Pump(std::uint64_t id) {
    auto it = m_connections.find(id);
    if (it == m_connections.end()) {
        return;
    }
    Connection& c = it->second;
    gw::Bytes& out = c.peer->Output();
    while (!out.empty()) {
        const ssize_t n = ::send(c.fd, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                // Writability is asked for just while bytes wait. An idle socket is nearly always
                // writable and would wake the loop without pause.
                m_loop->SetEvents(c.fd, POLLIN | POLLOUT);
                return;
            }
            Finish(id, "send-error");
            return;
        }
        // send may take a part: of 10000 bytes with 4000 taken, 6000 stay at the front for the
        // next round.
        out.erase(out.begin(), out.begin() + n);
    }
    m_loop->SetEvents(c.fd, POLLIN);
    // Reached with an empty buffer, so a last message such as the login failure has been handed to
    // the socket before the sending side is shut.
    if (c.peer->Closing() && !c.halfClosed) {
        // An orderly end: the client reads what was sent, then the end.
        ::shutdown(c.fd, SHUT_WR);
        c.halfClosed = true;
        c.closeByMs = EventLoop::NowMs() + kLingerMs;
    }
}

void GatewayRole::Finish(std::uint64_t id, const std::string& reason) {
    auto it = m_connections.find(id);
    if (it == m_connections.end()) {
        return;
    }
    it->second.peer->Ended(reason);
    // Unwatched before the close, because the system may give the same descriptor number to the
    // next client.
    m_loop->Unwatch(it->second.fd);
    ::close(it->second.fd);
    // Last, because reason may refer to a string inside this peer, as it does when Tick passes
    // CloseReason().
    m_connections.erase(it);
}

void GatewayRole::Tick() {
    const std::int64_t now = EventLoop::NowMs();
    // Finish and Pump can erase map entries, so the loop walks a copy of the IDs and looks each
    // one up again.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, c] : m_connections) {
        ids.push_back(id);
    }
    for (const std::uint64_t id : ids) {
        auto it = m_connections.find(id);
        if (it == m_connections.end()) {
            continue;
        }
        Connection& c = it->second;
        if (c.halfClosed) {
            // A client that never closes is dropped 2000 ms after the half-close: shut at 5000,
            // ended by the first tick from 7000 on.
            if (now >= c.closeByMs) {
                Finish(id, c.peer->CloseReason());
            }
            continue;
        }
        c.peer->Tick(now);
        Pump(id);
    }
    // The tick keeps itself alive by asking for the next one.
    m_loop->After(kTickMs, [this] { Tick(); });
}

}  // namespace devsim
