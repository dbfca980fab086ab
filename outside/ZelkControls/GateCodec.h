// The byte layouts of the gateway protocol: the 12-byte header ("GW",
// version, flags, type, request id, payload length) and each message's
// payload, written and read field by field.
#pragma once

#include "outside/ZelkControls/GateMessages.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk {

struct GateHeader {
    std::uint16_t type = 0;
    std::uint16_t requestId = 0;
    std::uint32_t length = 0;
};

enum class GateHeaderStatus { Ok, Short, BadMagic, BadVersion, BadFlags, TooLong };
enum class GateDecodeStatus { Ok, Unknown, Malformed };

class GateCodec {
public:
    static void EncodeHeader(const GateHeader& header, std::uint8_t* out);
    // Short when fewer than 12 bytes are given; any other status but Ok
    // means the stream cannot go on.
    static GateHeaderStatus DecodeHeader(const std::uint8_t* data, std::size_t size,
                                         GateHeader* out);

    // Appends the whole frame (header and payload) to out. False, out
    // unchanged, when a field cannot be carried (an account of 0 or more
    // than 255 bytes, a payload over the limit).
    static bool Encode(const GateMessage& message, std::uint16_t requestId,
                       std::vector<std::uint8_t>* out);

    // Reads a payload of the given type. A frame's picture points into
    // payload.
    static GateDecodeStatus Decode(std::uint16_t type, const std::uint8_t* payload,
                                   std::size_t size, GateMessage* out);

    // Types the device sends (the rest the client sends).
    static bool SentByDevice(std::uint16_t type);
};

}  // namespace zelk
