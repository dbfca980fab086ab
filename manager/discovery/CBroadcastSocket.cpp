#include "manager/discovery/CBroadcastSocket.h"

#include "platform/async_socket.h"
#include "platform/notice.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

CBroadcastSocket::CBroadcastSocket() = default;

CBroadcastSocket::~CBroadcastSocket() {
    Close();
}

void CBroadcastSocket::Close() {
    m_notifier.reset();
    if (m_hSocket >= 0) {
        ::close(m_hSocket);
        m_hSocket = -1;
    }
    m_bOpened = false;
}

bool CBroadcastSocket::Open(QObject* notify) {
    Close();
    m_strError.clear();
    auto fail = [this](const char* step) {
        m_strError = QStringLiteral("LAN discovery socket: %1 failed: %2")
                         .arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
        Close();
        return false;
    };
    m_hSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_hSocket < 0) {
        return fail("socket");
    }
    const int on = 1;
    if (::setsockopt(m_hSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        return fail("SO_BROADCAST");
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(kLocalPort);
    // Without the bind no reply could arrive: another program holds the
    // port, and the user must learn that the search cannot work.
    if (::bind(m_hSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return fail("bind to port 40000");
    }
    m_pNotify = notify;
    m_notifier = std::make_unique<QSocketNotifier>(m_hSocket, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        // One notice at a time: the next after Receive.
        m_notifier->setEnabled(false);
        platform::PostNotice(m_pNotify, kNotice, static_cast<platform::WPARAM>(m_hSocket),
                             platform::MakeSelectEvent(platform::FD_READ, 0));
    });
    m_bOpened = true;
    return true;
}

int CBroadcastSocket::Send(const char* data, int length) {
    if (m_hSocket < 0 || data == nullptr || length < 0) {
        return -1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    to.sin_port = htons(kDevicePort);
    const ssize_t sent = ::sendto(m_hSocket, data, static_cast<std::size_t>(length), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

bool CBroadcastSocket::Receive(Datagram* out) {
    if (m_hSocket < 0 || out == nullptr) {
        return false;
    }
    char buffer[kMaxDatagram] = {};
    sockaddr_in from{};
    iovec iov{buffer, sizeof buffer};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // MSG_TRUNC makes the call report the datagram's real length, so one
    // that did not fit is recognised instead of read as a shorter one.
    const ssize_t n = ::recvmsg(m_hSocket, &msg, MSG_TRUNC);
    if (m_notifier) {
        m_notifier->setEnabled(true);
    }
    if (n < 0) {
        return false;
    }
    out->length = static_cast<std::size_t>(n);
    out->truncated = (msg.msg_flags & MSG_TRUNC) != 0 || n > kMaxDatagram;
    out->bytes = QByteArray(buffer, static_cast<int>(std::min<ssize_t>(n, kMaxDatagram)));
    out->source = from.sin_family == AF_INET ? ntohl(from.sin_addr.s_addr) : 0;
    return true;
}
