/*
 * Runs one gateway connection as a state machine driven by socket notices and two timers. Received
 * bytes pass from Receive through the reader to Dispatch, whose handlers answer the device's
 * greeting, check its proof and queue frames; outgoing messages gather in m_out until Flush can
 * send them. States and frames reach the host through posted notices, except the logged-in state,
 * which OnLoginOk reports directly. Shut raises m_generation, so notices posted for an earlier
 * connection are recognised and dropped, and code that may have caused a Shut compares the number
 * before going on.
 */
#include "outside/ZelkControls/CZelkMonitor.h"

#include "outside/ZelkControls/CFrameInfo.h"
#include "outside/ZelkControls/GateCodec.h"
#include "outside/ZelkControls/GateProof.h"

#include <QCoreApplication>
#include <QPointer>

#include <openssl/crypto.h>

#include <cerrno>

#include <sys/socket.h>

namespace {

// The socket's notices and the control's own posted work; they never leave it.
constexpr unsigned kSocketMessage = platform::WM_USER + 0x7E21;
constexpr unsigned kDeliverMessage = platform::WM_USER + 0x7E22;
constexpr unsigned kStateMessage = platform::WM_USER + 0x7E23;

}  // namespace

CZelkMonitor::CZelkMonitor(QObject* parent) : QObject(parent) {
    m_loginTimer.setSingleShot(true);
    // One timer covers connecting and logging in together, so a device that accepts the connection
    // but stays silent also ends as lost.
    QObject::connect(&m_loginTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::Connecting || m_state == State::LoggingIn) {
            Fail(kStateLost, 0);
        }
    });
    QObject::connect(&m_pingTimer, &QTimer::timeout, this, [this] { OnPingTick(); });
}

CZelkMonitor::~CZelkMonitor() {
    m_events = nullptr;
    Shut();
}

void CZelkMonitor::Connect(const QString& address, short port, const QString& loginId,
                           const QString& password) {
    // Shut comes first: it also wipes the old password and makes notices still waiting from the
    // previous connection stale.
    Shut();
    m_account = loginId.toStdString();
    m_password = password.toStdString();
    std::uint32_t ip = 0;
    const QByteArray text = address.toLatin1();
    // The account must fit the login's one-byte count.
    if (!platform::ParseIpv4(text.constData(), &ip) || m_account.empty() ||
        m_account.size() > 255 || !m_socket.Open(platform::kStreamSocket)) {
        ForgetPassword();
        // Failures are posted, not raised from inside Connect, so the host hears of them after
        // this call has returned.
        PostState(kStateLost, 0);
        return;
    }
    m_socket.Select(
        this, kSocketMessage,
        platform::FD_CONNECT | platform::FD_READ | platform::FD_WRITE | platform::FD_CLOSE);
    if (m_socket.Connect(platform::Ipv4Endpoint{ip, static_cast<std::uint16_t>(port)}) != 0) {
        Shut();
        PostState(kStateLost, 0);
        return;
    }
    m_state = State::Connecting;
    m_loginTimer.start(m_timings.loginTimeoutMs);
}

void CZelkMonitor::Disconnect() {
    if (m_state == State::LoggedIn) {
        std::vector<std::uint8_t> bye;
        if (zelk::GateCodec::Encode(zelk::GateBye{}, NextId(), &bye)) {
            m_out.insert(m_out.end(), bye.begin(), bye.end());
            Flush();
        }
        // What the device sent meanwhile is read away, so the close is an
        // orderly end that does not discard the goodbye.
        std::uint8_t sink[16384];
        // Bounded at 64 reads of 16 KB, 1 MB in all, so a device that keeps sending cannot hold
        // the caller here.
        for (int i = 0; i < 64 && m_socket.IsOpen(); ++i) {
            if (m_socket.Receive(sink, sizeof sink) <= 0) {
                break;
            }
        }
    }
    // This raises the generation again, so even a loss that Flush has just posted is dropped and
    // the host gets no event.
    Shut();
}

void CZelkMonitor::StartChannel(short channel, short kind, short rate) {
    // A bad argument leaves the earlier request untouched.
    if (channel < 1 || channel > 16 || rate < 1 || rate > 30 || kind < 0) {
        return;
    }
    m_start = zelk::GateStart{static_cast<std::uint16_t>(channel), static_cast<std::uint16_t>(kind),
                              static_cast<std::uint16_t>(rate)};
    // The next login names this channel.
    m_loginChannel = static_cast<std::uint8_t>(channel);
    // Remembered for OnLoginOk, which sends the request if the login is not through yet.
    m_startWanted = true;
    if (m_state == State::LoggedIn) {
        SendStart();
    }
}

