#include "tools/m4vdec/m4v_split.h"

namespace m4v {

std::vector<FrameSpan> SplitFrames(const uint8_t* data, size_t length) {
    std::vector<FrameSpan> frames;
    size_t start = 0;
    bool seenVop = false;
    for (size_t i = 0; i + 3 < length; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) {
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
