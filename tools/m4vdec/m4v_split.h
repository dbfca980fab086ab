// Splits an MPEG-4 visual elementary stream into frames as a device delivers
// them: each frame ends before the start code that follows its VOP, so the
// headers that precede a VOP travel with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace m4v {

struct FrameSpan {
    size_t offset;
    size_t length;
};

std::vector<FrameSpan> SplitFrames(const uint8_t* data, size_t length);

// A VOP header that codes nothing: the decoder answers it
// by showing its newest reference again, which flushes the display delay.
std::vector<uint8_t> EmptyVop();

}  // namespace m4v
