// The manager's LAN discovery socket: UDP, allowed to broadcast, bound to
// port 40000 on every interface. Its readiness reaches the notify object as
// notice 0xA041 (wParam the socket, lParam the select word with FD_READ);
// the next notice comes only after Receive, so notices never pile up while
// one waits in the queue. Every datagram goes to 255.255.255.255:40001.
#pragma once

#include "platform/broadcast_socket.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class QSocketNotifier;

class CBroadcastSocket {
public:
    static constexpr unsigned kNotice = 0xA041;
    static constexpr std::uint16_t kLocalPort = 40000;
    static constexpr std::uint16_t kDevicePort = 40001;
    // What Receive reads at most.
    static constexpr int kMaxDatagram = 224;

    CBroadcastSocket();
    virtual ~CBroadcastSocket();
    CBroadcastSocket(const CBroadcastSocket&) = delete;
    CBroadcastSocket& operator=(const CBroadcastSocket&) = delete;

    // Socket, broadcast option, bind, notification. False when a step
    // failed; Error() names it and the socket stays unusable.
    bool Open(QObject* notify);
    void Close();
    bool IsOpened() const { return m_bOpened; }
    int Socket() const { return m_socket.Descriptor(); }
    const QString& Error() const { return m_strError; }

    // One datagram to the broadcast address; the bytes sent, or -1.
    int Send(const char* data, int length);

    struct Datagram {
        QByteArray bytes;          // at most kMaxDatagram
        std::size_t length = 0;    // as sent, which may be more than bytes holds
        bool truncated = false;    // the sender sent more than kMaxDatagram
        std::uint32_t source = 0;  // IPv4, host order
    };
    // Reads one waiting datagram and re-arms the notice. False when none
    // was waiting.
    bool Receive(Datagram* out);

private:
    QObject* m_pNotify = nullptr;
    platform::BroadcastSocket m_socket;
    bool m_bOpened = false;
    QString m_strError;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
