// The message layer: each message's payload, written and read field by field
// with every length checked (docs/servoc-protocol.md gives the layouts).
#pragma once

#include "outside/Servoc/ServocMessages.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace servoc {

enum class DecodeStatus {
    Ok,
    Unknown,    // a type version 1 does not define: skip it
    Malformed,  // a known type whose payload breaks its layout
};

class MessageCodec {
public:
    // The payload of a message; false (out unchanged) when a value cannot be
    // carried (a text over 255 bytes, a value outside its range), so nothing
    // malformed is ever sent.
    static bool Encode(const Message& message, std::vector<std::uint8_t>* out);

    // Header and payload; false as for Encode.
    static bool EncodeFrame(const Message& message, std::uint16_t requestId,
                            std::vector<std::uint8_t>* out);

    // Reads the payload of a frame of the given type. Texts come back valid
    // and without control characters.
    static DecodeStatus Decode(std::uint16_t type, const std::uint8_t* data, std::size_t size,
                               Message* out);
};

// Whether a time is a valid device time (years 2000-2099, a real date).
bool IsValidTime(const Time& t);

}  // namespace servoc
