// Conversion of a decoded planar 4:2:0 picture into the caller's pixel format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vdec {

// Output pixel formats. Formats 4-7 are written bottom-up (the first row in
// memory is the picture's bottom row), all others top-down. Only formats 1-3
// use the caller's stride; the RGB formats pack their rows without gaps.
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

// Converts the width x height picture into `picture`. `stride` is the row
// length in pixels and is used by formats 1-3 only. Returns false (and writes
// nothing) for a format outside 1..11.
bool ConvertPicture(int format, const Planes& src, uint8_t* picture, int stride);

// Plain C++ conversion, the reference for the SIMD one that ConvertPicture uses.
bool ConvertPictureRef(int format, const Planes& src, uint8_t* picture, int stride);

// Bytes that ConvertPicture writes at most for this format and size; 0 for an
// unknown format. Lets a caller check the capacity of its picture buffer.
size_t PictureBytes(int format, int width, int height, int stride);

// True for the bottom-up formats 4-7.
constexpr bool IsBottomUp(int format) {
    return format >= 4 && format <= 7;
}

// The same pixel layout written top-down: a bottom-up format whose row order
// has been switched to top-down converts like its top-down twin (4->8 ... 7->11).
constexpr int TopDownTwin(int format) {
    return IsBottomUp(format) ? format + 4 : format;
}

// Command-line names ("yuy2", "uyvy", "yv12", "rgb32", "rgb24", "rgb555",
// "rgb565", "rgb32-topdown", "rgb24-topdown", "rgb555-topdown",
// "rgb565-topdown"), matched without case; a decimal 1..11 is accepted too.
// Returns 0 for an unknown name.
int FormatFromName(std::string_view name);

// The command-line name of a format, or nullptr for an unknown one.
const char* FormatName(int format);

}  // namespace vdec
