// Pixel work on packed YUY2 pictures (Y0 U Y1 V per pixel pair): copying into
// a surface, the deinterlacing filter, the caption blend and conversion to RGB
// for the screen and for snapshots. Plain functions with no display behind
// them, so they can be tested and measured alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace livewnd {

// Copies width x height YUY2 pixels (source rows packed, 2 * width bytes) into
// a surface of the given pitch; flip writes the rows in reverse order.
void CopyYuy2(const uint8_t* src, int width, int height, uint8_t* dst, int pitch, bool flip);

// Copies `rows` rows of `rowBytes` bytes from a packed source into the
// surface, replacing each odd row that combs against both of its neighbours
// by their average. Rows 0 and rows - 1 and the even rows are copied
// unchanged. rowBytes must be a multiple of 4. Uses SSE2; equal to the plain
// reference below.
void DeinterlaceYuy2(const uint8_t* src, int rowBytes, int rows, uint8_t* dst, int pitch);
void DeinterlaceYuy2Ref(const uint8_t* src, int rowBytes, int rows, uint8_t* dst, int pitch);
// DeinterlaceYuy2 for the surface rows first..last - 1 only, each as the whole
// picture's filter gives it (so a picture whose changed rows are known needs
// only those and their neighbours redone).
void DeinterlaceYuy2Rows(const uint8_t* src, int rowBytes, int rows, uint8_t* dst, int pitch,
                         int first, int last);

// The row filter of the two above: row b's words, each replaced by the average
// of a's and c's where CombingAt(a, b, c) for its luma. The plain reference
// and its SSE2 and AVX2 twins (equal to it; AVX2 only where Yuy2CpuHasAvx2).
void DeinterlaceRowRef(const uint8_t* a, const uint8_t* b, const uint8_t* c, int rowBytes,
                       uint8_t* out);
void DeinterlaceRowSse2(const uint8_t* a, const uint8_t* b, const uint8_t* c, int rowBytes,
                        uint8_t* out);
void DeinterlaceRowAvx2(const uint8_t* a, const uint8_t* b, const uint8_t* c, int rowBytes,
                        uint8_t* out);

// The odd line is replaced when its combing measure passes this value.
inline constexpr int kCombThreshold = 73;
// Weight of the neighbours' own difference, which keeps real edges sharp.
inline constexpr int kEdgeWeight = 625;

// The deinterlace decision for one word: true when the odd row's luma b lies
// outside the range of its neighbours a and c by more than the threshold,
// and a and c do not themselves form a strong edge.
bool CombingAt(uint8_t a, uint8_t b, uint8_t c);

// BT.601 studio range to RGB, computed exactly in thousandths:
// R = 1.164 (Y-16) + 1.596 (V-128), G = 1.164 (Y-16) - 0.813 (V-128) - 0.391 (U-128),
// B = 1.164 (Y-16) + 2.018 (U-128), each cut towards zero and clamped to 0..255.
struct Rgb {
    uint8_t r, g, b;
};
Rgb YuvToRgb(int y, int u, int v);

// YUY2 (rows of srcPitch bytes) to 24-bit blue-green-red, rows from the top,
// width * 3 bytes per row. The two pixels of a pair share U and V.
void Yuy2ToBgr24(const uint8_t* src, int srcPitch, int width, int height, uint8_t* dst);

// YUY2 to 32-bit 0xFFRRGGBB pixels (the layout of QImage::Format_RGB32),
// rows of dstStride pixels. The plain reference, and its SSE2, AVX2 and
// AVX-512 twins (equal to it; AVX2 only where Yuy2CpuHasAvx2, which asks for
// FMA too, AVX-512 only where Yuy2CpuHasAvx512); Yuy2ToRgb32 takes the
// fastest the CPU has.
void Yuy2ToRgb32(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst,
                 int dstStride);
void Yuy2ToRgb32Ref(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst,
                    int dstStride);
void Yuy2ToRgb32Sse2(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst,
                     int dstStride);
void Yuy2ToRgb32Avx2(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst,
                     int dstStride);
void Yuy2ToRgb32Avx512(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst,
                       int dstStride);
bool Yuy2CpuHasAvx2();
// AVX-512 (foundation and byte-word) with FMA and AVX2.
bool Yuy2CpuHasAvx512();

// Pixel `column` of a YUY2 row (its own luma, its pair's chroma) as an
// 0xFFRRGGBB word; the plain reference of the scaled rows below.
uint32_t Yuy2PixelToRgb32(const uint8_t* row, int column);

