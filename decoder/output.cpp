/*
 * Turns a planar 4:2:0 picture into one of eleven numbered output layouts, and maps format names
 * to those numbers. A conversion checks format, size and stride, then either copies whole planes
 * for YV12 or picks one row converter from the caller's table and runs it row by row, choosing the
 * source order and skipping unselected bands. Row converters know nothing of picture height or row
 * order, so a bottom-up format shares its converter with its top-down twin. PictureBytes describes
 * the same layouts as the conversion and must change with them.
 */
#include "decoder/output.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vdec {
namespace {

int16_t Sat16(int x) {
    return static_cast<int16_t>(std::clamp(x, -32768, 32767));
}

// Upper half of the 32-bit product; the shift floors, as the packed multiply does.
int16_t MulHi(int16_t a, int b) {
    return static_cast<int16_t>((a * b) >> 16);
}

uint8_t Clamp255(int16_t x) {
    return static_cast<uint8_t>(std::clamp<int>(x, 0, 255));
}

struct Rgb {
    uint8_t r, g, b;
};

// BT.601 studio range in 16-bit fixed point, the exact arithmetic of the packed
// version so both give identical bytes.
Rgb YuvToRgb(uint8_t Y, uint8_t Cb, uint8_t Cr) {
    // The factor 8 adds three fraction bits ahead of the high multiply: Y = 235 gives 219 * 8 *
    // 9576 >> 16 = 255, and Y of 16 or less gives 0. With Cb and Cr at 128 the chroma terms vanish
    // and the pixel is grey.
    const int16_t y = MulHi(static_cast<int16_t>(std::max(Y - 16, 0) * 8), 9576);
    const int16_t u = static_cast<int16_t>((Cb - 128) * 8);
    const int16_t v = static_cast<int16_t>((Cr - 128) * 8);
    const int16_t r = MulHi(v, 13123);
    const int16_t g = Sat16(MulHi(u, -3218) + MulHi(v, -6686));
    const int16_t b = MulHi(u, 16591);
    // Sums may leave the byte range (Y = 255 alone gives 279), so clamping to 0..255 waits until
    // luma and chroma are added.
    return {Clamp255(Sat16(y + r)), Clamp255(Sat16(y + g)), Clamp255(Sat16(y + b))};
}

// One Cb, Cr pair serves two pixels, so the loop runs over pixel pairs and relies on the even
// width that ValidGeometry demands; an odd last pixel would not be written.
void RowYuy2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    for (int i = 0; i < w / 2; ++i) {
        d[4 * i] = y[2 * i];
        d[4 * i + 1] = u[i];
        d[4 * i + 2] = y[2 * i + 1];
        d[4 * i + 3] = v[i];
    }
}

void RowUyvy(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    for (int i = 0; i < w / 2; ++i) {
        d[4 * i] = u[i];
        d[4 * i + 1] = y[2 * i];
        d[4 * i + 2] = v[i];
        d[4 * i + 3] = y[2 * i + 1];
    }
}

void RowRgb32(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    for (int i = 0; i < w; ++i) {
        const Rgb c = YuvToRgb(y[i], u[i / 2], v[i / 2]);
        d[4 * i] = c.b;
        d[4 * i + 1] = c.g;
        d[4 * i + 2] = c.r;
        d[4 * i + 3] = 0;
    }
}

void RowRgb24(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    for (int i = 0; i < w; ++i) {
        const Rgb c = YuvToRgb(y[i], u[i / 2], v[i / 2]);
        d[3 * i] = c.b;
        d[3 * i + 1] = c.g;
        d[3 * i + 2] = c.r;
    }
}

// Stores the low byte first whatever the host's byte order, and d needs no alignment.
void Store16(uint8_t* d, int value) {
    d[0] = static_cast<uint8_t>(value & 0xFF);
    d[1] = static_cast<uint8_t>(value >> 8);
}

