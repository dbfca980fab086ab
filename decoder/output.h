// Conversion of a decoded planar 4:2:0 picture into the caller's pixel format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/VideoDecodeOutput.h"
#include "decoder/dsp.h"

namespace vdec {

// The visible picture: pointers at its top-left interior sample; Cb in u, Cr in v.
// width and height are even (multiples of 16 in this system).
struct Planes {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
    int yStride;
    int cStride;
    int width;
    int height;
};

// Converts the width x height picture into `picture` with the table's row
// converters. `stride` is the row length in pixels and is used by formats 1-3
// only. Returns false (and writes nothing) for a format outside 1..11.
bool ConvertPicture(const DecoderDsp& dsp, int format, const Planes& src, uint8_t* picture,
                    int stride);

// ConvertPicture for the rows of the 16-row bands set in `bands` (bit 0 the
// top band of the source picture); the other rows of `picture` are left as
// they are. YV12 is always converted whole.
bool ConvertPictureBands(const DecoderDsp& dsp, int format, const Planes& src, uint8_t* picture,
                         int stride, uint64_t bands);

// The plain C++ row converters.
OutputRows OutputRowsRef();

// The converter of a packed format (1, 2, 4..11) from a set; nullptr for others.
OutputRowFn PickOutputRow(const OutputRows& rows, int format);

// Plain C++ row converter of a packed format (1, 2, 4..11); nullptr for others.
OutputRowFn OutputRowRef(int format);

// True for the bottom-up formats 4-7.
constexpr bool IsBottomUp(int format) {
    return format >= 4 && format <= 7;
}

// The same pixel layout written top-down: a bottom-up format whose row order
// has been switched to top-down converts like its top-down twin (4->8 ... 7->11).
constexpr int TopDownTwin(int format) {
    return IsBottomUp(format) ? format + 4 : format;
}

}  // namespace vdec
