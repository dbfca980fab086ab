// The link layer: one control connection to a device over an asynchronous
// socket, the login state machine, the keep-alive count, the orderly close
// and the reconnect with its retries. It knows nothing of notices: it reports
// to a listener, which turns the reports into the programs' notices.
//
// A link lives on the thread that created it; RunOnOwner carries a call from
// another thread (the keep-alive tick runs on a timer thread) over to it.
#pragma once

#include "outside/Servoc/FrameReader.h"
#include "outside/Servoc/ServocMessages.h"
#include "platform/async_socket.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

#include <netinet/in.h>

namespace servoc {

struct LinkTimings {
    int loginTimeoutMs = 10000;  // from the start of an attempt to the login answer
    int closeWaitMs = 2000;      // from CH_CLOSE to closing without CLOSED
    int retryDelayMs = 5000;     // between failed reconnect attempts
};

struct LinkLogin {
    QString account;
    QString password;
    std::uint8_t mode = 1;
};

class ILinkListener {
public:
    virtual ~ILinkListener() = default;
    // The address to connect to, asked before every attempt; false: none.
    virtual bool LinkPeer(sockaddr_in* peer) = 0;
    // A new socket was opened (its id) or the socket closed (kNoSocket).
    virtual void OnLinkSocketChanged(platform::SocketId id) = 0;
    // FD_CONNECT (connected) or FD_READ (bytes wait for Receive).
    virtual void OnLinkSocket(unsigned event) = 0;
    virtual void OnLinkLoggedIn(const LoginOk& ok) = 0;
    // The login failed for good; the link is idle.
    virtual void OnLinkLoginFailed(int code) = 0;
    // The link broke after the login; it waits for Reconnect or a close.
    virtual void OnLinkLost() = 0;
    virtual void OnLinkMessage(const Message& message) = 0;
    // An orderly close (CloseGracefully) has ended; the link is idle.
    virtual void OnLinkClosed() = 0;
};

class CServocLink : public QObject {
public:
    enum class State { Idle, Connecting, LoggingIn, LoggedIn, Closing, Lost, RetryWait };

    static constexpr int kMaxUnanswered = 3;
    // Bytes waiting to be sent beyond this mean the device stopped reading.
    static constexpr std::size_t kMaxPending = 1 << 20;

    explicit CServocLink(ILinkListener* listener, LinkTimings timings = {});
    ~CServocLink() override;
    CServocLink(const CServocLink&) = delete;
    CServocLink& operator=(const CServocLink&) = delete;

    // Starts a connection; false when it could not be started.
    bool Start(const LinkLogin& login);
    // Drops whatever is open and connects again; attempts that fail before
    // the login answer are repeated after the retry delay. False when this
    // attempt could not be started (a retry is then pending) or when the
    // link is idle (nothing to reconnect).
    bool Reconnect();

    void SendLogin();
    void Receive();
    void SendLiveCheck();
    // Sends a request while logged in; false otherwise or when a value
    // cannot be carried.
    bool SendRequest(const Message& message);
    // Logged in: CH_CLOSE, then closes at CLOSED, the end of the connection
    // or the close wait, and reports OnLinkClosed. Otherwise closes and
    // reports at once. Idle: nothing.
    void CloseGracefully();
    // Closes without a report.
    void Close();

    void RunOnOwner(std::function<void()> work);

    State state() const { return m_state; }
    platform::SocketId Socket() const { return m_socket.Id(); }
    void SetTimings(const LinkTimings& timings) { m_timings = timings; }

protected:
    bool event(QEvent* e) override;

private:
    bool OpenAndConnect();
    void ShutSocket();
    void HandleEnd();
    void DeferEnd();
    void FailBeforeLogin();
    void Refuse(int code);
    void LoseLink();
    void FinishClosing();
    void ScheduleRetry();
    void OnRetry();
    void SendLoginNow();
    bool ProcessFrames(unsigned generation);
    void Dispatch(const Frame& frame);
    void HandlePreLogin(const Message& message);
    void HandleLoggedIn(const Message& message);
    void Queue(const std::vector<std::uint8_t>& frame);
    void Flush();
    std::uint16_t NextId();

    ILinkListener* m_listener;
    LinkTimings m_timings;
    LinkLogin m_login;
    platform::AsyncSocket m_socket;
    FrameReader m_reader;
    std::vector<std::uint8_t> m_out;
    State m_state = State::Idle;
    unsigned m_generation = 0;
    bool m_reconnecting = false;
    bool m_helloSeen = false;
    bool m_loginWanted = false;
    bool m_loginSent = false;
    Nonce m_deviceNonce{};
    Nonce m_clientNonce{};
    int m_unanswered = 0;
    std::uint16_t m_nextId = 1;
    QTimer m_loginTimer;
    QTimer m_closeTimer;
    QTimer m_retryTimer;
};

}  // namespace servoc
