// The monitor control: one gateway channel over one TCP connection
// (docs/gateway-protocol.md). It logs in, asks for the channel's video and
// hands each compressed frame to its host as an event. Everything runs on
// the thread that owns it; its socket reports there.
//
// The password is kept only until the device has proved it knows it; it
// leaves the control only as the login's proof.
#pragma once

#include "outside/ZelkControls/GateMessages.h"
#include "outside/ZelkControls/GateReader.h"
#include "outside/ZelkControls/IZelkMonitorEvents.h"
#include "outside/ZelkControls/ZelkExport.h"
#include "platform/async_socket.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class ZELK_API CZelkMonitor : public QObject {
public:
    // States of event 1.
    static constexpr long kStateLoggedIn = 1;
    static constexpr long kStateRefused = 2;
    static constexpr long kStateLost = 3;

    // Dispatch ids of the two properties a host sets.
    static constexpr int kPropertyDelivery = 40;
    static constexpr int kPropertyHeadless = 42;

    static constexpr long kDefaultQueueDepth = 100;
    static constexpr long kMaxQueueDepth = 1000;
    // Bytes waiting to go out beyond this mean the device stopped reading.
    static constexpr std::size_t kMaxPending = 1 << 20;
    static constexpr int kMaxUnanswered = 3;

    struct Timings {
        int pingMs = 2000;
        int loginTimeoutMs = 10000;
    };

    explicit CZelkMonitor(QObject* parent = nullptr);
    ~CZelkMonitor() override;
    CZelkMonitor(const CZelkMonitor&) = delete;
    CZelkMonitor& operator=(const CZelkMonitor&) = delete;

    void SetEvents(IZelkMonitorEvents* events) { m_events = events; }
    void SetTimings(const Timings& timings) { m_timings = timings; }

    // Dispatch 1: connects to a dotted IPv4 address and logs in; the outcome
    // comes as event 1. Drops a connection already open, without an event.
    void Connect(const QString& address, short port, const QString& loginId,
                 const QString& password);
    // Dispatch 2: says goodbye and closes; no event follows.
    void Disconnect();
    // Dispatch 37: asks for a channel's video (1-16), of a kind (2:
    // compressed pictures) at a rate (1-30 a second). Asked while the login
    // is under way, it is sent once the login is through; a new Connect
    // forgets it, but logs in naming its channel.
    void StartChannel(short channel, short kind, short rate);
    // Dispatch 40 and 42. Other ids are ignored.
    void SetProperty(int dispatchId, short value);
    short Property(int dispatchId) const;
    // Place 118 of the control's own interface: how many frames may wait
    // for the host; beyond that the oldest are dropped. 0 when taken, else
    // non-zero (E_INVALIDARG) and the depth stays.
    long SetFrameQueueDepth(long depth);

    bool IsLoggedIn() const { return m_state == State::LoggedIn; }
    platform::SocketId Socket() const { return m_socket.Id(); }
    std::uint8_t LoginChannel() const { return m_loginChannel; }

protected:
    bool event(QEvent* e) override;

private:
    enum class State { Idle, Connecting, LoggingIn, LoggedIn };

    struct QueuedFrame {
        std::uint16_t channel = 0;
        std::uint16_t value = 0;
        std::uint8_t draw = 0;
        std::uint32_t sequence = 0;
        std::vector<std::uint8_t> data;
    };

    void OnSocket(unsigned event, int error);
    void Receive();
    void Dispatch(const zelk::GateHeader& header, const std::uint8_t* payload);
    void OnHello(const zelk::GateHello& hello);
    void OnLoginOk(const zelk::GateLoginOk& ok);
    void OnFrame(const zelk::GateFrame& frame);
    void SendStart();
    void OnPingTick();
    void Queue(const zelk::GateMessage& message);
    void Flush();
    void Fail(long state, long detail);
    void Shut();
    void ForgetPassword();
    void PostState(long state, long detail);
    void DeliverFrames();
    std::uint16_t NextId();

    IZelkMonitorEvents* m_events = nullptr;
    Timings m_timings;
    platform::AsyncSocket m_socket;
    zelk::GateReader m_reader;
    std::vector<std::uint8_t> m_out;
    State m_state = State::Idle;
    unsigned m_generation = 0;
    std::string m_account;
    std::string m_password;
    zelk::GateNonce m_deviceNonce{};
    zelk::GateNonce m_clientNonce{};
    std::uint8_t m_loginChannel = 1;
    bool m_helloSeen = false;
    std::uint16_t m_loginId = 0;
    bool m_startWanted = false;
    bool m_started = false;
    zelk::GateStart m_start;
    std::uint16_t m_nextId = 1;
    int m_unanswered = 0;
    short m_nDelivery = 0;
    short m_nHeadless = 0;
    long m_nQueueDepth = kDefaultQueueDepth;
    std::deque<QueuedFrame> m_frames;
    bool m_deliverPosted = false;
    QTimer m_pingTimer;
    QTimer m_loginTimer;
};