void CZelkMonitor::SetProperty(int dispatchId, short value) {
    if (dispatchId == kPropertyDelivery) {
        m_nDelivery = value;
    } else if (dispatchId == kPropertyHeadless) {
        m_nHeadless = value;
    }
}

short CZelkMonitor::Property(int dispatchId) const {
    if (dispatchId == kPropertyDelivery) {
        return m_nDelivery;
    }
    return dispatchId == kPropertyHeadless ? m_nHeadless : 0;
}

long CZelkMonitor::SetFrameQueueDepth(long depth) {
    constexpr long kInvalidArgument = static_cast<long>(0x80070057L);
    if (depth < 1 || depth > kMaxQueueDepth) {
        return kInvalidArgument;
    }
    m_nQueueDepth = depth;
    // A smaller depth takes effect at once: with 100 frames waiting and a new depth of 10, the
    // oldest 90 go.
    while (static_cast<long>(m_frames.size()) > m_nQueueDepth) {
        m_frames.pop_front();
    }
    return 0;
}

bool CZelkMonitor::event(QEvent* e) {
    auto* notice = platform::AsNotice(e);
    if (notice == nullptr) {
        return QObject::event(e);
    }
    switch (notice->Message()) {
        case kSocketMessage:
            // A notice of a socket closed since it was posted is stale.
            if (m_socket.Id() != platform::kNoSocket && notice->WParam() == m_socket.Id()) {
                OnSocket(platform::SelectEvent(notice->LParam()),
                         platform::SelectError(notice->LParam()));
            }
            return true;
        case kDeliverMessage:
            // Cleared even when the notice is stale; otherwise OnFrame would never post a delivery
            // again.
            m_deliverPosted = false;
            if (notice->WParam() == m_generation) {
                DeliverFrames();
            }
            return true;
        case kStateMessage:
            if (notice->WParam() == m_generation && m_events != nullptr) {
                // Undoes PostState's packing, state in the low byte and detail above it: 0x502 is
                // state 2 with detail 5.
                const long state = static_cast<long>(notice->LParam() & 0xFF);
                m_events->OnState(state, static_cast<long>(notice->LParam() >> 8));
            }
            return true;
        default:
            return QObject::event(e);
    }
}

void CZelkMonitor::OnSocket(unsigned event, int error) {
    switch (event) {
        case platform::FD_CONNECT:
            if (m_state != State::Connecting) {
                break;
            }
            if (error != 0) {
                Fail(kStateLost, 0);
                break;
            }
            m_state = State::LoggingIn;
            break;
        case platform::FD_READ:
            Receive();
            break;
        case platform::FD_WRITE:
            Flush();
            break;
        case platform::FD_CLOSE:
            if (m_state != State::Idle) {
                Fail(kStateLost, 0);
            }
            break;
        default:
            break;
    }
}

void CZelkMonitor::Receive() {
    if (!m_socket.IsOpen()) {
        return;
    }
    // Dispatch can end the connection, which resets the reader; the loop below must then stop
    // rather than go on with the emptied reader.
    const unsigned generation = m_generation;
    std::uint8_t buffer[65536];
    // A bounded number of reads per notice; the socket reports again while
    // bytes remain.
    for (int round = 0; round < 16; ++round) {
        const ssize_t n = m_socket.Receive(buffer, sizeof buffer);
        // Zero bytes is the device's orderly end of the stream, which the host sees as a loss too.
        if (n == 0) {
            Fail(kStateLost, 0);
            return;
        }
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                Fail(kStateLost, 0);
            }
            return;
        }
        m_reader.Append(buffer, static_cast<std::size_t>(n));
        // One read may hold several messages or only part of one; a partial one stays in the
        // reader until more bytes arrive.
        for (;;) {
            zelk::GateHeader header;
            const std::uint8_t* payload = nullptr;
            const auto status = m_reader.Next(&header, &payload);
            if (status == zelk::GateReader::Status::NeedMore) {
                break;
            }
            if (status == zelk::GateReader::Status::Error) {
                Fail(kStateLost, 0);
                return;
            }
            Dispatch(header, payload);
            if (generation != m_generation) {
                return;
            }
        }
        if (static_cast<std::size_t>(n) < sizeof buffer) {
            return;
        }
    }
}

