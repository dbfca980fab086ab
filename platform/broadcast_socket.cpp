/*
 * Wraps one IPv4 UDP descriptor for sending broadcasts and single datagrams and for reading what
 * arrives. Open has to succeed before the other calls are useful: with m_fd at -1, sends return
 * -1, LocalPort returns 0 and Receive returns nothing. Addresses and ports are in host order at
 * the interface and are converted where a socket address is filled or read.
 */
#include "platform/broadcast_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace platform {

BroadcastSocket::~BroadcastSocket() {
    Close();
}

void BroadcastSocket::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

QString BroadcastSocket::Open(std::uint16_t localPort) {
    Close();
    auto fail = [this](const QString& step) {
        // Read before Close, whose own system call could overwrite errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        Close();
        return QStringLiteral("%1 failed: %2").arg(step, reason);
    };
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        return fail(QStringLiteral("socket"));
    }
    // Without this option the kernel refuses to send to the broadcast address.
    const int on = 1;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        return fail(QStringLiteral("SO_BROADCAST"));
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(localPort);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return fail(QStringLiteral("bind to port %1").arg(localPort));
    }
    return {};
}

std::uint16_t BroadcastSocket::LocalPort() const {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        return 0;
    }
    return ntohs(local.sin_port);
}

int BroadcastSocket::SendToAll(std::uint16_t port, const char* data, int length) {
    return SendTo(INADDR_BROADCAST, port, data, length);
}

int BroadcastSocket::SendTo(std::uint32_t address, std::uint16_t port, const char* data,
                            int length) {
    if (m_fd < 0 || data == nullptr || length < 0) {
        return -1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    // The socket never blocks, so a full send buffer also ends in -1 rather than a wait.
    const ssize_t sent = ::sendto(m_fd, data, static_cast<std::size_t>(length), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

std::optional<BroadcastSocket::Received> BroadcastSocket::Receive(char* buffer,
                                                                  std::size_t capacity) {
    if (m_fd < 0 || buffer == nullptr) {
        return std::nullopt;
    }
    sockaddr_in from{};
    iovec iov{buffer, capacity};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // MSG_TRUNC makes the call report the datagram's real length, so one
    // that did not fit is recognised instead of read as a shorter one.
    const ssize_t n = ::recvmsg(m_fd, &msg, MSG_TRUNC);
    // An empty queue shows up here as an error, as the socket never blocks; zero is a valid empty
    // datagram and goes on.
    if (n < 0) {
        return std::nullopt;
    }
    Received got;
    got.length = static_cast<std::size_t>(n);
    // A 1500-byte datagram read into 512 bytes gives length 1500 and truncated true, so only the
    // first 512 bytes of the buffer hold data.
    got.truncated = (msg.msg_flags & MSG_TRUNC) != 0 || got.length > capacity;
    got.source = from.sin_family == AF_INET ? ntohl(from.sin_addr.s_addr) : 0;
    return got;
}

}  // namespace platform
