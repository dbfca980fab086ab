/*
 * Plays the device end of the protocol on a loopback TCP port so that a client can be run against
 * scripted behaviour. A new connection gets a Peer and, if configured, a HELLO with a random
 * nonce; OnReadable then collects its bytes, cuts them into frames, logs them and hands them to
 * Handle. Login proofs in both directions cover that connection's nonce. Everything runs from
 * socket signals, so a test has to keep the event loop turning.
 */
#include "FakeServocDevice.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>

namespace servoctest {

namespace {

void PutU16(QByteArray* out, std::uint16_t v) {
    out->append(static_cast<char>(v & 0xFF));
    out->append(static_cast<char>(v >> 8));
}

// The bytes go through uint8_t because a plain char may be signed, and 0x80 would then spread its
// sign over the other half. The caller must have checked that b holds at + 2 bytes.
std::uint16_t GetU16(const QByteArray& b, int at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

void PutStr8(QByteArray* out, const QByteArray& text) {
    out->append(static_cast<char>(text.size()));
    out->append(text);
}

}  // namespace

// State of one connection. The signal handlers keep raw pointers to it, so it has to outlive its
// socket.
struct FakeServocDevice::Peer {
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    QByteArray deviceNonce;
    bool loggedIn = false;
    bool closed = false;
};

FakeServocDevice::FakeServocDevice(FakeDeviceConfig config)
    : m_config(std::move(config)), m_server(new QTcpServer(this)) {
    QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { OnConnection(); });
    Listen();
}

FakeServocDevice::~FakeServocDevice() {
    DropAll();
}

bool FakeServocDevice::Listen() {
    // m_port is 0 the first time, which lets the system pick a free port. The next line stores
    // that number, so a later call asks for the same one.
    bool ok = m_server->listen(QHostAddress::LocalHost, m_port);
    m_port = m_server->serverPort();
    return ok;
}

void FakeServocDevice::StopListening() {
    m_server->close();
}

std::uint16_t FakeServocDevice::Port() const {
    return m_port;
}

int FakeServocDevice::OpenConnections() const {
    return static_cast<int>(m_peers.size());
}

std::vector<FakeFrame> FakeServocDevice::FramesOf(std::uint16_t type) const {
    std::vector<FakeFrame> out;
    std::copy_if(frames.begin(), frames.end(), std::back_inserter(out),
                 [type](const FakeFrame& f) { return f.type == type; });
    return out;
}

QByteArray FakeServocDevice::Frame(std::uint16_t type, std::uint16_t id,
                                   const QByteArray& payload) {
    // A 12-byte header, then the payload. The length goes out as two halves, low first, which
    // makes a 32-bit little-endian number: 65,536 becomes 00 00 01 00.
    QByteArray out("SV");
    out.append(char(1));
    out.append(char(0));
    PutU16(&out, type);
    PutU16(&out, id);
    PutU16(&out, static_cast<std::uint16_t>(payload.size() & 0xFFFF));
    PutU16(&out, static_cast<std::uint16_t>(payload.size() >> 16));
    return out + payload;
}

QByteArray FakeServocDevice::Hmac(const QByteArray& key, const QByteArray& message) {
    unsigned char out[32];
    unsigned size = 0;
    static const unsigned char kEmpty = 0;
    HMAC(EVP_sha256(),
         key.isEmpty() ? &kEmpty : reinterpret_cast<const unsigned char*>(key.constData()),
         static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.constData()),
         static_cast<std::size_t>(message.size()), out, &size);
    return QByteArray(reinterpret_cast<const char*>(out), 32);
}

void FakeServocDevice::OnConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++accepted;
        m_all.push_back(std::make_unique<Peer>());
        Peer* peer = m_all.back().get();
        peer->socket = socket;
        m_peers.push_back(peer);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, peer] { OnReadable(peer); });
        // The peer leaves m_peers but stays in m_all, so OnReadable can still read peer->closed
        // after a call that closed the socket. deleteLater, because this runs inside the socket's
        // own signal.
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, peer] {
            m_peers.erase(std::remove(m_peers.begin(), m_peers.end(), peer), m_peers.end());
            peer->closed = true;
            peer->socket->deleteLater();
        });
        if (!m_config.sendHello) {
            continue;
        }
        // HandleLogin needs these same 16 bytes for both proofs. Without a HELLO the nonce stays
        // empty.
        peer->deviceNonce.resize(16);
        RAND_bytes(reinterpret_cast<unsigned char*>(peer->deviceNonce.data()), 16);
        QByteArray hello;
        hello.append(static_cast<char>(m_config.lowest));
        hello.append(static_cast<char>(m_config.highest));
        PutU16(&hello, 0);
        hello.append(peer->deviceNonce);
        socket->write(Frame(0x0001, 0, hello));
        if (m_config.closeAfterHello) {
            socket->flush();
            socket->disconnectFromHost();
        }
    }
}

