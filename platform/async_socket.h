// A non-blocking IPv4 socket whose events reach a receiver as posted notices,
// in the manner of an asynchronous select: wParam is the socket's id, lParam
// the event word (low 16 bits the event, high 16 bits an error number).
//
// - FD_CONNECT comes once, with the connect's result; a datagram socket gets
//   it right after connect.
// - FD_READ is level-triggered but never piles up: after one FD_READ the next
//   comes only once the receiver has called Receive, and again while data
//   remains.
// - FD_CLOSE comes once when the peer ends a stream or it fails; after it the
//   socket reports nothing more, so a dead peer costs no CPU.
// - Ids are never reused, so a notice that was still queued when its socket
//   closed is recognised as stale even when the descriptor number comes back.
#pragma once

#include "platform/notice.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <memory>

#include <sys/types.h>

class QSocketNotifier;
struct sockaddr_in;

namespace platform {

// Socket types, as Open takes them (the system's SOCK_STREAM, SOCK_DGRAM).
constexpr int kStreamSocket = 1;
constexpr int kDatagramSocket = 2;

// An IPv4 address and port, both in host byte order.
struct Ipv4Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    friend bool operator==(const Ipv4Endpoint&, const Ipv4Endpoint&) = default;
};

constexpr std::uint32_t kAnyAddress = 0;
constexpr std::uint32_t kLoopbackAddress = 0x7F000001;
// The all-ones address, which the classic parsers also return for failure.
constexpr std::uint32_t kAllOnesAddress = 0xFFFFFFFF;

// Reads a dotted IPv4 address ("192.168.0.10"). False for anything else,
// names included, and for null.
bool ParseIpv4(const char* text, std::uint32_t* address);

constexpr unsigned FD_READ = 0x01;
constexpr unsigned FD_WRITE = 0x02;
constexpr unsigned FD_CONNECT = 0x10;
constexpr unsigned FD_CLOSE = 0x20;

using SocketId = WPARAM;
constexpr SocketId kNoSocket = 0;

constexpr LPARAM MakeSelectEvent(unsigned event, int error) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(error & 0xFFFF) << 16) |
                               (event & 0xFFFF));
}
constexpr unsigned SelectEvent(LPARAM lParam) {
    return static_cast<unsigned>(lParam) & 0xFFFF;
}
constexpr int SelectError(LPARAM lParam) {
    return static_cast<int>((static_cast<std::uint32_t>(lParam) >> 16) & 0xFFFF);
}

class AsyncSocket {
public:
    AsyncSocket();
    ~AsyncSocket();
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    // type is kStreamSocket or kDatagramSocket. Closes a socket already open.
    bool Open(int type);
    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    int Type() const { return m_type; }
    SocketId Id() const { return m_id; }

    // Chooses the receiver, its message number and the events it wants.
    void Select(QObject* notify, unsigned message, unsigned events);

    // Before the connect. False when the system refuses.
    bool SetReceiveBuffer(int bytes);
    bool SetReuseAddress(bool on);
    bool Bind(const Ipv4Endpoint& local);
    // The address and port the socket is bound to; zeros while closed.
    Ipv4Endpoint LocalEndpoint() const;

    // 0 when connected or still connecting (FD_CONNECT tells the outcome),
    // else the error number.
    int Connect(const sockaddr_in& peer);
    int Connect(const Ipv4Endpoint& peer);

    // Reads what is there and re-arms FD_READ. from, when given, receives the
    // sender's address. -1 with errno set when nothing was read.
    ssize_t Receive(void* buffer, std::size_t length, sockaddr_in* from = nullptr);
    // As Receive; a sender that is not IPv4 gives zeros.
    ssize_t ReceiveFrom(void* buffer, std::size_t length, Ipv4Endpoint* from);
    ssize_t Send(const void* data, std::size_t length);

    // Ends both directions and gives the peer up to `waitMs` to answer (with
    // data or its own end) before the caller closes, so the peer sees an
    // orderly end. False, without waiting, when there is nothing to shut
    // down (not connected). The socket stays open.
    bool ShutdownAndWait(int waitMs);
    void Close();

private:
    void Post(unsigned event, int error);
    void OnReadable();
    void OnWritable();
    void ArmRead(bool on);

    int m_fd = -1;
    int m_type = 0;
    SocketId m_id = kNoSocket;
    QObject* m_notify = nullptr;
    unsigned m_message = 0;
    unsigned m_events = 0;
    bool m_connecting = false;
    bool m_ended = false;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
};

}  // namespace platform
