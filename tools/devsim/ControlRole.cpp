/*
 * Serves control clients over TCP from one event loop. Accepted sockets get an id, and callbacks
 * look the connection up by that id, so one arriving after Finish finds nothing. Received bytes go
 * into the peer, whose output Pump sends; Pump also half-closes the socket once a closing peer's
 * output is gone. A repeating Tick runs the script, lets peers do timed work and ends connections
 * that linger too long.
 */
#include "tools/devsim/ControlRole.h"

#include "tools/devsim/EventLoop.h"
#include "tools/devsim/SessionTable.h"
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

// Script steps, the peers' timed work and linger deadlines are checked only this often, so each
// can act a tick or so late.
constexpr std::int64_t kTickMs = 20;
// A client that does not read is not read from either, so what waits for
// it stays bounded.
constexpr std::size_t kMaxPendingOutput = 1 << 20;
// After the device has said its last, it waits this long for the client
// to close before closing itself.
constexpr std::int64_t kLingerMs = 2000;

}  // namespace

ControlRole::ControlRole(std::string address, int port, ControlOptions options, int channels,
                         SetupPages pages, ControlScript script, SessionTable& sessions)
    : m_address(std::move(address)),
      m_port(port),
      m_options(std::move(options)),
      m_channels(channels),
      m_pages(std::move(pages)),
      m_script(std::move(script)),
      m_sessions(sessions) {}

ControlRole::~ControlRole() {
    // Peers take their numbers back while the session table still exists.
    for (auto& [id, c] : m_connections) {
        c.peer.reset();
        ::close(c.fd);
    }
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
    }
}

bool ControlRole::Start(EventLoop& loop, Trace& trace, std::string* error) {
    m_loop = &loop;
    m_trace = &trace;
    // The context refers to members of this object, so a relay address changed by the script
    // reaches existing peers too.
    m_context = std::make_unique<ControlContext>(
        ControlContext{m_options, m_pages, m_sessions, trace, m_channels});
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(m_port));
    if (::inet_pton(AF_INET, m_address.c_str(), &addr.sin_addr) != 1) {
        *error = "not an IPv4 address: " + m_address;
        return false;
    }
    // From here on a failed start leaves the descriptor in m_listenFd, and the destructor closes
    // it.
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const int on = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listenFd, 64) != 0) {
        *error = "control port " + std::to_string(m_port) + ": " + std::strerror(errno);
        return false;
    }
    loop.Watch(m_listenFd, POLLIN, [this](short) { OnAccept(); });
    loop.After(kTickMs, [this] { Tick(); });
    return true;
}

void ControlRole::Describe(std::ostream& out) const {
    out << "devsim: control tcp " << m_address << ':' << m_port << " model " << std::hex
        << std::uppercase << m_options.model << std::dec << std::nouppercase << ", "
        << m_options.accounts.size() << " accounts, " << m_pages.Count() << " setup pages"
        << (m_script.Empty() ? "" : ", script") << '\n';
}

void ControlRole::OnAccept() {
    for (;;) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &size,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        // The listener is non-blocking, so an empty queue ends the loop here, as does any other
        // accept error.
        if (fd < 0) {
            return;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Nonce nonce{};
        if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) {
            ::close(fd);  // no login without a fresh challenge
            continue;
        }
        const std::uint64_t id = m_nextId++;
        Connection& c = m_connections[id];
        c.fd = fd;
        c.peer = std::make_unique<ControlPeer>(*m_context, id, ntohl(peer.sin_addr.s_addr), nonce,
                                               EventLoop::NowMs());
        m_loop->Watch(fd, POLLIN, [this, id](short revents) { OnReadable(id, revents); });
        // HELLO is queued by the peer's constructor; send it without waiting for an event.
        Pump(id);
    }
}

void ControlRole::OnReadable(std::uint64_t id, short revents) {
    auto it = m_connections.find(id);
    if (it == m_connections.end()) {
        return;
    }
    Connection& c = it->second;
    if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
        c.peer->Output().size() < kMaxPendingOutput) {
        std::uint8_t buffer[4096];
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            Finish(id, c.halfClosed ? c.peer->CloseReason() : "peer");
            return;
        }
        // After the half-close input is still read, to notice the client's end, but thrown away.
        if (n > 0 && !c.halfClosed) {
            const bool wasLoggedIn = c.peer->LoggedIn();
            c.peer->OnBytes(buffer, static_cast<std::size_t>(n), EventLoop::NowMs());
            // Comparing before and after OnBytes catches the login itself; the negative start time
            // lets only the first one start the script.
            if (!wasLoggedIn && c.peer->LoggedIn() && m_scriptStartMs < 0) {
                m_scriptStartMs = EventLoop::NowMs();
            }
        }
    }
    Pump(id);
}

