// The stream socket of a tile: a TCP connection or a connected UDP socket to
// one device channel (base port + channel), whose events reach the tile as
// WM_LIVE_SOCKET notices.
#pragma once

#include "platform/async_socket.h"

#include <QObject>

constexpr unsigned WM_LIVE_SOCKET = platform::WM_USER + 1100;

constexpr int LIVE_SOCKET_TCP = 1;
constexpr int LIVE_SOCKET_UDP = 2;

class CLiveSocket {
public:
    CLiveSocket();
    ~CLiveSocket();
    CLiveSocket(const CLiveSocket&) = delete;
    CLiveSocket& operator=(const CLiveSocket&) = delete;

    // Takes the socket layer's start-up; balanced by Close and the destructor.
    bool Start();
    bool IsStarted() const { return m_bStarted; }
    // Start-ups held by all stream sockets of the process.
    static int ActiveStartups();

    // type is LIVE_SOCKET_TCP or LIVE_SOCKET_UDP. True when the connect is
    // under way or done. An address that is not dotted IPv4 makes a socket
    // that never connects.
    bool Connect(QObject* notify, unsigned message, const char* address, int port, int type);
    void Send(const void* data, int length);
    // One read. A datagram from anyone but the device is dropped (0).
    int Receive(void* buffer, int length);
    // Shuts down, waits up to a second for the device's side, closes.
    bool Close();

    platform::SocketId Socket() const { return m_socket.Id(); }
    bool IsOpen() const { return m_socket.IsOpen(); }
    int Port() const { return m_nPort; }
    // The local port the socket is bound to; 0 while closed.
    int LocalPort() const;

private:
    QObject* m_pNotify = nullptr;
    int m_nType = 0;
    platform::Ipv4Endpoint m_local;
    platform::Ipv4Endpoint m_peer;
    bool m_bPeerValid = false;
    platform::AsyncSocket m_socket;
    bool m_bStarted = false;
    int m_nPort = 0;
};
