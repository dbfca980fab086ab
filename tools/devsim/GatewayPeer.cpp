/*
 * Plays the device side of one client connection without touching a socket: received bytes go in
 * through OnBytes, time through Tick, and replies and pictures collect in m_out for the owner to
 * send. A login checked against this connection's nonce has to succeed before START begins the
 * pictures. A non-empty m_closeReason marks the peer as closing; from then on it ignores input and
 * time, while bytes already queued still wait in m_out. The owner reports the real end through
 * Ended.
 */
#include "tools/devsim/GatewayPeer.h"

#include "tools/devsim/Trace.h"

#include <cstdio>

namespace devsim {

namespace {

// Past this many bytes waiting for the client, due pictures are skipped.
constexpr std::size_t kMaxBacklog = 1 << 20;

// Trace values stay one word: spaces, '=', '%' and control bytes as %XX.
std::string Word(const std::string& text) {
    // "a b=c" becomes "a%20b%3Dc". Because '%' is escaped too, two different texts cannot give the
    // same word.
    std::string out;
    for (const char ch : text) {
        // char may be signed; without the cast a byte such as 0xC3 would be negative, pass the <=
        // 0x20 test and be escaped as a control byte.
        const auto c = static_cast<std::uint8_t>(ch);
        if (c <= 0x20 || c == '=' || c == '%' || c == 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// Looks like a picture, breaks at once when decoded.
gw::Bytes BrokenPicture() {
    // A JPEG start marker, then a quantization table segment whose length of 4 counts its own two
    // bytes. That leaves two bytes for a table that needs far more, so a decoder fails there.
    gw::Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x04};
    for (int i = 0; i < 512; ++i) {
        jpeg.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    }
    return gw::GatewayCodec::Picture(1, jpeg);
}

}  // namespace

GatewayPeer::GatewayPeer(GatewayContext& context, std::uint64_t session, const gw::Nonce& nonce,
                         std::int64_t nowMs)
    : m_context(context), m_session(session), m_nonce(nonce), m_lastHeardMs(nowMs) {
    // The greeting is just queued here; the owner has to send Output() once after construction,
    // since the client needs the nonce to log in.
    m_out = gw::GatewayCodec::Hello(nonce);
}

void GatewayPeer::Line(const std::string& text) {
    m_context.trace.Line("gw " + text + " sess=" + std::to_string(m_session));
}

void GatewayPeer::OnBytes(const std::uint8_t* data, std::size_t size, std::int64_t nowMs) {
    if (Closing()) {
        return;
    }
    // Received bytes count as a sign of life even when they do not complete a request.
    m_lastHeardMs = nowMs;
    m_codec.Feed(data, size);
    gw::Request r;
    // One read may hold several requests or a piece of one, so requests are taken until the codec
    // wants more bytes.
    for (;;) {
        const auto status = m_codec.Next(&r);
        if (status == gw::GatewayCodec::Status::NeedMore) {
            return;
        }
        if (status == gw::GatewayCodec::Status::BadFrame) {
            Line("BAD_FRAME reason=" + m_codec.BadReason());
            Close("bad-frame");
            return;
        }
        switch (r.kind) {
            case gw::Request::Kind::Login:
                OnLogin(r);
                break;
            case gw::Request::Kind::Start:
                OnStart(r);
                break;
            case gw::Request::Kind::Ping:
                if (!m_loggedIn) {
                    Line("PING ignored=before-login");
                    break;
                }
                {
                    const gw::Bytes pong = gw::GatewayCodec::Pong(r.id);
                    m_out.insert(m_out.end(), pong.begin(), pong.end());
                }
                break;
            case gw::Request::Kind::Bye:
                Line("BYE ch=" + std::to_string(m_channel));
                Close("bye");
                return;
            case gw::Request::Kind::Malformed:
                Line("MALFORMED type=" + std::to_string(r.type));
                Close("malformed");
                return;
            case gw::Request::Kind::Unknown:
            case gw::Request::Kind::DeviceType:
                Line("IGNORED type=" + std::to_string(r.type));
                break;
        }
        // A failed or repeated login closes the peer inside the switch; requests that came in the
        // same read are then left unhandled.
        if (Closing()) {
            return;
        }
    }
}

void GatewayPeer::OnLogin(const gw::Request& r) {
    if (m_loggedIn) {
        Line("LOGIN again");
        Close("order");
        return;
    }
    const GatewayAccount* found = nullptr;
    for (const auto& a : m_context.options.accounts) {
        if (a.id == r.account) {
            // The search goes on after a match, so the last of several accounts with the same ID
            // counts.
            found = &a;
        }
    }
    // An unknown account costs the same HMAC as a wrong password.
    const std::string password = found != nullptr ? found->password : std::string();
    const gw::Proof expected =
        gw::GatewayCodec::LoginProof(password, r.channel, m_nonce, r.clientNonce, r.account);
    const std::string head =
        "LOGIN ch=" + std::to_string(r.channel) + " account=" + Word(r.account);
    // The null test is needed beside the proof: an unknown account is computed with an empty
    // password, and a client proving an empty password would otherwise match.
    if (found == nullptr || !gw::GatewayCodec::SameProof(expected, r.proof)) {
        Line(head + " fail=1");
        const gw::Bytes fail = gw::GatewayCodec::LoginFail(r.id, 1);
        m_out.insert(m_out.end(), fail.begin(), fail.end());
        Close("login-fail");
        return;
    }
    Line(head + " ok");
    m_loggedIn = true;
    m_channel = r.channel;
    // The nonces go in the opposite order to the client's proof, so the client can check that the
    // device knows the password too.
    const gw::Bytes ok = gw::GatewayCodec::LoginOk(
        r.id, gw::GatewayCodec::DeviceProof(password, r.channel, r.clientNonce, m_nonce));
    m_out.insert(m_out.end(), ok.begin(), ok.end());
}

void GatewayPeer::OnStart(const gw::Request& r) {
    if (!m_loggedIn) {
        Line("START ignored=before-login");
        return;
    }
    std::string line = "START ch=" + std::to_string(r.channel) +
                       " kind=" + std::to_string(r.pictureKind) + " rate=" + std::to_string(r.rate);
    // Compressed pictures (kind 2) are the only kind a gateway sends.
    if (r.pictureKind != 2 || m_context.pictures.empty()) {
        Line(line + " ignored=kind");
        m_started = false;
        return;
    }
    Line(line);
    m_channel = r.channel;
    m_rate = r.rate;
    if (!m_started) {
        // OnBytes has just set m_lastHeardMs, so the first picture is due at once. A later START
        // changes channel and rate but keeps the running timeline.
        m_nextMs = m_lastHeardMs;
    }
    m_started = true;
}

void GatewayPeer::Tick(std::int64_t nowMs) {
    if (Closing()) {
        return;
    }
    // Sending pictures does not count as activity; a client that just watches must keep sending
    // something, such as PING.
    if (nowMs - m_lastHeardMs >= m_context.options.idleMs) {
        Line(std::string("TIMEOUT idle=") + std::to_string(m_context.options.idleMs));
        Close(m_loggedIn ? "idle" : "no-login");
        return;
    }
    if (!m_started || nowMs < m_nextMs) {
        return;
    }
    const std::int64_t step = 1000 / m_rate;
    // A skipped picture still uses up its time slot but no sequence number, as m_sequence moves in
    // SendPicture.
    if (m_out.size() < kMaxBacklog) {
        SendPicture();
    }
    // Counted from the due time, not from now, so late ticks do not add up: at 30 a second a
    // picture due at 1000 and sent at 1004 is followed by one due at 1033.
    m_nextMs += step;
    // A device more than a picture late starts its timeline again from now.
    if (m_nextMs + step < nowMs) {
        // Prevents a burst after a stall. With a step of 33, due 1000 and now 1100, the next due
        // time of 1033 is too old and becomes 1133.
        m_nextMs = nowMs + step;
    }
}

void GatewayPeer::SendPicture() {
    ++m_sequence;
    const auto& options = m_context.options;
    // m_sequence is already raised, so a value of 3 hits frames 3, 6 and 9. Zero turns the fault
    // off and must be tested before the remainder.
    const bool garbage = options.garbageEvery > 0 && m_sequence % options.garbageEvery == 0;
    const bool draw = !(options.nodrawEvery > 0 && m_sequence % options.nodrawEvery == 0);
    static const gw::Bytes kBroken = BrokenPicture();
    const gw::Bytes& picture =
        garbage ? kBroken : m_context.pictures[m_picture % m_context.pictures.size()];
    // A broken frame takes no picture from the fixture, so the next good frame continues where the
    // last one stopped.
    if (!garbage) {
        ++m_picture;
    }
    const gw::Bytes frame = gw::GatewayCodec::Frame(m_channel, 1, draw, m_sequence, picture);
    m_out.insert(m_out.end(), frame.begin(), frame.end());
}

void GatewayPeer::Close(const std::string& reason) {
    // The first reason stays, since later ones are usually results of it. It must not be empty,
    // because Closing() tests for that.
    if (m_closeReason.empty()) {
        m_closeReason = reason;
    }
    m_started = false;
}

void GatewayPeer::Ended(const std::string& reason) {
    // Writes one CLOSE line per connection. The reason is the owner's and may differ from
    // m_closeReason, for instance when the client left first.
    if (m_ended) {
        return;
    }
    m_ended = true;
    Line("CLOSE reason=" + reason);
}

}  // namespace devsim
