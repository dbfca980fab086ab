#include "livewnd/pipeline/PesTimeStamp.h"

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
    std::uint32_t window = 0xFFFFFF;  // the last three bytes seen, none yet
    int seen = 0;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t b = payload[i];
        if (seen >= 3 && window == 0x000001 && b >= 0xC0 && b <= 0xEF) {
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
            // Past the header bytes just read; the window starts afresh.
            i += 4;
            window = 0xFFFFFF;
            seen = 0;
            continue;
        }
        window = ((window << 8) | b) & 0xFFFFFF;
        ++seen;
    }
    return pesLength;
}
