/*
 * Opens the discovery port and turns socket readiness into posted notices. Open builds a notifier
 * whose handler switches it off and posts one notice; the owner must then call Receive, which
 * reads one datagram and switches it on again. Open begins with Close, so it can be called
 * repeatedly.
 */
#include "manager/discovery/CBroadcastSocket.h"

#include "platform/async_socket.h"
#include "platform/notice.h"

#include <QSocketNotifier>

#include <algorithm>

CBroadcastSocket::CBroadcastSocket() = default;

CBroadcastSocket::~CBroadcastSocket() {
    Close();
}

void CBroadcastSocket::Close() {
    // The notifier watches the socket's descriptor, so it must go before the descriptor is closed.
    m_notifier.reset();
    m_socket.Close();
    m_bOpened = false;
}

bool CBroadcastSocket::Open(QObject* notify) {
    Close();
    m_strError.clear();
    // Without the bind no reply could arrive: another program holds the
    // port, and the user must learn that the search cannot work.
    const QString failed = m_socket.Open(kLocalPort);
    if (!failed.isEmpty()) {
        // Close leaves m_strError alone, so the reason set here survives it.
        m_strError = QStringLiteral("LAN discovery socket: %1").arg(failed);
        Close();
        return false;
    }
    m_pNotify = notify;
    m_notifier = std::make_unique<QSocketNotifier>(m_socket.Descriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        // One notice at a time: the next after Receive.
        m_notifier->setEnabled(false);
        platform::PostNotice(m_pNotify, kNotice,
                             static_cast<platform::WPARAM>(m_socket.Descriptor()),
                             platform::MakeSelectEvent(platform::FD_READ, 0));
    });
    m_bOpened = true;
    return true;
}

int CBroadcastSocket::Send(const char* data, int length) {
    return m_socket.SendToAll(kDevicePort, data, length);
}

bool CBroadcastSocket::Receive(Datagram* out) {
    if (!m_socket.IsOpen() || out == nullptr) {
        return false;
    }
    char buffer[kMaxDatagram] = {};
    const auto got = m_socket.Receive(buffer, sizeof buffer);
    // Re-armed even when the read gave nothing; otherwise one failed read would stop the notices.
    if (m_notifier) {
        m_notifier->setEnabled(true);
    }
    if (!got) {
        return false;
    }
    out->length = got->length;
    out->truncated = got->truncated;
    // The length may exceed the buffer: a 300-byte datagram reports 300 but yields 224 bytes.
    out->bytes =
        QByteArray(buffer, static_cast<int>(std::min<std::size_t>(got->length, kMaxDatagram)));
    out->source = got->source;
    return true;
}
