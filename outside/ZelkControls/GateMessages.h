// The messages of the gateway protocol as values (docs/gateway-protocol.md).
// GateCodec turns them into bytes and back; nothing here knows the layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace zelk {

constexpr std::uint8_t kGateVersion = 1;
constexpr std::size_t kGateHeaderSize = 12;
constexpr std::uint32_t kGateMaxPayload = 524288;

using GateNonce = std::array<std::uint8_t, 16>;
using GateProof = std::array<std::uint8_t, 32>;

struct GateHello {
    static constexpr std::uint16_t kType = 0x0001;
    GateNonce nonce{};
};
struct GateLogin {
    static constexpr std::uint16_t kType = 0x0002;
    std::uint8_t channel = 1;
    GateNonce clientNonce{};
    GateProof proof{};
    std::string account;  // UTF-8, 1-255 bytes
};
struct GateLoginOk {
    static constexpr std::uint16_t kType = 0x0003;
    GateProof deviceProof{};
};
struct GateLoginFail {
    static constexpr std::uint16_t kType = 0x0004;
    std::uint16_t code = 1;
};
struct GateStart {
    static constexpr std::uint16_t kType = 0x0005;
    std::uint16_t channel = 1;
    std::uint16_t kind = 2;
    std::uint16_t rate = 10;
};
// The picture bytes are not copied: they point into the frame that was
// decoded and are valid as long as it is.
struct GateFrame {
    static constexpr std::uint16_t kType = 0x0006;
    std::uint16_t channel = 1;
    std::uint16_t value = 0;
    std::uint8_t draw = 1;
    std::uint32_t sequence = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};
struct GatePing {
    static constexpr std::uint16_t kType = 0x0007;
};
struct GatePong {
    static constexpr std::uint16_t kType = 0x0008;
};
struct GateBye {
    static constexpr std::uint16_t kType = 0x0009;
};

using GateMessage = std::variant<GateHello, GateLogin, GateLoginOk, GateLoginFail, GateStart,
                                 GateFrame, GatePing, GatePong, GateBye>;

// Login failure codes.
constexpr std::uint16_t kGateFailAccount = 1;
constexpr std::uint16_t kGateFailChannel = 2;

// The one picture kind START asks for: compressed pictures.
constexpr std::uint16_t kGateKindCompressed = 2;

}  // namespace zelk
