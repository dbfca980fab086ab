// Baseline JFIF pictures, optionally wrapped in MPEG packets, decoded with the
// decoder's own block machinery into one 4:2:0 picture of a fixed size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/dsp.h"

namespace vdec {

// Per-instance state: quantisation tables, restart settings, the error flag and
// the decoded picture planes for pictures up to 720 x 576. A caller that only
// decodes smaller pictures may pass JpegModeStateBytes(width, height) instead.
// The buffer must be zeroed before the first call.
constexpr size_t kJpegModeHeaderBytes = 1024;
constexpr size_t JpegModeStateBytes(int width, int height) {
    return kJpegModeHeaderBytes + static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 2;
}
constexpr size_t kJpegModeStateBytes = JpegModeStateBytes(720, 576);

// Decodes one frame (never reads outside bitstream[0, length)) with the
// table's routines into the state's picture and, when picture is not null,
// converts it into picture in the output format (stride as for
// ConvertPicture). width and height are multiples of 16, at most 720 x 576.
// Returns 0 when a scan was decoded (damaged entropy-coded data only sets the
// error flag), 3 for a frame that cannot be decoded (no SOI, an unsupported
// marker, no scan, bad lengths) or unusable arguments.
int JpegModeDecode(const DecoderDsp& dsp, void* stateBuf, size_t stateSize,
                   const uint8_t* bitstream, int length, uint8_t* picture, int stride, int width,
                   int height, int format);

// The error flag of the last JpegModeDecode on this state (1 when the
// entropy-coded data was damaged), for the frame's result field.
int JpegModeErrorFlag(const void* stateBuf, size_t stateSize);

}  // namespace vdec
