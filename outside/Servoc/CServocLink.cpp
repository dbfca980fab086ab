/*
 * Runs one connection as a state machine driven by socket notices, timers and the calls of its
 * owner. Readable bytes are announced to the listener, which calls Receive; from there they pass
 * through the frame reader to Dispatch, which picks a handler by state. Outgoing frames gather in
 * m_out and leave through Flush as far as the socket takes them. Broken connections, bad input and
 * timeouts meet in HandleEnd, where the state decides what the end means. m_generation changes
 * whenever a socket is opened or shut, so code that called out can tell whether its connection
 * still exists.
 */
#include "outside/Servoc/CServocLink.h"

#include "outside/Servoc/MessageCodec.h"
#include "outside/Servoc/ServocProof.h"

#include <QThread>

#include <cerrno>

#include <sys/socket.h>

namespace servoc {

namespace {

// The socket's own notices to the link; they never leave it.
constexpr unsigned kSocketMessage = platform::WM_USER + 0x7E01;
// Code 1 covers a failed device proof, a refusal that carries code 0 and a login that cannot be
// encoded; 8 means no common protocol version; 16 means the attempt ended without an answer.
constexpr int kLoginFailAccount = 1;
constexpr int kLoginFailVersion = 8;
constexpr int kLoginFailSilent = 16;

}  // namespace

CServocLink::CServocLink(ILinkListener* listener, LinkTimings timings)
    : m_listener(listener), m_timings(timings) {
    for (QTimer* t : {&m_loginTimer, &m_closeTimer, &m_retryTimer}) {
        t->setSingleShot(true);
    }
    // Started once per attempt and not restarted in between, so connecting, the hello and the
    // login answer share one time limit.
    QObject::connect(&m_loginTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::Connecting || m_state == State::LoggingIn) {
            HandleEnd();
        }
    });
    QObject::connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::Closing) {
            FinishClosing();
        }
    });
    QObject::connect(&m_retryTimer, &QTimer::timeout, this, [this] { OnRetry(); });
}

// The socket is closed directly and not through ShutSocket, so the listener is not called during
// destruction.
CServocLink::~CServocLink() {
    m_socket.Close();
}

// On the owning thread the work is done before this returns. From another thread it is only
// queued, so the caller must not count on its effect yet, and whatever the work captures must live
// until it runs.
void CServocLink::RunOnOwner(std::function<void()> work) {
    if (QThread::currentThread() == thread()) {
        work();
    } else {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    }
}

// Close also clears m_reconnecting, so a failure of this first attempt is reported to the listener
// and not retried. The login is kept for later reconnects. On false the link stays Idle.
bool CServocLink::Start(const LinkLogin& login) {
    Close();
    m_login = login;
    return OpenAndConnect();
}

bool CServocLink::Reconnect() {
    if (m_state == State::Idle) {
        return false;
    }
    ShutSocket();
    m_retryTimer.stop();
    // Makes FailBeforeLogin wait and try again instead of reporting. It stays set over all the
    // retries until a login succeeds, the login is refused or the link is closed.
    m_reconnecting = true;
    if (OpenAndConnect()) {
        return true;
    }
    ScheduleRetry();
    return false;
}

bool CServocLink::OpenAndConnect() {
    // Everything that belongs to one connection is reset here. Bytes left in m_out could be the
    // tail of a half-sent frame, which would break the framing of the new stream.
    ++m_generation;
    m_reader.Reset();
    m_out.clear();
    m_helloSeen = false;
    m_loginWanted = false;
    m_loginSent = false;
    m_unanswered = 0;
    sockaddr_in peer{};
    // The address is asked for first, so no socket is opened when there is none.
    if (!m_listener->LinkPeer(&peer) || !m_socket.Open(SOCK_STREAM)) {
        return false;
    }
    // The notices are requested before connecting, because the outcome of the connect arrives as
    // FD_CONNECT.
    m_socket.Select(
        this, kSocketMessage,
        platform::FD_CONNECT | platform::FD_READ | platform::FD_WRITE | platform::FD_CLOSE);
    if (m_socket.Connect(peer) != 0) {
        // ShutSocket is not used here: the listener has not yet heard of this socket, so it must
        // not be told that it closed.
        m_socket.Close();
        return false;
    }
    m_state = State::Connecting;
    m_loginTimer.start(m_timings.loginTimeoutMs);
    m_listener->OnLinkSocketChanged(m_socket.Id());
    return true;
}