// One YUY2 row of srcWidth pixels to dstWidth RGB32 pixels, pixel x taken
// from source pixel columns[x] (NearestSource below); equal to converting
// the whole row and picking, but only the pixels kept are converted. Equal
// sizes convert straight. Twins and choice as above.
void Yuy2RowToRgb32Scaled(const uint8_t* src, int srcWidth, uint32_t* dst, int dstWidth,
                          const int* columns);
// The widest row the scaled conversions convert whole, and whether they do
// for a pair of widths (the twins share the choice).
inline constexpr int kMaxWholeRow = 1024;
bool Yuy2ScaledByWholeRow(int srcWidth, int dstWidth);
// dst[x] = row[columns[x]] for a converted whole row of srcWidth pixels,
// columns as NearestSource gives them. A picture shown a little narrower
// than itself keeps long runs of neighbouring pixels with a few left out
// between them; those runs are copied whole.
void PickColumns(const uint32_t* row, int srcWidth, const int* columns, uint32_t* dst,
                 int dstWidth);
// A view only a little narrower than the picture (a 352 picture in a 350
// tile; Yuy2ScaledByRuns) keeps a few long runs of neighbouring columns:
// ConvertColumnRuns converts each run straight into place, with `rows` (one
// of the twins of Yuy2ToRgb32 above) for its whole pairs. The runs depend
// only on the two widths, so a caller that converts many rows (the
// renderer) finds them once and takes them instead of the scaled rows.
bool Yuy2ScaledByRuns(int srcWidth, int dstWidth);
struct ColumnRun {
    int dst;    // first destination pixel
    int src;    // its source column; the next ones follow it
    int count;  // pixels in the run
};
// The runs of `columns` (as NearestSource gives them, for a destination
// narrower than the source).
std::vector<ColumnRun> FindColumnRuns(const int* columns, int dstWidth);
using Yuy2RowsFn = void (*)(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst,
                            int dstStride);
void ConvertColumnRuns(const uint8_t* src, const std::vector<ColumnRun>& runs, uint32_t* dst,
                       int dstWidth, Yuy2RowsFn rows);
// ConvertColumnRuns with the fastest twin the CPU has.
void Yuy2RowToRgb32Runs(const uint8_t* src, const std::vector<ColumnRun>& runs, uint32_t* dst,
                        int dstWidth);
void Yuy2RowToRgb32ScaledSse2(const uint8_t* src, int srcWidth, uint32_t* dst, int dstWidth,
                              const int* columns);
void Yuy2RowToRgb32ScaledAvx2(const uint8_t* src, int srcWidth, uint32_t* dst, int dstWidth,
                              const int* columns);
void Yuy2RowToRgb32ScaledAvx512(const uint8_t* src, int srcWidth, uint32_t* dst, int dstWidth,
                                const int* columns);
// The source row or column shown at destination position d of n, of a source of m.
inline int NearestSource(int d, int n, int m) {
    return static_cast<int>((2 * static_cast<long long>(d) + 1) * m /
                            (2 * static_cast<long long>(n)));
}

// Caption overlay sizes for a picture size and font scale (integer arithmetic).
struct CaptionSize {
    int widthPercent;
    int heightPercent;
    int bitmapWidth;
    int bitmapHeight;
    int fontHeight;
};
CaptionSize CaptionGeometry(int pictureWidth, int pictureHeight, int fontScale);

// RGB to YUV for the caption: Y = 0.299 R + 0.587 G + 0.114 B,
// U = (B - Y) * 0.565 + 128, V = (R - Y) * 0.713 + 128, each cut to an integer
// (U and V clamped to 0..255). brightness is a percentage applied to Y.
struct Yuv {
    uint8_t y, u, v;
};
Yuv RgbToYuv(int r, int g, int b, int brightness = 100);

// Blends a caption bitmap (24-bit blue-green-red, bottom row first, rows of
// bitmapWidth * 3 bytes) into a YUY2 surface at (x, y): pixels equal to the
// key colour are skipped, others write their luma, and the chroma of each
// even bitmap column goes to the start of its surface pixel pair so U and V
// land in their own bytes. Nothing is written outside surfaceWidth x surfaceHeight.
struct CaptionBitmap {
    const uint8_t* bgr;
    int width;
    int height;
    uint8_t keyR, keyG, keyB;
};
void BlendCaption(const CaptionBitmap& caption, uint8_t* surface, int pitch, int surfaceWidth,
                  int surfaceHeight, int x, int y);

// A rectangle in window pixels: left and top inclusive, right and bottom exclusive.
struct ViewRect {
    int left, top, right, bottom;
};

// Where a picture is shown inside a tile of the given size: inside its
// one-pixel border, (1, 1) to (width - 2, height - 2).
ViewRect DestinationRect(int viewWidth, int viewHeight);

}  // namespace livewnd
