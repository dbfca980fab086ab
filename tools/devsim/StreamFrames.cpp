#include "tools/devsim/StreamFrames.h"

#include <algorithm>

namespace devsim {

namespace {

void AppendLe32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void AppendBe16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

Bytes FrameHeaderBytes(const FrameFields& f, std::size_t payload) {
    Bytes h;
    AppendLe32(h, static_cast<std::uint32_t>(payload));
    AppendLe32(h, f.time);
    h.push_back(f.flags);
    h.push_back(f.format);
    h.push_back(0);
    h.push_back(f.codec);
    AppendLe32(h, f.sequence);
    h.insert(h.end(), 8, 0);
    for (std::size_t i = 0; i < 16; ++i) {
        h.push_back(i < f.cameraName.size() ? static_cast<std::uint8_t>(f.cameraName[i]) : 0);
    }
    return h;
}

}  // namespace

void AppendPesStamp(Bytes& out, std::uint8_t prefix, std::uint64_t stamp) {
    stamp &= (1ULL << 33) - 1;
    out.push_back(static_cast<std::uint8_t>((prefix << 4) | ((stamp >> 29) & 0x0E) | 1));
    out.push_back(static_cast<std::uint8_t>(stamp >> 22));
    out.push_back(static_cast<std::uint8_t>(((stamp >> 14) & 0xFE) | 1));
    out.push_back(static_cast<std::uint8_t>(stamp >> 7));
    out.push_back(static_cast<std::uint8_t>(((stamp << 1) & 0xFE) | 1));
}

Bytes BuildVideoFrame(const FrameFields& fields, const Bytes& picture, std::uint64_t pts, bool jpeg,
                      bool toEnd) {
    // JPEG pictures start 32 bytes into the payload: the stuffing bytes that
    // PES allows in its header fill the gap.
    const std::uint8_t headerData = jpeg ? 23 : 5;
    const std::size_t filler = jpeg && !toEnd ? kJpegFiller : 0;
    Bytes pes = {0x00, 0x00, 0x01, 0xE0};
    const std::size_t following = 3 + headerData + picture.size() + filler;
    // The length must not be 0; a picture longer than the field can say
    // keeps the largest value.
    AppendBe16(pes, static_cast<std::uint16_t>(std::min<std::size_t>(following, 0xFFFF)));
    pes.push_back(0x80);
    pes.push_back(0x80);  // a presentation stamp alone
    pes.push_back(headerData);
    AppendPesStamp(pes, 2, pts);
    pes.insert(pes.end(), headerData - 5u, 0xFF);

    Bytes frame = FrameHeaderBytes(fields, pes.size() + picture.size() + filler);
    frame.insert(frame.end(), pes.begin(), pes.end());
    frame.insert(frame.end(), picture.begin(), picture.end());
    frame.insert(frame.end(), filler, 0x00);
    return frame;
}

Bytes BuildAudioFrame(const FrameFields& fields, std::uint64_t pts, const Bytes* packet) {
    if (packet != nullptr) {
        Bytes frame = FrameHeaderBytes(fields, packet->size());
        frame.insert(frame.end(), packet->begin(), packet->end());
        return frame;
    }
    Bytes rec = {0x00, 0x00, 0x01, 0xC0, 0x08, 0x3A, 0x87, 0xC0, 0x17};
    AppendPesStamp(rec, 3, pts);
    AppendPesStamp(rec, 1, pts);
    const std::uint8_t fixed[13] = {0x0F, 0x8B, 0x80, 0x18, 0x00, 0x80, 0x18,
                                    0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF};
    rec.insert(rec.end(), fixed, fixed + 13);
    rec.insert(rec.end(), 24, 0xFF);
    rec.insert(rec.end(), 8, 0x00);     // two coder states at rest
    rec.insert(rec.end(), 2048, 0x00);  // codes of silence
    Bytes frame = FrameHeaderBytes(fields, rec.size());
    frame.insert(frame.end(), rec.begin(), rec.end());
    return frame;
}

std::vector<Bytes> Packetize(const Bytes& frame, std::uint8_t type, std::uint8_t channelByte,
                             std::uint8_t connection) {
    constexpr std::size_t kPayload = kStreamPacketMax - 12;
    std::vector<Bytes> packets;
    std::size_t at = 0;
    unsigned counter = 0;
    do {
        const std::size_t n = std::min(kPayload, frame.size() - at);
        const bool last = at + n == frame.size();
        const std::size_t length = 12 + n;
        Bytes p = {'Q',
                   'D',
                   'V',
                   'R',
                   0,
                   channelByte,
                   static_cast<std::uint8_t>(length & 0xFF),
                   static_cast<std::uint8_t>(length >> 8),
                   static_cast<std::uint8_t>(last ? 0x10 : 0x00),
                   type,
                   static_cast<std::uint8_t>(counter & 0x7F),
                   connection};
        p.insert(p.end(), frame.begin() + static_cast<long>(at),
                 frame.begin() + static_cast<long>(at + n));
        packets.push_back(std::move(p));
        at += n;
        ++counter;
    } while (at < frame.size());
    return packets;
}

Bytes GarbagePacket() {
    Bytes p = {'Q', 'D', 'V', 'X', 0, 0x10, 40, 0, 0x10, kLiveData, 0, 0};
    for (int i = 0; i < 28; ++i) {
        p.push_back(static_cast<std::uint8_t>(0xA5 ^ i));
    }
    return p;
}

}  // namespace devsim
