// A UDP socket that may send to the IPv4 broadcast address, bound to one
// local port on every interface and never blocking. What the socket's
// readiness means to a program (a notice, a timer) is the program's affair:
// it watches Descriptor().
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

class BroadcastSocket {
public:
    BroadcastSocket() = default;
    ~BroadcastSocket();
    BroadcastSocket(const BroadcastSocket&) = delete;
    BroadcastSocket& operator=(const BroadcastSocket&) = delete;

    // Socket, broadcast option, bind to `localPort` (0: one the system
    // picks). Empty on success; otherwise "<step> failed: <reason>", and the
    // socket stays closed. Closes a socket already open first.
    QString Open(std::uint16_t localPort);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    // The bound port; 0 while closed.
    std::uint16_t LocalPort() const;

    // One datagram to 255.255.255.255:`port`; the bytes sent, or -1.
    int SendToAll(std::uint16_t port, const char* data, int length);
    // One datagram to `address`:`port` (both in host order); the bytes
    // sent, or -1.
    int SendTo(std::uint32_t address, std::uint16_t port, const char* data, int length);

    struct Received {
        std::size_t length = 0;    // as sent, which may be more than was stored
        bool truncated = false;    // the datagram did not fit the buffer
        std::uint32_t source = 0;  // IPv4, host order; 0 for any other sender
    };
    // Reads one waiting datagram, storing at most `capacity` bytes of it.
    // Empty when none was waiting or the socket is closed.
    std::optional<Received> Receive(char* buffer, std::size_t capacity);

private:
    int m_fd = -1;
};

}  // namespace platform
