// Wire records of a channel's video stream: the 12-byte packet header that
// starts every packet in both directions, the commands a tile sends, and the
// 40-byte header at the start of every frame. All numbers are little-endian;
// every record is encoded and decoded byte by byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Packet types.
constexpr std::uint8_t STREAM_CMD_LIVE_NEXT = 0x11;
constexpr std::uint8_t STREAM_DATA_LIVE = 0x12;
constexpr std::uint8_t STREAM_CMD_FRAME_MODE = 0x13;
constexpr std::uint8_t STREAM_CMD_LINE = 0x1B;
constexpr std::uint8_t STREAM_CMD_SEARCH_NEXT = 0x23;
constexpr std::uint8_t STREAM_DATA_SEARCH = 0x24;
constexpr std::uint8_t STREAM_CMD_SEARCH_READY = 0x27;

// Values of the 16-byte commands.
constexpr std::uint16_t STREAM_FRAME_MODE_KEY_ONLY = 1;
constexpr std::uint16_t STREAM_FRAME_MODE_ALL = 2;
constexpr std::uint16_t STREAM_LINE_OFF = 1;
constexpr std::uint16_t STREAM_LINE_ON = 2;

// Packet flags of received packets.
constexpr std::uint8_t STREAM_FLAG_LAST = 0x10;
constexpr std::uint8_t STREAM_FLAG_UNCOUNTED = 0x06;

constexpr int kStreamHeaderSize = 12;
constexpr int kStreamMaxPacket = 1412;
constexpr int kFrameHeaderSize = 40;
constexpr int kMaxFrameSize = 280040;

struct StreamPacketHeader {
    std::array<std::uint8_t, 4> magic{};
    std::uint8_t reserved = 0;
    std::uint8_t channelByte = 0;
    std::uint16_t length = 0;
    std::uint8_t flags = 0;
    std::uint8_t type = 0;
    std::uint8_t counter = 0;
    std::uint8_t connection = 0;

    bool HasMagic() const;
    // Bits 0-6 count the packets of one frame; bit 7 means nothing here.
    int FragmentCounter() const { return counter & 0x7F; }
};

void EncodeStreamPacketHeader(const StreamPacketHeader& h, std::uint8_t* out);
// Reads 12 bytes from in.
StreamPacketHeader DecodeStreamPacketHeader(const std::uint8_t* in);

// Channel 1..16 as the device expects it: 0x10 plus the low nibble.
std::uint8_t StreamChannelByte(int channel);

// One command as sent: 12 bytes, or 16 for frame mode and line.
struct StreamCommand {
    std::array<std::uint8_t, 16> bytes{};
    int size = 0;
};

StreamCommand BuildStreamCommand(int channel, std::uint8_t connection, std::uint8_t command);
// The devices expect 12 in the length field of these commands too.
StreamCommand BuildStreamCommand16(int channel, std::uint8_t connection, std::uint8_t command,
                                   std::uint16_t value);

constexpr int FRAME_KIND_VIDEO = 0;
constexpr int FRAME_KIND_AUDIO = 4;
constexpr int FRAME_KIND_OTHER = 8;

struct FrameHeader {
    std::uint32_t payloadLength = 0;
    std::uint32_t time = 0;
    std::uint8_t flags = 0;
    std::uint8_t format = 0;
    std::uint8_t reserved = 0;
    std::uint8_t codec = 0;
    std::uint32_t sequence = 0;
    std::array<std::uint8_t, 8> reserved2{};
    std::array<std::uint8_t, 16> cameraName{};

    bool IsKey() const { return (flags & 0x03) == 0; }
    // 0 video, 4 audio, anything else (8, and the undefined 12) other.
    int Kind() const { return flags & 0x0C; }
    int FrameRateCode() const { return format & 0x1F; }
    int ResolutionCode() const { return format >> 5; }
    int CodecNibble() const { return codec & 0x0F; }
    bool IsMpeg4() const { return CodecNibble() <= 1; }
    int BitrateCode() const { return codec >> 5; }
    // The name field need not hold a terminator: at most 16 bytes are read.
    std::string CameraName() const;
    void SetCameraName(const std::string& name);
};

void EncodeFrameHeader(const FrameHeader& h, std::uint8_t* out);
// Reads 40 bytes from in.
FrameHeader DecodeFrameHeader(const std::uint8_t* in);

// The audio of an audio frame as the host is handed it: the frame's bytes
// from offset 96 on (behind the 40-byte frame header, the talk packet from
// its first coder state: two 4-byte states, then the code bytes in groups of
// 8), as many as a 16-bit length counts, the frame length minus 96 cut to
// 16 bits. Empty unless that holds both states and one group, so a short
// frame never yields a length that wrapped below zero.
constexpr std::size_t kAudioFrameBlockOffset = 96;
constexpr std::size_t kAudioFrameMinBlock = 16;
std::span<const std::uint8_t> AudioBlockOfFrame(std::span<const std::uint8_t> frame);
