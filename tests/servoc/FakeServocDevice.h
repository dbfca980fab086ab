// A device for Servoc's tests on loopback, written from the protocol
// document with its own byte handling (it shares no code with Servoc's
// codecs), so a misreading on one side shows as a failure.
//
// It serves any number of connections; Send and Drop act on the newest.
#pragma once

#include <QByteArray>
#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace servoctest {

struct FakeDeviceConfig {
    QByteArray account = "admin";
    QByteArray password = "s3cret-Pw";
    // The password the device proves itself with; empty: the real one. A
    // different one plays a device that does not know the password.
    QByteArray proofPassword;
    std::uint8_t lowest = 1;
    std::uint8_t highest = 1;
    bool sendHello = true;
    bool closeAfterHello = false;
    std::uint16_t failCode = 0;  // answer every login with this code
    bool answerLiveCheck = true;
    bool answerChClose = true;

    std::uint16_t model = 0x8002;
    std::uint8_t right = 1;
    std::uint8_t connNo = 7;
    std::uint8_t quad = 1;
    std::uint8_t nameKind = 1;
    std::uint8_t ipType = 1;
    std::uint8_t caps = 0x21;
    std::uint16_t webPort = 8080;
    std::uint8_t webFlag = 1;
    std::array<std::uint8_t, 6> mac{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    QByteArray relay;
    std::array<QByteArray, 16> names;
    // REC_RANGE sent after LOGIN_OK in modes 2 and 3: 14 bytes.
    QByteArray recRange = QByteArray::fromHex("d7070316090000d70703160a003b");
};

struct FakeFrame {
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    QByteArray payload;
};

class FakeServocDevice : public QObject {
public:
    explicit FakeServocDevice(FakeDeviceConfig config = {});
    ~FakeServocDevice() override;

    std::uint16_t Port() const;
    FakeDeviceConfig& Config() { return m_config; }

    // Everything clients sent, byte for byte, and the frames in it.
    QByteArray received;
    std::vector<FakeFrame> frames;
    int accepted = 0;
    int logins = 0;    // LOGIN_OK sent
    int lastMode = 0;  // mode of the last LOGIN
    QByteArray lastAccount;

    int OpenConnections() const;
    // Frames of one type, in order.
    std::vector<FakeFrame> FramesOf(std::uint16_t type) const;

    void Send(std::uint16_t type, std::uint16_t id, const QByteArray& payload);
    void SendRaw(const QByteArray& bytes);
    void DropAll();
    // Stops accepting (connections are refused) and starts again on the same
    // port.
    void StopListening();
    bool Listen();

    static QByteArray Frame(std::uint16_t type, std::uint16_t id, const QByteArray& payload);
    static QByteArray Hmac(const QByteArray& key, const QByteArray& message);

private:
    struct Peer;
    void OnConnection();
    void OnReadable(Peer* peer);
    void Handle(Peer* peer, const FakeFrame& frame);
    void HandleLogin(Peer* peer, const FakeFrame& frame);

    FakeDeviceConfig m_config;
    QTcpServer* m_server;
    std::uint16_t m_port = 0;
    std::vector<std::unique_ptr<Peer>> m_all;  // kept until the device goes
    std::vector<Peer*> m_peers;                // open connections
};

}  // namespace servoctest
