#include "platform/async_socket.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<SocketId> g_nextId{1};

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

void AsyncSocket::Post(unsigned event, int error) {
    if ((m_events & event) == 0 || m_notify == nullptr) {
        return;
    }
    PostNotice(m_notify, m_message, m_id, MakeSelectEvent(event, error));
}

void AsyncSocket::ArmRead(bool on) {
    if (m_readNotifier) {
        m_readNotifier->setEnabled(on && !m_ended);
    }
}

int AsyncSocket::Connect(const sockaddr_in& peer) {
    if (m_fd < 0) {
        return EBADF;
    }
    int rc = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    if (rc == 0) {
        Post(FD_CONNECT, 0);
        Post(FD_WRITE, 0);
        ArmRead(true);
        return 0;
    }
    int error = errno;
    if (error == EINPROGRESS) {
        m_connecting = true;
        m_writeNotifier->setEnabled(true);
        return 0;
    }
    return error;
}

void AsyncSocket::OnWritable() {
    m_writeNotifier->setEnabled(false);
    if (m_connecting) {
        m_connecting = false;
        int error = 0;
        socklen_t size = sizeof error;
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
    if (m_type != SOCK_STREAM) {
        Post(FD_READ, 0);
        return;
    }
    char probe = 0;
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
    int error = errno;
    ArmRead(true);
    errno = error;
    return n;
}

ssize_t AsyncSocket::Send(const void* data, std::size_t length) {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    ssize_t n = ::send(m_fd, data, length, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && (m_events & FD_WRITE) != 0 &&
        !m_connecting) {
        m_writeNotifier->setEnabled(true);
    }
    return n;
}

void AsyncSocket::Close() {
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
