// Output pixel formats of the decoder (VideoDecodeInit::format) and the
// picture buffer each needs.
#pragma once

#include <cstddef>
#include <string_view>

namespace vdec {

// Formats 4-7 are written bottom-up (the first row in memory is the picture's
// bottom row), all others top-down. Only formats 1-3 use the frame's stride;
// the RGB formats pack their rows without gaps.
constexpr int VDEC_OUT_YUY2 = 1;
constexpr int VDEC_OUT_UYVY = 2;
constexpr int VDEC_OUT_YV12 = 3;
constexpr int VDEC_OUT_RGB32 = 4;
constexpr int VDEC_OUT_RGB24 = 5;
constexpr int VDEC_OUT_RGB555 = 6;
constexpr int VDEC_OUT_RGB565 = 7;
constexpr int VDEC_OUT_RGB32_TOPDOWN = 8;
constexpr int VDEC_OUT_RGB24_TOPDOWN = 9;
constexpr int VDEC_OUT_RGB555_TOPDOWN = 10;
constexpr int VDEC_OUT_RGB565_TOPDOWN = 11;
constexpr int kOutputFormatCount = 11;

// Bytes the decoder writes at most into a picture of this format and size
// (stride in pixels, as in VideoDecodeFrame); 0 for an unknown format. Lets a
// caller size its picture buffer and the frame's capacity.
size_t PictureBytes(int format, int width, int height, int stride);

// Command-line names ("yuy2", "uyvy", "yv12", "rgb32", "rgb24", "rgb555",
// "rgb565", "rgb32-topdown", "rgb24-topdown", "rgb555-topdown",
// "rgb565-topdown"), matched without case; a decimal 1..11 is accepted too.
// Returns 0 for an unknown name.
int FormatFromName(std::string_view name);

// The command-line name of a format, or nullptr for an unknown one.
const char* FormatName(int format);

}  // namespace vdec
