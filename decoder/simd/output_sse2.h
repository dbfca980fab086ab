// Row converters of the output formats: plain C++ references and SSE2 twins.
#pragma once

#include <cstdint>

#include "decoder/output.h"

namespace vdec {

// Converts one picture row of `width` pixels (even); u and v hold width/2 samples.
using OutputRowFn = void (*)(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                             int width);

// The row converters of one implementation, one per packed pixel layout.
struct OutputRows {
    OutputRowFn yuy2, uyvy, rgb32, rgb24, rgb555, rgb565;
};
// The converter of a packed format (1, 2, 4..11) from a set; nullptr for others.
OutputRowFn PickOutputRow(const OutputRows& rows, int format);

// Row converter of a packed format (1, 2, 4..11); nullptr for others.
OutputRowFn OutputRowRef(int format);
OutputRowFn OutputRowSse2(int format);

// Walks the picture rows in the format's row order with the given row converters.
bool ConvertPictureWith(OutputRowFn (*pick)(int), int format, const Planes& src, uint8_t* picture,
                        int stride);

// The SSE2 conversion; same contract as ConvertPicture.
bool ConvertPictureSse2(int format, const Planes& src, uint8_t* picture, int stride);

}  // namespace vdec
