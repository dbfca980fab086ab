/*
 * Turns gateway messages into bytes and back, with every integer least significant byte first. On
 * the way out, Encode has the payload built from whichever alternative the variant holds, then
 * puts a header with its type and size in front. On the way in there are two steps: DecodeHeader
 * checks the fixed header and yields type and length, and Decode then reads that many payload
 * bytes by type. No state is kept between calls, and both decoders write their result only when
 * they return Ok.
 */
#include "outside/ZelkControls/GateCodec.h"

#include <type_traits>

namespace zelk {

namespace {

constexpr std::uint8_t kMagic0 = 0x47;  // 'G'
constexpr std::uint8_t kMagic1 = 0x57;  // 'W'
// A picture frame's fields before its bytes: channel 2, value 2, draw 1, a zero byte 1, sequence
// 4.
constexpr std::size_t kFrameFixed = 10;
// Channel, client nonce and proof come to 49 bytes, so the account's length byte is at offset 49
// and its text starts at 50.
constexpr std::size_t kLoginFixed = 1 + 16 + 32;

// The low byte comes first: 0x34 0x12 reads as 0x1234.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a last byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Put16(std::vector<std::uint8_t>* out, std::uint16_t v) {
    out->push_back(static_cast<std::uint8_t>(v));
    out->push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

template <class A>
void PutArray(std::vector<std::uint8_t>* out, const A& a) {
    out->insert(out->end(), a.begin(), a.end());
}

template <class A>
void GetArray(const std::uint8_t* p, A* a) {
    for (std::size_t i = 0; i < a->size(); ++i) {
        (*a)[i] = p[i];
    }
}

// The payload of one message; false when a field cannot be carried.
bool Payload(const GateMessage& message, std::vector<std::uint8_t>* out) {
    // The lambda is compiled once per alternative and if constexpr keeps just the matching branch.
    // Ping, pong and bye match none, so they succeed with an empty payload.
    return std::visit(
        [out](const auto& m) -> bool {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, GateHello>) {
                PutArray(out, m.nonce);
            } else if constexpr (std::is_same_v<T, GateLogin>) {
                // The length travels in one byte, so 255 is the most it can tell; an empty account
                // is refused here because Decode rejects a count of 0.
                if (m.account.empty() || m.account.size() > 255) {
                    return false;
                }
                out->push_back(m.channel);
                PutArray(out, m.clientNonce);
                PutArray(out, m.proof);
                out->push_back(static_cast<std::uint8_t>(m.account.size()));
                out->insert(out->end(), m.account.begin(), m.account.end());
            } else if constexpr (std::is_same_v<T, GateLoginOk>) {
                PutArray(out, m.deviceProof);
            } else if constexpr (std::is_same_v<T, GateLoginFail>) {
                Put16(out, m.code);
            } else if constexpr (std::is_same_v<T, GateStart>) {
                Put16(out, m.channel);
                Put16(out, m.kind);
                Put16(out, m.rate);
            } else if constexpr (std::is_same_v<T, GateFrame>) {
                // The fixed fields count towards the limit, which leaves 524288 - 10 = 524278
                // bytes for the picture. A null pointer is accepted only with size 0.
                if (m.size > kGateMaxPayload - kFrameFixed || (m.size > 0 && m.data == nullptr)) {
                    return false;
                }
                Put16(out, m.channel);
                Put16(out, m.value);
                out->push_back(m.draw);
                // Decode refuses a frame whose byte at offset 5 is not zero.
                out->push_back(0);
                Put32(out, m.sequence);
                if (m.size > 0) {
                    out->insert(out->end(), m.data, m.data + m.size);
                }
            }
            return true;
        },
        message);
}

// The type comes from the alternative itself, so the header cannot disagree with the payload
// written by Payload.
std::uint16_t TypeOf(const GateMessage& message) {
    return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kType; }, message);
}

}  // namespace

// The caller provides room for kGateHeaderSize bytes at out; nothing is checked here.
void GateCodec::EncodeHeader(const GateHeader& header, std::uint8_t* out) {
    out[0] = kMagic0;
    out[1] = kMagic1;
    out[2] = kGateVersion;
    out[3] = 0;
    out[4] = static_cast<std::uint8_t>(header.type);
    out[5] = static_cast<std::uint8_t>(header.type >> 8);
    out[6] = static_cast<std::uint8_t>(header.requestId);
    out[7] = static_cast<std::uint8_t>(header.requestId >> 8);
    for (int i = 0; i < 4; ++i) {
        out[8 + i] = static_cast<std::uint8_t>(header.length >> (8 * i));
    }
}

