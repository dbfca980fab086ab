/*
 * Cuts a client's byte stream into requests and builds the messages a gateway sends. Feed appends
 * to m_in, Next takes one complete frame at m_at and Parse judges its payload, so a caller repeats
 * Next after each Feed until it stops returning Request. A bad header sets m_reason and ends the
 * stream for good, while a bad payload only marks that one request as Malformed. Outgoing messages
 * share the header written by Message, with numbers low byte first.
 */
#include "tools/devsim/GatewayCodec.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace devsim {

namespace gw {

namespace {

unsigned Le16(const std::uint8_t* p) {
    return p[0] | (static_cast<unsigned>(p[1]) << 8);
}

std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Add16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Add32(Bytes& b, std::uint32_t v) {
    Add16(b, v & 0xFFFF);
    Add16(b, v >> 16);
}

// The header is magic, version 1, flags 0, then type, id and payload length, 12 bytes in all. A
// Pong with id 5 is 47 57 01 00 08 00 05 00 00 00 00 00.
Bytes Message(std::uint16_t type, std::uint16_t id, const Bytes& payload) {
    Bytes b = {'G', 'W', 1, 0};
    Add16(b, type);
    Add16(b, id);
    Add32(b, static_cast<std::uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// HMAC-SHA256 yields 32 bytes, exactly the size of Proof. For an empty key the pointer still
// refers to a real byte, with length 0, so the library is not handed a null key.
Proof Mac(const std::string& key, const Bytes& message) {
    Proof out{};
    unsigned length = 0;
    static const unsigned char kNoKey = 0;
    HMAC(EVP_sha256(), key.empty() ? &kNoKey : reinterpret_cast<const unsigned char*>(key.data()),
         static_cast<int>(key.size()), message.data(), message.size(), out.data(), &length);
    return out;
}

}  // namespace

void GatewayCodec::Feed(const std::uint8_t* data, std::size_t size) {
    if (!m_reason.empty()) {
        return;
    }
    // Bytes already used are removed here, once per Feed, so taking several requests from one
    // buffer does not move the rest each time.
    if (m_at > 0) {
        m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(m_at));
        m_at = 0;
    }
    m_in.insert(m_in.end(), data, data + size);
}

GatewayCodec::Status GatewayCodec::Next(Request* out) {
    if (!m_reason.empty()) {
        return Status::BadFrame;
    }
    const std::size_t left = m_in.size() - m_at;
    if (left < kHeaderSize) {
        return Status::NeedMore;
    }
    const std::uint8_t* h = m_in.data() + m_at;
    // The header is judged before its payload has arrived, so a length that is too large is
    // refused without waiting for the data. 524288 still passes, 524289 does not.
    if (h[0] != 'G' || h[1] != 'W') {
        m_reason = "magic";
    } else if (h[2] != 1) {
        m_reason = "version";
    } else if (h[3] != 0) {
        m_reason = "flags";
    } else if (Le32(h + 8) > kMaxPayload) {
        m_reason = "length";
    }
    if (!m_reason.empty()) {
        m_in.clear();
        m_at = 0;
        return Status::BadFrame;
    }
    const std::uint32_t length = Le32(h + 8);
    // Cannot wrap, since left is at least the header size here. Nothing is consumed, so the next
    // call reads the same header again.
    if (left - kHeaderSize < length) {
        return Status::NeedMore;
    }
    *out = Parse(static_cast<std::uint16_t>(Le16(h + 4)), static_cast<std::uint16_t>(Le16(h + 6)),
                 h + kHeaderSize, length);
    // Moves on even if Parse found the payload malformed, because the length in the header still
    // tells where the next frame begins.
    m_at += kHeaderSize + length;
    return Status::Request;
}

// The kind starts as Malformed and changes only when the checks for its type have passed, so an
// early return reports a bad payload. Other fields may be filled in by then and count only if the
// kind is right.
Request GatewayCodec::Parse(std::uint16_t type, std::uint16_t id, const std::uint8_t* p,
                            std::size_t size) {
    Request r;
    r.type = type;
    r.id = id;
    r.kind = Request::Kind::Malformed;
    switch (type) {
        case kLogin: {
            // channel, client nonce, proof, then the account with its count
            if (size < 51) {
                return r;
            }
            const std::size_t count = p[49];
            // The count must use up the payload exactly: a three-letter account needs a size of
            // 53.
            if (count < 1 || size != 50 + count || p[0] < 1 || p[0] > 16) {
                return r;
            }
            r.channel = p[0];
            std::copy(p + 1, p + 17, r.clientNonce.begin());
            std::copy(p + 17, p + 49, r.proof.begin());
            r.account.assign(p + 50, p + 50 + count);
            r.kind = Request::Kind::Login;
            return r;
        }
        case kStart:
            if (size != 6) {
                return r;
            }
            r.channel = static_cast<int>(Le16(p));
            r.pictureKind = static_cast<int>(Le16(p + 2));
            r.rate = static_cast<int>(Le16(p + 4));
            // The picture kind is not checked here and is passed on as received.
            if (r.channel < 1 || r.channel > 16 || r.rate < 1 || r.rate > 30) {
                return r;
            }
            r.kind = Request::Kind::Start;
            return r;
        case kPing:
        case kBye:
            if (size == 0) {
                r.kind = type == kPing ? Request::Kind::Ping : Request::Kind::Bye;
            }
            return r;
        // Types that only the device sends get a kind of their own, apart from unknown ones,
        // whatever their payload.
        case kHello:
        case kLoginOk:
        case kLoginFail:
        case kFrame:
        case kPong:
            r.kind = Request::Kind::DeviceType;
            return r;
        default:
            r.kind = Request::Kind::Unknown;
            return r;
    }
}

Bytes GatewayCodec::Hello(const Nonce& deviceNonce) {
    return Message(kHello, 0, Bytes(deviceNonce.begin(), deviceNonce.end()));
}

Bytes GatewayCodec::LoginOk(std::uint16_t id, const Proof& deviceProof) {
    return Message(kLoginOk, id, Bytes(deviceProof.begin(), deviceProof.end()));
}

Bytes GatewayCodec::LoginFail(std::uint16_t id, std::uint16_t code) {
    Bytes payload;
    Add16(payload, code);
    return Message(kLoginFail, id, payload);
}

Bytes GatewayCodec::Pong(std::uint16_t id) {
    return Message(kPong, id, {});
}

Bytes GatewayCodec::Frame(int channel, std::uint16_t value, bool draw, std::uint32_t sequence,
                          const Bytes& picture) {
    Bytes payload;
    // Ten bytes come before the picture: channel 2, value 2, draw flag 1, a zero byte and sequence
    // 4.
    payload.reserve(10 + picture.size());
    Add16(payload, static_cast<unsigned>(channel));
    Add16(payload, value);
    payload.push_back(draw ? 1 : 0);
    payload.push_back(0);
    Add32(payload, sequence);
    payload.insert(payload.end(), picture.begin(), picture.end());
    return Message(kFrame, 0, payload);
}

// The wrapping is 16 bytes: tag 4, width and height 2 each, kind 1, three zeros and the data
// length 4. The size written is always 360 x 243 and is not taken from data.
Bytes GatewayCodec::Picture(std::uint8_t kind, const Bytes& data) {
    Bytes b = {'Z', 'T', 'V', '1'};
    Add16(b, kPictureWidth);
    Add16(b, kPictureHeight);
    b.push_back(kind);
    b.insert(b.end(), 3, 0);
    Add32(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Both sides must build the same bytes in the same order. The account comes last, behind fields of
// fixed length, so it needs no count: three letters make a message of 5 + 16 + 16 + 3 = 40 bytes.
Proof GatewayCodec::LoginProof(const std::string& password, int channel, const Nonce& deviceNonce,
                               const Nonce& clientNonce, const std::string& account) {
    Bytes m = {'G', 'W', 'Y', '1', static_cast<std::uint8_t>(channel)};
    m.insert(m.end(), deviceNonce.begin(), deviceNonce.end());
    m.insert(m.end(), clientNonce.begin(), clientNonce.end());
    m.insert(m.end(), account.begin(), account.end());
    return Mac(password, m);
}

// A different tag and the swapped nonces keep this apart from the login proof, so a client's own
// proof sent back to it does not match.
Proof GatewayCodec::DeviceProof(const std::string& password, int channel, const Nonce& clientNonce,
                                const Nonce& deviceNonce) {
    Bytes m = {'G', 'W', 'Y', '1', '-', 'D', 'E', 'V', static_cast<std::uint8_t>(channel)};
    m.insert(m.end(), clientNonce.begin(), clientNonce.end());
    m.insert(m.end(), deviceNonce.begin(), deviceNonce.end());
    return Mac(password, m);
}

// Takes the same time wherever the proofs differ, so the delay does not tell how many leading
// bytes were right.
bool GatewayCodec::SameProof(const Proof& a, const Proof& b) {
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace gw

}  // namespace devsim