// Shared first step of every way down. It leaves m_state and the retry timer to the caller, so the
// listener hears of the closed socket while the old state still stands.
void CServocLink::ShutSocket() {
    ++m_generation;
    m_loginTimer.stop();
    m_closeTimer.stop();
    // Read before closing, so that a repeated call does not report the same socket twice.
    bool wasOpen = m_socket.IsOpen();
    m_socket.Close();
    m_reader.Reset();
    m_out.clear();
    if (wasOpen) {
        m_listener->OnLinkSocketChanged(platform::kNoSocket);
    }
}

void CServocLink::Close() {
    ShutSocket();
    m_retryTimer.stop();
    m_state = State::Idle;
    m_reconnecting = false;
}

// Gives one event its meaning by state: a failed attempt, a lost link or a finished close. In
// Idle, Lost and RetryWait it does nothing, so a second report of the same end has no effect.
void CServocLink::HandleEnd() {
    switch (m_state) {
        case State::Connecting:
        case State::LoggingIn:
            FailBeforeLogin();
            break;
        case State::LoggedIn:
            LoseLink();
            break;
        case State::Closing:
            FinishClosing();
            break;
        default:
            break;
    }
}

// A send error found inside a call is acted on from the event loop, so the
// caller's own steps finish first.
void CServocLink::DeferEnd() {
    // If the link is shut or reopened before the queued call runs, the numbers differ and the old
    // error cannot end the new connection.
    const unsigned generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == m_generation) {
                HandleEnd();
            }
        },
        Qt::QueuedConnection);
}

// A first attempt reports its failure, while an attempt made by Reconnect goes quietly back to
// waiting.
void CServocLink::FailBeforeLogin() {
    ShutSocket();
    if (m_reconnecting) {
        ScheduleRetry();
        return;
    }
    m_state = State::Idle;
    m_listener->OnLinkLoginFailed(kLoginFailSilent);
}

// Ends the retries as well: a reconnect that gets a definite refusal goes to Idle and is not
// repeated.
void CServocLink::Refuse(int code) {
    ShutSocket();
    m_state = State::Idle;
    m_reconnecting = false;
    m_listener->OnLinkLoginFailed(code);
}

// Unlike Idle, Lost keeps the way open for Reconnect, which uses the stored login again.
void CServocLink::LoseLink() {
    ShutSocket();
    m_state = State::Lost;
    m_listener->OnLinkLost();
}

// CLOSED, the end of the connection and the close timer all lead here. The first one sets Idle,
// and the others then find nothing to do, so OnLinkClosed is reported once.
void CServocLink::FinishClosing() {
    ShutSocket();
    m_state = State::Idle;
    m_reconnecting = false;
    m_listener->OnLinkClosed();
}

void CServocLink::ScheduleRetry() {
    m_state = State::RetryWait;
    m_retryTimer.start(m_timings.retryDelayMs);
}

void CServocLink::OnRetry() {
    if (m_state != State::RetryWait) {
        return;
    }
    // Covers only attempts that cannot be started; those that fail later return through
    // FailBeforeLogin. Neither path limits the number of tries.
    if (!OpenAndConnect()) {
        ScheduleRetry();
    }
}

void CServocLink::CloseGracefully() {
    switch (m_state) {
        case State::Idle:
        case State::Closing:
            return;
        case State::LoggedIn: {
            std::vector<std::uint8_t> frame;
            MessageCodec::EncodeFrame(ChClose{}, NextId(), &frame);
            // If sending CH_CLOSE fails, the deferred HandleEnd finds Closing and finishes the
            // close, so the listener gets OnLinkClosed and not OnLinkLost.
            m_state = State::Closing;
            m_closeTimer.start(m_timings.closeWaitMs);
            Queue(frame);
            return;
        }
        // Before the login, after a loss and between retries there is no session to end, so no
        // CH_CLOSE is sent and the report comes before this call returns.
        default:
            ShutSocket();
            m_retryTimer.stop();
            m_state = State::Idle;
            m_reconnecting = false;
            m_listener->OnLinkClosed();
            return;
    }
}

bool CServocLink::event(QEvent* e) {
    auto* notice = platform::AsNotice(e);
    if (notice == nullptr || notice->Message() != kSocketMessage) {
        // Other events must go on to QObject, which delivers the queued calls of RunOnOwner and
        // DeferEnd.
        return QObject::event(e);
    }
    // A notice of a socket closed since it was posted is stale.
    if (m_socket.Id() == platform::kNoSocket || notice->WParam() != m_socket.Id()) {
        return true;
    }
    const unsigned event = platform::SelectEvent(notice->LParam());
    const int error = platform::SelectError(notice->LParam());
    switch (event) {
        case platform::FD_CONNECT:
            if (m_state != State::Connecting) {
                break;
            }
            if (error != 0) {
                HandleEnd();
                break;
            }
            // Set before the listener is told, so calls it makes from the callback already see
            // LoggingIn.
            m_state = State::LoggingIn;
            m_listener->OnLinkSocket(platform::FD_CONNECT);
            break;
        case platform::FD_READ:
            // While closing the programs are done with the connection: the
            // link reads for itself to see CLOSED.
            if (m_state == State::Closing) {
                Receive();
            } else {
                m_listener->OnLinkSocket(platform::FD_READ);
            }
            break;
        case platform::FD_WRITE:
            Flush();
            break;
        case platform::FD_CLOSE:
            HandleEnd();
            break;
        default:
            break;
    }
    return true;
}