GateHeaderStatus GateCodec::DecodeHeader(const std::uint8_t* data, std::size_t size,
                                         GateHeader* out) {
    // This has to come first: the checks below read up to offset 11.
    if (size < kGateHeaderSize) {
        return GateHeaderStatus::Short;
    }
    if (data[0] != kMagic0 || data[1] != kMagic1) {
        return GateHeaderStatus::BadMagic;
    }
    if (data[2] != kGateVersion) {
        return GateHeaderStatus::BadVersion;
    }
    if (data[3] != 0) {
        return GateHeaderStatus::BadFlags;
    }
    // The length is tested before out is filled, so a caller never sees one above kGateMaxPayload
    // and can add the header size to it without overflow.
    const std::uint32_t length = U32(data + 8);
    if (length > kGateMaxPayload) {
        return GateHeaderStatus::TooLong;
    }
    out->type = U16(data + 4);
    out->requestId = U16(data + 6);
    out->length = length;
    return GateHeaderStatus::Ok;
}

bool GateCodec::Encode(const GateMessage& message, std::uint16_t requestId,
                       std::vector<std::uint8_t>* out) {
    // Built apart from out, because the length must be known before the header is written and a
    // refusal must leave out as it was.
    std::vector<std::uint8_t> payload;
    if (!Payload(message, &payload) || payload.size() > kGateMaxPayload) {
        return false;
    }
    std::uint8_t header[kGateHeaderSize];
    EncodeHeader({TypeOf(message), requestId, static_cast<std::uint32_t>(payload.size())}, header);
    // Appending rather than replacing lets several frames be gathered in one buffer.
    out->insert(out->end(), header, header + kGateHeaderSize);
    out->insert(out->end(), payload.begin(), payload.end());
    return true;
}

GateDecodeStatus GateCodec::Decode(std::uint16_t type, const std::uint8_t* p, std::size_t size,
                                   GateMessage* out) {
    constexpr auto kBad = GateDecodeStatus::Malformed;
    switch (type) {
        case GateHello::kType: {
            if (size != 16) {
                return kBad;
            }
            GateHello m;
            GetArray(p, &m.nonce);
            *out = m;
            return GateDecodeStatus::Ok;
        }
        case GateLogin::kType: {
            // At least 50 bytes are needed before the length byte at offset 49 may be read.
            if (size < kLoginFixed + 1) {
                return kBad;
            }
            const std::size_t count = p[kLoginFixed];
            // The account must end exactly where the payload does: one of 5 bytes needs a size of
            // 49 + 1 + 5 = 55, and 54 or 56 is malformed.
            if (p[0] < 1 || p[0] > 16 || count == 0 || kLoginFixed + 1 + count != size) {
                return kBad;
            }
            GateLogin m;
            m.channel = p[0];
            GetArray(p + 1, &m.clientNonce);
            GetArray(p + 17, &m.proof);
            m.account.assign(reinterpret_cast<const char*>(p + kLoginFixed + 1), count);
            *out = std::move(m);
            return GateDecodeStatus::Ok;
        }
        case GateLoginOk::kType: {
            if (size != 32) {
                return kBad;
            }
            GateLoginOk m;
            GetArray(p, &m.deviceProof);
            *out = m;
            return GateDecodeStatus::Ok;
        }
        case GateLoginFail::kType:
            if (size != 2) {
                return kBad;
            }
            *out = GateLoginFail{U16(p)};
            return GateDecodeStatus::Ok;
        case GateStart::kType: {
            if (size != 6) {
                return kBad;
            }
            GateStart m{U16(p), U16(p + 2), U16(p + 4)};
            // Channels run from 1 to 16 and the rate from 1 to 30; kind is passed on unchecked, so
            // the receiver has to judge it.
            if (m.channel < 1 || m.channel > 16 || m.rate < 1 || m.rate > 30) {
                return kBad;
            }
            *out = m;
            return GateDecodeStatus::Ok;
        }
        case GateFrame::kType: {
            if (size < kFrameFixed) {
                return kBad;
            }
            GateFrame m;
            m.channel = U16(p);
            m.value = U16(p + 2);
            m.draw = p[4];
            m.sequence = U32(p + 6);
            if (m.channel < 1 || m.channel > 16 || m.draw > 1 || p[5] != 0) {
                return kBad;
            }
            // What follows the fixed fields is the picture: a payload of 10 bytes gives size 0 and
            // a null pointer, one of 1010 gives 1000 bytes at offset 10. They are not copied, so
            // the message must not outlive the payload.
            m.size = size - kFrameFixed;
            m.data = m.size > 0 ? p + kFrameFixed : nullptr;
            *out = m;
            return GateDecodeStatus::Ok;
        }
        case GatePing::kType:
        case GatePong::kType:
        case GateBye::kType:
            // These three carry nothing, so a single stray byte makes them malformed.
            if (size != 0) {
                return kBad;
            }
            if (type == GatePing::kType) {
                *out = GatePing{};
            } else if (type == GatePong::kType) {
                *out = GatePong{};
            } else {
                *out = GateBye{};
            }
            return GateDecodeStatus::Ok;
        default:
            // Kept apart from Malformed so that a caller can tell a type it does not know from a
            // known one with bad content.
            return GateDecodeStatus::Unknown;
    }
}

bool GateCodec::SentByDevice(std::uint16_t type) {
    return type == GateHello::kType || type == GateLoginOk::kType || type == GateLoginFail::kType ||
           type == GateFrame::kType || type == GatePong::kType;
}

}  // namespace zelk