void CZelkMonitor::Dispatch(const zelk::GateHeader& header, const std::uint8_t* payload) {
    zelk::GateMessage message;
    const auto status = zelk::GateCodec::Decode(header.type, payload, header.length, &message);
    // Unknown types, and types only a client sends, are skipped.
    if (status == zelk::GateDecodeStatus::Unknown || !zelk::GateCodec::SentByDevice(header.type)) {
        return;
    }
    if (status == zelk::GateDecodeStatus::Malformed) {
        Fail(kStateLost, 0);
        return;
    }
    if (const auto* hello = std::get_if<zelk::GateHello>(&message)) {
        OnHello(*hello);
    } else if (const auto* ok = std::get_if<zelk::GateLoginOk>(&message)) {
        OnLoginOk(*ok);
    } else if (const auto* fail = std::get_if<zelk::GateLoginFail>(&message)) {
        // A refusal before any login was sent breaks the protocol's order, so it counts as a loss
        // and not as a refused account.
        if (m_state != State::LoggingIn || m_loginId == 0) {
            Fail(kStateLost, 0);
            return;
        }
        Fail(kStateRefused, fail->code == 0 ? zelk::kGateFailAccount : fail->code);
    } else if (std::holds_alternative<zelk::GatePong>(message)) {
        // Any pong clears the whole count; it is not matched to a particular ping.
        m_unanswered = 0;
    } else if (const auto* frame = std::get_if<zelk::GateFrame>(&message)) {
        if (m_state != State::LoggedIn) {
            Fail(kStateLost, 0);
            return;
        }
        OnFrame(*frame);
    }
}

void CZelkMonitor::OnHello(const zelk::GateHello& hello) {
    // HELLO comes once, first. It may be read before the connect's own
    // notice is handled; the device speaking shows the connection is up.
    if ((m_state != State::Connecting && m_state != State::LoggingIn) || m_helloSeen) {
        Fail(kStateLost, 0);
        return;
    }
    m_state = State::LoggingIn;
    m_helloSeen = true;
    m_deviceNonce = hello.nonce;
    // A fresh nonce for each login enters both proofs, so a device's answer from an earlier login
    // does not fit this one.
    if (!zelk::GateRandomNonce(&m_clientNonce)) {
        Fail(kStateLost, 0);
        return;
    }
    zelk::GateLogin login;
    login.channel = m_loginChannel;
    login.clientNonce = m_clientNonce;
    login.account = m_account;
    login.proof =
        zelk::GateClientProof(m_password, login.channel, m_deviceNonce, m_clientNonce, m_account);
    // A non-zero id also records that the login went out; NextId never returns 0, and Shut sets
    // the field back to 0.
    m_loginId = NextId();
    std::vector<std::uint8_t> frame;
    if (!zelk::GateCodec::Encode(login, m_loginId, &frame)) {
        Fail(kStateLost, 0);
        return;
    }
    m_out.insert(m_out.end(), frame.begin(), frame.end());
    Flush();
}

void CZelkMonitor::OnLoginOk(const zelk::GateLoginOk& ok) {
    if (m_state != State::LoggingIn || !m_helloSeen || m_loginId == 0) {
        Fail(kStateLost, 0);
        return;
    }
    // A device that cannot prove it knows the password is not the one the
    // host meant; nothing it sends is taken.
    const zelk::GateProof expected =
        zelk::GateDeviceProof(m_password, m_loginChannel, m_clientNonce, m_deviceNonce);
    if (!zelk::GateSameProof(expected, ok.deviceProof)) {
        Fail(kStateRefused, zelk::kGateFailAccount);
        return;
    }
    // Wiped only now, because the check of the device's proof above still needed it.
    ForgetPassword();
    m_loginTimer.stop();
    m_state = State::LoggedIn;
    m_unanswered = 0;
    m_pingTimer.start(m_timings.pingMs);
    // SendStart may flush, and a flush with too much pending shuts the connection; the host must
    // not then be told it is logged in.
    const unsigned generation = m_generation;
    if (m_startWanted) {
        SendStart();
    }
    if (generation == m_generation && m_events != nullptr) {
        m_events->OnState(kStateLoggedIn, 0);
    }
}

void CZelkMonitor::OnFrame(const zelk::GateFrame& frame) {
    // Frames come only for the channel asked for.
    if (!m_started || frame.channel != m_start.channel) {
        return;
    }
    QueuedFrame queued;
    queued.channel = frame.channel;
    queued.value = frame.value;
    queued.draw = frame.draw;
    queued.sequence = frame.sequence;
    if (frame.size > 0) {
        // The frame carries only a pointer, so the bytes are copied to last until the later
        // delivery.
        queued.data.assign(frame.data, frame.data + frame.size);
    }
    m_frames.push_back(std::move(queued));
    while (static_cast<long>(m_frames.size()) > m_nQueueDepth) {
        m_frames.pop_front();
    }
    // One notice serves however many frames arrive before it is handled, as DeliverFrames empties
    // the queue.
    if (!m_deliverPosted) {
        m_deliverPosted = true;
        platform::PostNotice(this, kDeliverMessage, m_generation, 0);
    }
}

