#include "livewnd/pipeline/PesTimeStamp.h"

#include <cstring>

namespace {

std::uint32_t ReadStamp45k(const std::uint8_t* p) {
    const std::uint64_t v =
        (static_cast<std::uint64_t>((p[0] >> 1) & 0x07) << 30) |
        (static_cast<std::uint64_t>(p[1]) << 22) | (static_cast<std::uint64_t>(p[2] >> 1) << 15) |
        (static_cast<std::uint64_t>(p[3]) << 7) | static_cast<std::uint64_t>(p[4] >> 1);
    return static_cast<std::uint32_t>(v >> 1);
}

}  // namespace

int GetDTSInfo(const std::uint8_t* payload, int length, int* stamp) {
    *stamp = 0;
    if (payload == nullptr || length < 6) {
        return 0;
    }
    const int pesLength = (payload[4] << 8) | payload[5];
    if (pesLength == 0) {
        return 0;
    }
    // A header is a byte i with a stream id (0xC0-0xEF) behind 00 00 01,
    // where those three bytes lie at or after `start`: the scan counts the
    // bytes it has seen since the start or since the last header, whose
    // own 4 bytes after the id it passes over. The 01 bytes are found with
    // memchr, so the picture data between headers is not walked byte by
    // byte; where they lie decides the same headers as a byte walk would.
    int start = 0;
    int from = 2;  // the earliest place of a 01
    while (from <= length - 2) {
        const void* found =
            std::memchr(payload + from, 0x01, static_cast<std::size_t>(length - 1 - from));
        if (found == nullptr) {
            break;
        }
        const int one = static_cast<int>(static_cast<const std::uint8_t*>(found) - payload);
        const int i = one + 1;
        if (one - 2 < start || payload[one - 1] != 0 || payload[one - 2] != 0 ||
            payload[i] < 0xC0 || payload[i] > 0xEF) {
            from = one + 1;
            continue;
        }
        int at = -1;
        if (i + 4 < length) {
            const int bits = payload[i + 4] >> 6;
            if (bits == 2) {
                at = i + 6;
            } else if (bits == 3) {
                at = i + 11;
            }
        }
        if (at >= 0 && at + 5 <= length) {
            *stamp = static_cast<int>(ReadStamp45k(payload + at));
        }
        start = i + 5;
        from = start + 2;
    }
    return pesLength;
}