// Reads what the socket has and handles the whole frames after each read, so the reader holds
// little more than one unfinished frame. One call takes at most 16 x 16384 = 262144 bytes, which
// keeps a fast sender from holding up the event loop.
void CServocLink::Receive() {
    if (!m_socket.IsOpen()) {
        return;
    }
    const unsigned generation = m_generation;
    std::uint8_t buffer[16384];
    // A bounded number of reads per call; the socket reports again while
    // bytes remain.
    for (int round = 0; round < 16; ++round) {
        ssize_t n = m_socket.Receive(buffer, sizeof buffer);
        if (n == 0) {
            HandleEnd();
            return;
        }
        if (n < 0) {
            // No bytes for now, or an interrupted call, is not an end; reading goes on with the
            // next notice.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                HandleEnd();
            }
            return;
        }
        m_reader.Append(buffer, static_cast<std::size_t>(n));
        // False means this connection is gone. The socket and reader may already serve a new one,
        // so nothing more is read here.
        if (!ProcessFrames(generation)) {
            return;
        }
        if (static_cast<std::size_t>(n) < sizeof buffer) {
            return;
        }
    }
}

// Returns true when the buffered bytes hold no further whole frame and the connection is still the
// same one.
bool CServocLink::ProcessFrames(unsigned generation) {
    Frame frame;
    for (;;) {
        FrameReader::Status status = m_reader.Next(&frame);
        if (status == FrameReader::Status::NeedMore) {
            return true;
        }
        if (status == FrameReader::Status::Error) {
            HandleEnd();
            return false;
        }
        Dispatch(frame);
        // Dispatch can end the link, and the listener can close or reconnect from its callback.
        // The reader was then reset, so the loop must not go on with it.
        if (generation != m_generation) {
            return false;
        }
    }
}

void CServocLink::Dispatch(const Frame& frame) {
    Message message;
    DecodeStatus status = MessageCodec::Decode(frame.header.type, frame.payload.data(),
                                               frame.payload.size(), &message);
    // Unknown types, and types only a client sends, are skipped.
    if (status == DecodeStatus::Unknown || !SentByDevice(frame.header.type)) {
        return;
    }
    // Tested after the skip above, so a bad payload in a skipped type does not end the link.
    if (status == DecodeStatus::Malformed) {
        HandleEnd();
        return;
    }
    switch (m_state) {
        case State::Connecting:
        case State::LoggingIn:
            HandlePreLogin(message);
            break;
        case State::LoggedIn:
            HandleLoggedIn(message);
            break;
        case State::Closing:
            if (std::holds_alternative<Closed>(message)) {
                FinishClosing();
            }
            break;
        default:
            break;
    }
}

// Enforces the order hello, login, answer. A second hello, an answer before the hello or an answer
// to a login not yet sent ends the attempt.
void CServocLink::HandlePreLogin(const Message& message) {
    if (const auto* hello = std::get_if<Hello>(&message)) {
        if (m_helloSeen) {
            HandleEnd();
            return;
        }
        m_helloSeen = true;
        m_deviceNonce = hello->nonce;
        // Our version must lie within the device's range, both ends included. If it were 1, a
        // range of 1 to 3 would pass and 2 to 3 would be refused.
        if (hello->lowest > kProtocolVersion || hello->highest < kProtocolVersion) {
            Refuse(kLoginFailVersion);
            return;
        }
        // SendLogin was called before the hello arrived and had to wait for the device's nonce.
        if (m_loginWanted) {
            SendLoginNow();
        }
        return;
    }
    if (!m_helloSeen) {
        HandleEnd();
        return;
    }
    if (const auto* ok = std::get_if<LoginOk>(&message)) {
        if (!m_loginSent) {
            HandleEnd();
            return;
        }
        // A device that cannot prove it knows the password is not the one
        // the program meant; whatever it says is not taken.
        Proof expected = DeviceProof(m_login.password.toUtf8(), m_clientNonce, m_deviceNonce);
        if (!SameProof(expected, ok->deviceProof)) {
            Refuse(kLoginFailAccount);
            return;
        }
        m_loginTimer.stop();
        // Set before the report, so a request sent from within OnLinkLoggedIn passes the state
        // check in SendRequest.
        m_state = State::LoggedIn;
        m_reconnecting = false;
        m_unanswered = 0;
        m_listener->OnLinkLoggedIn(*ok);
        return;
    }
    if (const auto* fail = std::get_if<LoginFail>(&message)) {
        if (!m_loginSent) {
            HandleEnd();
            return;
        }
        Refuse(fail->code == 0 ? kLoginFailAccount : fail->code);
        return;
    }
    // Reports before the login belong to no session: skipped.
}