void CZelkMonitor::DeliverFrames() {
    const unsigned generation = m_generation;
    // The host's handler may disconnect or even delete this control, so both are checked after
    // each call. The pointer is tested first, since m_generation must not be read from a destroyed
    // object.
    QPointer<CZelkMonitor> self(this);
    while (!m_frames.empty()) {
        // Moved out of the queue before the host is called: a handler that disconnects clears
        // m_frames, but the bytes it is reading stay alive.
        QueuedFrame frame = std::move(m_frames.front());
        m_frames.pop_front();
        if (m_events == nullptr) {
            continue;
        }
        // The info and the bytes are gone after this round, so a host copies what it wants to
        // keep.
        CFrameInfo info;
        info.m_nLength = static_cast<std::uint32_t>(frame.data.size());
        info.m_nValue = frame.value;
        info.m_byDraw = frame.draw;
        info.m_nChannel = frame.channel;
        info.m_nSequence = frame.sequence;
        // A frame without bytes still has an address to read from.
        static const std::uint8_t kNone = 0;
        m_events->OnFrame(&info, frame.data.empty() ? &kNone : frame.data.data());
        if (self.isNull() || generation != m_generation) {
            return;
        }
    }
}

void CZelkMonitor::SendStart() {
    Queue(m_start);
    m_started = true;
}

void CZelkMonitor::OnPingTick() {
    if (m_state != State::LoggedIn) {
        return;
    }
    // With the default 2000 ms, pings go out 2, 4 and 6 seconds after the login; if none is
    // answered, the tick at 8 seconds finds 3 and gives up.
    if (m_unanswered >= kMaxUnanswered) {
        Fail(kStateLost, 0);
        return;
    }
    ++m_unanswered;
    Queue(zelk::GatePing{});
}

void CZelkMonitor::Queue(const zelk::GateMessage& message) {
    std::vector<std::uint8_t> frame;
    if (!zelk::GateCodec::Encode(message, NextId(), &frame)) {
        return;
    }
    m_out.insert(m_out.end(), frame.begin(), frame.end());
    Flush();
}

void CZelkMonitor::Flush() {
    // A send may take only part of the bytes. The rest stays at the front in order, and the next
    // FD_WRITE notice or queued message continues from there.
    while (!m_out.empty() && m_socket.IsOpen()) {
        const ssize_t n = m_socket.Send(m_out.data(), m_out.size());
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                break;
            }
            // Acted on from the event loop, so the caller's own steps finish.
            const unsigned generation = m_generation;
            m_out.clear();
            QMetaObject::invokeMethod(
                this,
                [this, generation] {
                    // The failure belongs to the connection that was sending; one opened since
                    // then must not be ended by it.
                    if (generation == m_generation) {
                        Fail(kStateLost, 0);
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        m_out.erase(m_out.begin(), m_out.begin() + n);
    }
    if (m_out.size() > kMaxPending) {
        Fail(kStateLost, 0);
    }
}

// Ends the connection and tells the host, after the control has settled.
void CZelkMonitor::Fail(long state, long detail) {
    // Shut must come before PostState: a notice posted first would carry the old generation and be
    // dropped as stale.
    Shut();
    PostState(state, detail);
}

// Safe to call when nothing is open, and used for every ending. The account, the properties, the
// queue depth and the login channel outlive it.
void CZelkMonitor::Shut() {
    ++m_generation;
    m_loginTimer.stop();
    m_pingTimer.stop();
    m_socket.Close();
    m_reader.Reset();
    m_out.clear();
    m_frames.clear();
    m_state = State::Idle;
    m_helloSeen = false;
    m_loginId = 0;
    // A new connection starts with nothing asked; its login still names the
    // channel asked for last.
    m_startWanted = false;
    m_started = false;
    m_unanswered = 0;
    ForgetPassword();
}

void CZelkMonitor::ForgetPassword() {
    if (!m_password.empty()) {
        // A plain overwrite just before the clear could be optimised away; OPENSSL_cleanse is not.
        OPENSSL_cleanse(m_password.data(), m_password.size());
    }
    m_password.clear();
}

void CZelkMonitor::PostState(long state, long detail) {
    platform::PostNotice(this, kStateMessage, m_generation,
                         static_cast<platform::LPARAM>((detail << 8) | (state & 0xFF)));
}

std::uint16_t CZelkMonitor::NextId() {
    const std::uint16_t id = m_nextId;
    // Ids run from 1 to 65535 and wrap to 1, leaving 0 free to mean that no login was sent.
    m_nextId = m_nextId == 0xFFFF ? 1 : static_cast<std::uint16_t>(m_nextId + 1);
    return id;
}