void RowRgb555(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    for (int i = 0; i < w; ++i) {
        const Rgb c = YuvToRgb(y[i], u[i / 2], v[i / 2]);
        // Each channel drops its low 3 bits: r 255, g 128, b 0 packs to 31 << 10 | 16 << 5 =
        // 0x7E00, stored as 00 7E.
        Store16(d + 2 * i, ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
    }
}

// Green keeps 5 bits here too; the lowest bit of its 6-bit field stays 0.
void RowRgb565(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    for (int i = 0; i < w; ++i) {
        const Rgb c = YuvToRgb(y[i], u[i / 2], v[i / 2]);
        Store16(d + 2 * i, ((c.r >> 3) << 11) | ((c.g >> 3) << 6) | (c.b >> 3));
    }
}

constexpr OutputRows kRowsRef{RowYuy2, RowUyvy, RowRgb32, RowRgb24, RowRgb555, RowRgb565};

// YV12 falls into the default 0 as well, so callers must deal with it before using the result as a
// size.
int BytesPerPixel(int format) {
    switch (format) {
        case VDEC_OUT_RGB32:
        case VDEC_OUT_RGB32_TOPDOWN:
            return 4;
        case VDEC_OUT_RGB24:
        case VDEC_OUT_RGB24_TOPDOWN:
            return 3;
        case VDEC_OUT_YUY2:
        case VDEC_OUT_UYVY:
        case VDEC_OUT_RGB555:
        case VDEC_OUT_RGB565:
        case VDEC_OUT_RGB555_TOPDOWN:
        case VDEC_OUT_RGB565_TOPDOWN:
            return 2;
        default:
            return 0;
    }
}

// Depends on YUY2, UYVY and YV12 keeping consecutive numbers; the RGB formats are written without
// row padding.
bool UsesStride(int format) {
    return format >= VDEC_OUT_YUY2 && format <= VDEC_OUT_YV12;
}

bool ValidGeometry(int format, const Planes& src, int stride) {
    if (format < 1 || format > kOutputFormatCount) {
        return false;
    }
    // An odd width or height sets the low bit of the OR; both must be even because each chroma
    // sample covers 2 x 2 pixels.
    if (src.width <= 0 || src.height <= 0 || (src.width | src.height) & 1) {
        return false;
    }
    return !UsesStride(format) || stride >= src.width;
}

// YV12 is a plain plane copy; its chroma planes come in the order Cr, Cb.
void ConvertYv12(const Planes& src, uint8_t* picture, int stride) {
    const int w = src.width;
    const int h = src.height;
    const size_t lumaBytes = static_cast<size_t>(stride) * static_cast<size_t>(h);
    // Chroma rows are half a luma stride apart. With stride 16 and height 16, Cr starts at 256 and
    // Cb at 320, each taking 8 rows of 8 bytes. Padding beyond the picture width is left
    // unwritten.
    const int cStride = stride / 2;
    uint8_t* cr = picture + lumaBytes;
    uint8_t* cb = picture + lumaBytes * 5 / 4;
    for (int row = 0; row < h; ++row) {
        std::memcpy(picture + static_cast<size_t>(row) * stride, src.y + row * src.yStride, w);
    }
    for (int row = 0; row < h / 2; ++row) {
        std::memcpy(cr + static_cast<size_t>(row) * cStride, src.v + row * src.cStride, w / 2);
        std::memcpy(cb + static_cast<size_t>(row) * cStride, src.u + row * src.cStride, w / 2);
    }
}

struct NamedFormat {
    const char* name;
    int format;
};

constexpr NamedFormat kFormatNames[] = {
    {"yuy2", VDEC_OUT_YUY2},
    {"uyvy", VDEC_OUT_UYVY},
    {"yv12", VDEC_OUT_YV12},
    {"rgb32", VDEC_OUT_RGB32},
    {"rgb24", VDEC_OUT_RGB24},
    {"rgb555", VDEC_OUT_RGB555},
    {"rgb565", VDEC_OUT_RGB565},
    {"rgb32-topdown", VDEC_OUT_RGB32_TOPDOWN},
    {"rgb24-topdown", VDEC_OUT_RGB24_TOPDOWN},
    {"rgb555-topdown", VDEC_OUT_RGB555_TOPDOWN},
    {"rgb565-topdown", VDEC_OUT_RGB565_TOPDOWN},
};

bool SameNoCase(std::string_view a, std::string_view b) {
    // The size test must come first, since std::equal takes no end for b. The unsigned char casts
    // keep negative char values out of tolower, where they would be undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

OutputRowFn PickOutputRow(const OutputRows& rows, int format) {
    switch (TopDownTwin(format)) {
        case VDEC_OUT_YUY2:
            return rows.yuy2;
        case VDEC_OUT_UYVY:
            return rows.uyvy;
        case VDEC_OUT_RGB32_TOPDOWN:
            return rows.rgb32;
        case VDEC_OUT_RGB24_TOPDOWN:
            return rows.rgb24;
        case VDEC_OUT_RGB555_TOPDOWN:
            return rows.rgb555;
        case VDEC_OUT_RGB565_TOPDOWN:
            return rows.rgb565;
        default:
            return nullptr;
    }
}

OutputRows OutputRowsRef() {
    return kRowsRef;
}

OutputRowFn OutputRowRef(int format) {
    return PickOutputRow(kRowsRef, format);
}

bool ConvertPicture(const DecoderDsp& dsp, int format, const Planes& src, uint8_t* picture,
                    int stride) {
    // All 64 band bits are set, and rows beyond band 63 are converted regardless, so this covers
    // the whole picture.
    return ConvertPictureBands(dsp, format, src, picture, stride, ~uint64_t{0});
}

bool ConvertPictureBands(const DecoderDsp& dsp, int format, const Planes& src, uint8_t* picture,
                         int stride, uint64_t bands) {
    if (!ValidGeometry(format, src, stride) || picture == nullptr) {
        return false;
    }
    if (format == VDEC_OUT_YV12) {
        ConvertYv12(src, picture, stride);
        return true;
    }
    const OutputRowFn row = PickOutputRow(dsp.outputRows, format);
    const int w = src.width;
    const int h = src.height;
    // The stride counts pixels, hence 2 bytes each for YUY2 and UYVY. RGB rows follow each other
    // directly: a width of 6 in RGB24 advances 18 bytes, with no rounding up.
    const size_t rowBytes =
        UsesStride(format) ? static_cast<size_t>(stride) * 2
                           : static_cast<size_t>(w) * static_cast<size_t>(BytesPerPixel(format));
    const bool bottomUp = IsBottomUp(format);
    for (int out = 0; out < h; ++out) {
        const int in = bottomUp ? h - 1 - out : out;
        // Bands are counted in source rows, so a bottom-up format tests the row it reads, not the
        // one it writes: row 40 belongs to band 2. From source row 1024 on there is no bit to test
        // and a shift by 64 or more would be undefined, so those rows are always converted.
        if (in / 16 < 64 && ((bands >> (in / 16)) & 1) == 0) {
            continue;
        }
        row(src.y + static_cast<ptrdiff_t>(in) * src.yStride,
            src.u + static_cast<ptrdiff_t>(in / 2) * src.cStride,
            src.v + static_cast<ptrdiff_t>(in / 2) * src.cStride, picture + out * rowBytes, w);
    }
    return true;
}

size_t PictureBytes(int format, int width, int height, int stride) {
    if (format < 1 || format > kOutputFormatCount || width <= 0 || height <= 0) {
        return 0;
    }
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    // A stride below the width counts as the width, so callers may pass 0 for formats that ignore
    // it.
    const size_t s = static_cast<size_t>(std::max(stride, width));
    if (format == VDEC_OUT_YV12) {
        // Ends at the last Cb sample rather than at a full stride: 16 x 16 with stride 20 gives
        // 400 + 7 * 10 + 8 = 478.
        return s * h * 5 / 4 + (h / 2 - 1) * (s / 2) + w / 2;
    }
    if (UsesStride(format)) {
        return ((h - 1) * s + w) * 2;
    }
    return w * h * static_cast<size_t>(BytesPerPixel(format));
}

int FormatFromName(std::string_view name) {
    for (const NamedFormat& f : kFormatNames) {
        if (SameNoCase(name, f.name)) {
            return f.format;
        }
    }
    // Besides names, the plain numbers 1 to 11 are accepted, without leading zeros or spaces;
    // other text yields 0, which is no valid format.
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') {
        return name[0] - '0';
    }
    if (name == "10" || name == "11") {
        return name == "10" ? 10 : 11;
    }
    return 0;
}

const char* FormatName(int format) {
    for (const NamedFormat& f : kFormatNames) {
        if (f.format == format) {
            return f.name;
        }
    }
    return nullptr;
}

}  // namespace vdec