void FakeServocDevice::OnReadable(Peer* peer) {
    QByteArray bytes = peer->socket->readAll();
    received.append(bytes);
    peer->buffer.append(bytes);
    while (peer->buffer.size() >= 12) {
        const QByteArray& b = peer->buffer;
        if (b[0] != 'S' || b[1] != 'V' || b[2] != 1 || b[3] != 0) {
            peer->socket->abort();
            return;
        }
        const std::uint32_t length =
            GetU16(b, 8) | (static_cast<std::uint32_t>(GetU16(b, 10)) << 16);
        // Tested before waiting for the payload, so an oversized announcement ends the connection
        // at once instead of filling the buffer.
        if (length > 65536) {
            peer->socket->abort();
            return;
        }
        if (static_cast<std::uint32_t>(b.size()) < 12 + length) {
            return;
        }
        FakeFrame frame{GetU16(b, 4), GetU16(b, 6), b.mid(12, static_cast<int>(length))};
        peer->buffer.remove(0, static_cast<int>(12 + length));
        frames.push_back(frame);
        Handle(peer, frame);
        // Handle may have ended the connection; frames still in the buffer are then neither logged
        // nor answered.
        if (peer->closed || !peer->socket->isOpen()) {
            return;
        }
    }
}

void FakeServocDevice::Handle(Peer* peer, const FakeFrame& frame) {
    switch (frame.type) {
        case 0x0002:
            HandleLogin(peer, frame);
            break;
        case 0x0005:  // LIVE_CHECK
            if (m_config.answerLiveCheck) {
                peer->socket->write(Frame(0x0006, frame.id, {}));
            }
            break;
        case 0x0007:  // CH_CLOSE
            if (m_config.answerChClose) {
                peer->socket->write(Frame(0x0008, frame.id, {}));
                peer->socket->flush();
                peer->socket->disconnectFromHost();
            }
            break;
        default:
            break;
    }
}

void FakeServocDevice::HandleLogin(Peer* peer, const FakeFrame& frame) {
    const QByteArray& p = frame.payload;
    // 53 is 4 leading bytes, 16 of nonce, 32 of proof and 1 of account length, so "molva" makes
    // 58. The first test also keeps p[52] in range.
    if (p.size() < 53 || p.size() != 53 + static_cast<std::uint8_t>(p[52])) {
        peer->socket->abort();
        return;
    }
    const std::uint8_t version = static_cast<std::uint8_t>(p[0]);
    const std::uint8_t mode = static_cast<std::uint8_t>(p[1]);
    const QByteArray clientNonce = p.mid(4, 16);
    const QByteArray proof = p.mid(20, 32);
    const QByteArray account = p.mid(53);
    lastMode = mode;
    lastAccount = account;

    auto fail = [&](std::uint16_t code) {
        QByteArray payload;
        PutU16(&payload, code);
        peer->socket->write(Frame(0x0004, frame.id, payload));
        peer->socket->flush();
        peer->socket->disconnectFromHost();
    };
    // The order decides the code: an unsupported version gets 8 even when failCode is set, and
    // failCode comes before a wrong password.
    if (version < m_config.lowest || version > m_config.highest) {
        fail(8);
        return;
    }
    if (m_config.failCode != 0) {
        fail(m_config.failCode);
        return;
    }
    // The client must have hashed these fields in this very order. A wrong account and a wrong
    // proof get the same code.
    QByteArray message("SVC1");
    message.append(static_cast<char>(version));
    message.append(static_cast<char>(mode));
    message.append(peer->deviceNonce);
    message.append(clientNonce);
    message.append(account);
    if (account != m_config.account || Hmac(m_config.password, message) != proof) {
        fail(1);
        return;
    }
    // proofPassword changes the device's own proof alone; the client has already been checked
    // against password.
    const QByteArray key =
        m_config.proofPassword.isEmpty() ? m_config.password : m_config.proofPassword;
    QByteArray ok = Hmac(key, QByteArray("SVC1-DEV") + clientNonce + peer->deviceNonce);
    PutU16(&ok, m_config.model);
    // The list order is the wire order. With the default configuration the payload is 66 bytes: 32
    // of proof, 18 of fixed fields with the empty relay, and one zero length for each of the 16
    // names.
    for (std::uint8_t v : {m_config.right, m_config.connNo, m_config.quad, m_config.nameKind,
                           m_config.ipType, m_config.caps}) {
        ok.append(static_cast<char>(v));
    }
    PutU16(&ok, m_config.webPort);
    ok.append(static_cast<char>(m_config.webFlag));
    for (std::uint8_t v : m_config.mac) {
        ok.append(static_cast<char>(v));
    }
    PutStr8(&ok, m_config.relay);
    for (const QByteArray& name : m_config.names) {
        PutStr8(&ok, name);
    }
    peer->socket->write(Frame(0x0003, frame.id, ok));
    peer->loggedIn = true;
    ++logins;
    // Nobody asked for this frame, hence id 0. It follows LOGIN_OK so that the client sees the
    // login finish first.
    if (mode == 2 || mode == 3) {
        peer->socket->write(Frame(0x0280, 0, m_config.recRange));
    }
}

void FakeServocDevice::Send(std::uint16_t type, std::uint16_t id, const QByteArray& payload) {
    SendRaw(Frame(type, id, payload));
}

// The bytes go out unchecked, so a test can send split or broken frames. With no open connection
// they are dropped.
void FakeServocDevice::SendRaw(const QByteArray& bytes) {
    if (!m_peers.empty()) {
        m_peers.back()->socket->write(bytes);
        m_peers.back()->socket->flush();
    }
}

void FakeServocDevice::DropAll() {
    // A copy, because abort() emits disconnected and that handler erases from m_peers during the
    // loop.
    std::vector<Peer*> peers = m_peers;
    for (Peer* peer : peers) {
        peer->socket->abort();
    }
}

}  // namespace servoctest
