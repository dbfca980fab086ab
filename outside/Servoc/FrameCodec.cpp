/*
 * Converts between frame headers and their 12 little-endian bytes, and builds whole frames by
 * placing a payload behind such a header. Both directions use the same fixed offsets, so a change
 * to one must be made in the other.
 */
#include "outside/Servoc/FrameCodec.h"

#include "outside/Servoc/ServocMessages.h"

namespace servoc {

namespace {

constexpr std::uint8_t kMagic0 = 0x53;  // 'S'
constexpr std::uint8_t kMagic1 = 0x56;  // 'V'

std::uint16_t U16(const std::uint8_t* p) {
    // Low byte first: 0x34 0x12 gives 0x1234.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p) {
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

void FrameCodec::EncodeHeader(const FrameHeader& header, std::uint8_t* out) {
    out[0] = kMagic0;
    out[1] = kMagic1;
    out[2] = kProtocolVersion;
    out[3] = 0;
    out[4] = static_cast<std::uint8_t>(header.type);
    out[5] = static_cast<std::uint8_t>(header.type >> 8);
    out[6] = static_cast<std::uint8_t>(header.requestId);
    out[7] = static_cast<std::uint8_t>(header.requestId >> 8);
    for (int i = 0; i < 4; ++i) {
        // A length of 300 is written as 2C 01 00 00.
        out[8 + i] = static_cast<std::uint8_t>(header.length >> (8 * i));
    }
}

HeaderStatus FrameCodec::DecodeHeader(const std::uint8_t* data, std::size_t size,
                                      FrameHeader* out) {
    // The fields of out are written only after every check has passed. A length of 65536 is still
    // accepted, 65537 is TooLong.
    if (size < kHeaderSize) {
        return HeaderStatus::Short;
    }
    if (data[0] != kMagic0 || data[1] != kMagic1) {
        return HeaderStatus::BadMagic;
    }
    if (data[2] != kProtocolVersion) {
        return HeaderStatus::BadVersion;
    }
    if (data[3] != 0) {
        return HeaderStatus::BadFlags;
    }
    std::uint32_t length = U32(data + 8);
    if (length > kMaxPayload) {
        return HeaderStatus::TooLong;
    }
    out->type = U16(data + 4);
    out->requestId = U16(data + 6);
    out->length = length;
    return HeaderStatus::Ok;
}

bool FrameCodec::EncodeFrame(std::uint16_t type, std::uint16_t requestId,
                             const std::uint8_t* payload, std::size_t size,
                             std::vector<std::uint8_t>* out) {
    // Checked before the size is narrowed to 32 bits for the header.
    if (size > kMaxPayload) {
        return false;
    }
    std::uint8_t header[kHeaderSize];
    EncodeHeader({type, requestId, static_cast<std::uint32_t>(size)}, header);
    out->insert(out->end(), header, header + kHeaderSize);
    // An empty payload may come with a null pointer, so it is not touched.
    if (size > 0) {
        out->insert(out->end(), payload, payload + size);
    }
    return true;
}

}  // namespace servoc