void CServocLink::HandleLoggedIn(const Message& message) {
    if (std::holds_alternative<Hello>(message) || std::holds_alternative<LoginOk>(message) ||
        std::holds_alternative<LoginFail>(message)) {
        HandleEnd();
        return;
    }
    if (std::holds_alternative<LiveAnswer>(message)) {
        // Only a LiveAnswer clears the count; other messages from the device do not.
        m_unanswered = 0;
        return;
    }
    // A CLOSED that was not asked for changes nothing here; the link stays logged in until the
    // socket itself ends.
    if (std::holds_alternative<Closed>(message)) {
        return;
    }
    m_listener->OnLinkMessage(message);
}

// May be called before or after the hello. The wish is remembered and carried out once both are
// there, at most once per connection.
void CServocLink::SendLogin() {
    if ((m_state != State::Connecting && m_state != State::LoggingIn) || m_loginSent) {
        return;
    }
    m_loginWanted = true;
    if (m_helloSeen) {
        SendLoginNow();
    }
}

void CServocLink::SendLoginNow() {
    // The nonce is kept in a member because the proof in the device's answer is checked against
    // it.
    if (!RandomNonce(&m_clientNonce)) {
        HandleEnd();
        return;
    }
    Login login;
    login.version = kProtocolVersion;
    login.mode = m_login.mode;
    login.clientNonce = m_clientNonce;
    login.account = m_login.account;
    login.proof = ClientProof(m_login.password.toUtf8(), kProtocolVersion, m_login.mode,
                              m_deviceNonce, m_clientNonce, m_login.account.toUtf8());
    std::vector<std::uint8_t> frame;
    // Fails for an account with control characters or more than 255 bytes of UTF-8, and for a mode
    // outside 1 to 5.
    if (!MessageCodec::EncodeFrame(login, NextId(), &frame)) {
        // An account that cannot travel cannot log in.
        Refuse(kLoginFailAccount);
        return;
    }
    m_loginSent = true;
    Queue(frame);
}

void CServocLink::SendLiveCheck() {
    if (m_state != State::LoggedIn) {
        return;
    }
    // With a limit of 3, three checks go out unanswered and the fourth call gives the link up
    // instead of sending.
    if (m_unanswered >= kMaxUnanswered) {
        LoseLink();
        return;
    }
    std::vector<std::uint8_t> frame;
    MessageCodec::EncodeFrame(LiveCheck{}, NextId(), &frame);
    ++m_unanswered;
    Queue(frame);
}

bool CServocLink::SendRequest(const Message& message) {
    if (m_state != State::LoggedIn) {
        return false;
    }
    std::vector<std::uint8_t> frame;
    if (!MessageCodec::EncodeFrame(message, NextId(), &frame)) {
        return false;
    }
    // True means queued, not delivered. A send that fails later shows as the end of the link.
    Queue(frame);
    return true;
}

void CServocLink::Queue(const std::vector<std::uint8_t>& frame) {
    // A frame is queued whole or not at all, since a part of one would ruin the stream. With
    // 1048000 bytes waiting, a frame of 600 makes 1048600, over the limit of 1048576, and the link
    // is ended.
    if (m_out.size() + frame.size() > kMaxPending) {
        DeferEnd();
        return;
    }
    m_out.insert(m_out.end(), frame.begin(), frame.end());
    Flush();
}

void CServocLink::Flush() {
    while (!m_out.empty() && m_socket.IsOpen()) {
        ssize_t n = m_socket.Send(m_out.data(), m_out.size());
        if (n > 0) {
            // The socket may take only part of the bytes; the rest stays at the front and goes out
            // first, ahead of later frames.
            m_out.erase(m_out.begin(), m_out.begin() + n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;  // FD_WRITE resumes
        }
        DeferEnd();
        return;
    }
}

// Runs from 1 to 65535 and then back to 1, leaving out 0. The count carries on across reconnects.
std::uint16_t CServocLink::NextId() {
    std::uint16_t id = m_nextId++;
    if (m_nextId == 0) {
        m_nextId = 1;
    }
    return id;
}

}  // namespace servoc
