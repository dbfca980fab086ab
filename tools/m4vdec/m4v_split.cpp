#include "tools/m4vdec/m4v_split.h"

#include <cstring>

namespace m4v {

std::vector<FrameSpan> SplitFrames(const uint8_t* data, size_t length) {
    std::vector<FrameSpan> frames;
    size_t start = 0;
    bool seenVop = false;
    for (size_t i = 0; i + 3 < length; ++i) {
        // Start codes are rare: memchr finds the next 0x01 far faster than
        // a byte loop, and the two zeros before it are checked from there.
        const void* one = std::memchr(data + i + 2, 1, length - 1 - (i + 2));
        if (one == nullptr) {
            break;
        }
        i = static_cast<size_t>(static_cast<const uint8_t*>(one) - data) - 2;
        if (data[i] != 0 || data[i + 1] != 0) {
            continue;
        }
        if (seenVop) {
            frames.push_back({start, i - start});
            start = i;
            seenVop = false;
        }
        if (data[i + 3] == 0xB6) {
            seenVop = true;
        }
        i += 3;
    }
    if (start < length && seenVop) {
        frames.push_back({start, length - start});
    }
    return frames;
}

std::vector<uint8_t> EmptyVop() {
    // P-VOP, no modulo time, then zeros: time increment 0 and vop_coded 0
    // whatever the increment's width (marker bits are not tested).
    return {0x00, 0x00, 0x01, 0xB6, 0x50, 0x00, 0x00, 0x00, 0x00};
}

}  // namespace m4v
