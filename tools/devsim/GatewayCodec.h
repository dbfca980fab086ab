// The device's side of the gateway protocol (docs/gateway-protocol.md):
// reads what a monitor control sends, writes what a gateway sends, with the
// login proofs and the "ZTV1" picture wrapping. Written from the document
// apart from the control's library, so a misreading on one side shows up as
// a failure instead of agreeing with itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

namespace gw {

using Bytes = std::vector<std::uint8_t>;
using Nonce = std::array<std::uint8_t, 16>;
using Proof = std::array<std::uint8_t, 32>;

constexpr std::size_t kHeaderSize = 12;
constexpr std::uint32_t kMaxPayload = 524288;
constexpr std::size_t kPictureHeaderSize = 16;
constexpr int kPictureWidth = 360;
constexpr int kPictureHeight = 243;

enum Type : std::uint16_t {
    kHello = 0x0001,
    kLogin = 0x0002,
    kLoginOk = 0x0003,
    kLoginFail = 0x0004,
    kStart = 0x0005,
    kFrame = 0x0006,
    kPing = 0x0007,
    kPong = 0x0008,
    kBye = 0x0009,
};

// What a client sent, read from one frame.
struct Request {
    enum class Kind { Login, Start, Ping, Bye, Unknown, Malformed, DeviceType };
    Kind kind = Kind::Unknown;
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    // LOGIN
    int channel = 0;
    Nonce clientNonce{};
    Proof proof{};
    std::string account;
    // START (channel above)
    int pictureKind = 0;
    int rate = 0;
};

// Collects a client's bytes and cuts them into requests. The first bad
// header stops it for good.
class GatewayCodec {
public:
    enum class Status { Request, NeedMore, BadFrame };

    void Feed(const std::uint8_t* data, std::size_t size);
    // The next request; BadFrame with a reason ("magic", "version",
    // "flags", "length") when the stream cannot go on.
    Status Next(Request* out);
    const std::string& BadReason() const { return m_reason; }

    // A request's payload by its type.
    static Request Parse(std::uint16_t type, std::uint16_t id, const std::uint8_t* payload,
                         std::size_t size);

    static Bytes Hello(const Nonce& deviceNonce);
    static Bytes LoginOk(std::uint16_t id, const Proof& deviceProof);
    static Bytes LoginFail(std::uint16_t id, std::uint16_t code);
    static Bytes Pong(std::uint16_t id);
    static Bytes Frame(int channel, std::uint16_t value, bool draw, std::uint32_t sequence,
                       const Bytes& picture);

    // A picture in the "ZTV1" wrapping: kind 1 a JPEG, kind 2 raw pixels.
    static Bytes Picture(std::uint8_t kind, const Bytes& data);

    static Proof LoginProof(const std::string& password, int channel, const Nonce& deviceNonce,
                            const Nonce& clientNonce, const std::string& account);
    static Proof DeviceProof(const std::string& password, int channel, const Nonce& clientNonce,
                             const Nonce& deviceNonce);
    static bool SameProof(const Proof& a, const Proof& b);

private:
    Bytes m_in;
    std::size_t m_at = 0;
    std::string m_reason;
};

}  // namespace gw

}  // namespace devsim
