// The device's side of the stream records: frames (header, PES header and
// picture or audio record) and the packets they travel in. Written apart
// from the viewer's code on purpose, so a misreading of the layout on one
// side shows up as a failure instead of agreeing with itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

using Bytes = std::vector<std::uint8_t>;

constexpr int kStreamPacketMax = 1412;
constexpr std::uint8_t kLiveData = 0x12;
constexpr std::uint8_t kSearchData = 0x24;

struct FrameFields {
    std::uint32_t time = 0;
    std::uint8_t flags = 0;   // 0 key, 1 dependent, 4 audio
    std::uint8_t format = 0;  // resolution code << 5 | frame-rate code
    std::uint8_t codec = 0;   // 0 MPEG-4, 2 JPEG
    std::uint32_t sequence = 0;
    std::string cameraName;
};

// A 90 kHz stamp in the five-byte PES form; prefix is 2 (PTS alone), 3 (PTS
// of a pair) or 1 (DTS).
void AppendPesStamp(Bytes& out, std::uint8_t prefix, std::uint64_t stamp);

// Bytes behind a JPEG picture: the picture is read from frame offset 72 for
// the frame's payload length minus 72 bytes, so the frame goes on for 40
// bytes after it.
constexpr std::size_t kJpegFiller = 40;

// A video frame: the PES header (with stuffing so that JPEG pictures begin at
// frame offset 72) and the picture; a JPEG picture is followed by
// kJpegFiller zero bytes, unless toEnd asks for the shape of a device that
// lets the picture run to the frame's last byte.
Bytes BuildVideoFrame(const FrameFields& fields, const Bytes& picture, std::uint64_t pts, bool jpeg,
                      bool toEnd = false);
// An audio frame: one 2112-byte ADPCM record, of silence unless a packet is
// given (it goes as it stands).
Bytes BuildAudioFrame(const FrameFields& fields, std::uint64_t pts, const Bytes* packet = nullptr);

// Cuts a frame into packets of at most 1412 bytes.
std::vector<Bytes> Packetize(const Bytes& frame, std::uint8_t type, std::uint8_t channelByte,
                             std::uint8_t connection);
// A packet whose header is broken (the magic is wrong).
Bytes GarbagePacket();

}  // namespace devsim
