/*
 * Converts packet headers, commands and frame headers between structs and wire bytes, and finds
 * the audio block inside a frame. Numbers wider than a byte are moved byte by byte, low byte
 * first, so the layout depends on neither the host's byte order nor struct padding. The command
 * builders fill a header, encode it at the front of the command and set size to the bytes used.
 * The encoders and decoders check no bounds: a packet header takes 12 bytes, a frame header 40.
 */
#include "livewnd/stream/StreamPacket.h"

#include <algorithm>

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'Q', 'D', 'V', 'R'};

void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
    }
}

std::uint16_t GetU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t GetU32(const std::uint8_t* p) {
    // Each byte is widened before its shift; as a promoted int, a top byte of 0x80 or more would
    // reach the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

bool StreamPacketHeader::HasMagic() const {
    return magic == kMagic;
}

void EncodeStreamPacketHeader(const StreamPacketHeader& h, std::uint8_t* out) {
    std::copy(h.magic.begin(), h.magic.end(), out);
    out[4] = h.reserved;
    out[5] = h.channelByte;
    PutU16(out + 6, h.length);
    out[8] = h.flags;
    out[9] = h.type;
    out[10] = h.counter;
    out[11] = h.connection;
}

StreamPacketHeader DecodeStreamPacketHeader(const std::uint8_t* in) {
    StreamPacketHeader h;
    std::copy(in, in + 4, h.magic.begin());
    h.reserved = in[4];
    h.channelByte = in[5];
    h.length = GetU16(in + 6);
    h.flags = in[8];
    h.type = in[9];
    h.counter = in[10];
    h.connection = in[11];
    return h;
}

std::uint8_t StreamChannelByte(int channel) {
    // Only the low four bits of the channel survive: 3 gives 0x13, and 16 gives 0x10, the same as
    // channel 0.
    return static_cast<std::uint8_t>(0x10 | (channel & 0x0F));
}

StreamCommand BuildStreamCommand(int channel, std::uint8_t connection, std::uint8_t command) {
    StreamPacketHeader h;
    h.magic = kMagic;
    h.channelByte = StreamChannelByte(channel);
    h.length = kStreamHeaderSize;
    h.flags = 0x30;
    h.type = command;
    h.counter = 0x80;
    h.connection = connection;
    StreamCommand c;
    EncodeStreamPacketHeader(h, c.bytes.data());
    c.size = kStreamHeaderSize;
    return c;
}

StreamCommand BuildStreamCommand16(int channel, std::uint8_t connection, std::uint8_t command,
                                   std::uint16_t value) {
    StreamPacketHeader h;
    h.magic = kMagic;
    h.channelByte = StreamChannelByte(channel);
    // The length field covers the header alone; the four bytes written after it count only in
    // size.
    h.length = kStreamHeaderSize;
    h.flags = 0x19;
    h.type = command;
    h.counter = 0;
    h.connection = connection;
    StreamCommand c;
    EncodeStreamPacketHeader(h, c.bytes.data());
    PutU16(c.bytes.data() + 12, 4);
    PutU16(c.bytes.data() + 14, value);
    c.size = 16;
    return c;
}

std::string FrameHeader::CameraName() const {
    // A name that fills the whole array has no terminator; the search then stops at the array's
    // end.
    auto end = std::find(cameraName.begin(), cameraName.end(), std::uint8_t{0});
    return std::string(cameraName.begin(), end);
}

void FrameHeader::SetCameraName(const std::string& name) {
    // Clearing first keeps the tail of a longer earlier name from showing behind a shorter one.
    // Names too long for the array are cut.
    cameraName.fill(0);
    std::copy_n(name.begin(), std::min(name.size(), cameraName.size()), cameraName.begin());
}

void EncodeFrameHeader(const FrameHeader& h, std::uint8_t* out) {
    PutU32(out, h.payloadLength);
    PutU32(out + 4, h.time);
    out[8] = h.flags;
    out[9] = h.format;
    out[10] = h.reserved;
    out[11] = h.codec;
    PutU32(out + 12, h.sequence);
    std::copy(h.reserved2.begin(), h.reserved2.end(), out + 16);
    std::copy(h.cameraName.begin(), h.cameraName.end(), out + 24);
}

FrameHeader DecodeFrameHeader(const std::uint8_t* in) {
    FrameHeader h;
    h.payloadLength = GetU32(in);
    h.time = GetU32(in + 4);
    h.flags = in[8];
    h.format = in[9];
    h.reserved = in[10];
    h.codec = in[11];
    h.sequence = GetU32(in + 12);
    std::copy(in + 16, in + 24, h.reserved2.begin());
    std::copy(in + 24, in + 40, h.cameraName.begin());
    return h;
}

std::span<const std::uint8_t> AudioBlockOfFrame(std::span<const std::uint8_t> frame) {
    // This check also keeps the unsigned subtraction below from wrapping on a short frame.
    if (frame.size() < kAudioFrameBlockOffset + kAudioFrameMinBlock) {
        return {};
    }
    // The length is kept to 16 bits, so exactly 65536 bytes past the offset become 0, which is why
    // the minimum is tested again.
    const std::size_t length = (frame.size() - kAudioFrameBlockOffset) & 0xFFFF;
    if (length < kAudioFrameMinBlock) {
        return {};
    }
    // The result is a view into the caller's frame, valid only while those bytes live.
    return frame.subspan(kAudioFrameBlockOffset, length);
}
