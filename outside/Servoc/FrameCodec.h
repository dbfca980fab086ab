// The frame layer: the 12-byte header of every message ("SV", version,
// flags, type, request id, payload length), encoded and decoded field by
// field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace servoc {

constexpr std::size_t kHeaderSize = 12;
constexpr std::uint32_t kMaxPayload = 65536;

struct FrameHeader {
    std::uint16_t type = 0;
    std::uint16_t requestId = 0;
    std::uint32_t length = 0;
    bool operator==(const FrameHeader&) const = default;
};

enum class HeaderStatus { Ok, Short, BadMagic, BadVersion, BadFlags, TooLong };

class FrameCodec {
public:
    static void EncodeHeader(const FrameHeader& header, std::uint8_t* out);

    // Reads a header from the first kHeaderSize bytes; Short when fewer are
    // given. Every other status means the stream cannot go on.
    static HeaderStatus DecodeHeader(const std::uint8_t* data, std::size_t size, FrameHeader* out);

    // Appends header and payload to out; false (out unchanged) when the
    // payload is longer than kMaxPayload.
    static bool EncodeFrame(std::uint16_t type, std::uint16_t requestId,
                            const std::uint8_t* payload, std::size_t size,
                            std::vector<std::uint8_t>* out);
};

}  // namespace servoc