// Sends until the output is empty or the socket is full. Finish may erase the connection in here,
// so callers must not use a Connection reference afterwards.
void ControlRole::Pump(std::uint64_t id) {
    auto it = m_connections.find(id);
    if (it == m_connections.end()) {
        return;
    }
    Connection& c = it->second;
    Bytes& out = c.peer->Output();
    while (!out.empty()) {
        const ssize_t n = ::send(c.fd, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                // With 1 MiB or more unsent, POLLIN is dropped until sending has shrunk the
                // backlog below that.
                m_loop->SetEvents(c.fd,
                                  out.size() < kMaxPendingOutput ? POLLIN | POLLOUT : POLLOUT);
                return;
            }
            Finish(id, "send-error");
            return;
        }
        out.erase(out.begin(), out.begin() + n);
    }
    // Without this a writable socket would keep waking the loop for POLLOUT with nothing to send.
    m_loop->SetEvents(c.fd, POLLIN);
    if (c.peer->Closing() && !c.halfClosed) {
        // An orderly end: the client reads all that was sent and then the
        // end of the stream; closing with its input unread would reset the
        // connection and could lose the last answer.
        ::shutdown(c.fd, SHUT_WR);
        c.halfClosed = true;
        c.closeByMs = EventLoop::NowMs() + kLingerMs;
    }
}

// The reason may refer to a string inside the peer, as it does from Tick, so it must not be read
// after the erase. Unwatching comes before close because the system can give the same descriptor
// number to a new connection.
void ControlRole::Finish(std::uint64_t id, const std::string& reason) {
    auto it = m_connections.find(id);
    if (it == m_connections.end()) {
        return;
    }
    it->second.peer->Ended(reason);
    m_loop->Unwatch(it->second.fd);
    ::close(it->second.fd);
    m_connections.erase(it);
}

void ControlRole::Tick() {
    const std::int64_t now = EventLoop::NowMs();
    // The script goes first, so what it queues on open connections is sent by this tick's Pump.
    RunScript(now);
    // Finish and Pump can erase entries, so the walk uses copied ids and looks each one up again.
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
            if (now >= c.closeByMs) {
                Finish(id, c.peer->CloseReason());
            }
            continue;
        }
        c.peer->Tick(now);
        Pump(id);
    }
    m_loop->After(kTickMs, [this] { Tick(); });
}

void ControlRole::RunScript(std::int64_t nowMs) {
    const auto& steps = m_script.Steps();
    if (m_scriptStartMs < 0) {
        return;
    }
    // Runs all steps that are due, in list order, so a step waits behind an earlier one with a
    // later time. With a start at 1000 and atMs 500, a step runs in the first tick at 1500 or
    // after. A step is spent even when no client is connected.
    while (m_scriptNext < steps.size() && nowMs - m_scriptStartMs >= steps[m_scriptNext].atMs) {
        const ScriptStep& step = steps[m_scriptNext++];
        if (step.action == ScriptStep::Action::Address) {
            m_options.relayAddress = step.text;  // later logins tell the new one
        }
        for (auto& [id, c] : m_connections) {
            ControlPeer& peer = *c.peer;
            switch (step.action) {
                case ScriptStep::Action::Event:
                    peer.SendEvent(step.a, step.b != 0);
                    break;
                case ScriptStep::Action::Address:
                    peer.SendAddress(step.text);
                    break;
                case ScriptStep::Action::SearchEnd:
                    peer.SendSearchEnd(step.a);
                    break;
                case ScriptStep::Action::BackupEnd:
                    peer.SendBackupEnd(step.a);
                    break;
                case ScriptStep::Action::Mute:
                    peer.Mute(nowMs, step.a);
                    break;
                case ScriptStep::Action::Drop:
                    peer.Drop();
                    break;
            }
        }
    }
}

}  // namespace devsim
