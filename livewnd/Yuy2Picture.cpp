/*
 * Works on packed YUY2 pictures, where four bytes Y0 U Y1 V describe two neighbouring pixels. It
 * copies and deinterlaces them, converts them to RGB through one shared set of lookup tables, and
 * blends caption bitmaps straight into the YUY2 bytes. The functions keep no state between calls
 * apart from those tables, which are built once on first use. Buffers belong to the caller and
 * must be large enough for the sizes and pitches given.
 */
#include "livewnd/Yuy2Picture.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace livewnd {

namespace {

// The odd line is replaced when its combing measure passes this value.
constexpr int kCombThreshold = 73;
// Weight of the neighbours' own difference, which keeps real edges sharp.
constexpr int kEdgeWeight = 625;

inline uint8_t Clamp255(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Per-sample terms of the BT.601 conversion in thousandths, so that the sum
// and the final division are exact.
struct YuvTables {
    std::array<int32_t, 256> y;   // 1164 (Y - 16)
    std::array<int32_t, 256> rv;  // 1596 (V - 128)
    std::array<int32_t, 256> gv;  // -813 (V - 128)
    std::array<int32_t, 256> gu;  // -391 (U - 128)
    std::array<int32_t, 256> bu;  // 2018 (U - 128)
    YuvTables() {
        for (int i = 0; i < 256; ++i) {
            y[static_cast<size_t>(i)] = 1164 * (i - 16);
            rv[static_cast<size_t>(i)] = 1596 * (i - 128);
            gv[static_cast<size_t>(i)] = -813 * (i - 128);
            gu[static_cast<size_t>(i)] = -391 * (i - 128);
            bu[static_cast<size_t>(i)] = 2018 * (i - 128);
        }
    }
};

// A function-local static is built on the first call, and C++ makes that construction thread-safe.
const YuvTables& Tables() {
    static const YuvTables tables;
    return tables;
}

// Negative sums clamp to 0 whichever way the division rounds, so plain
// integer division (towards zero) gives the cut-and-clamp result.
inline uint8_t FromThousandths(int32_t v) {
    if (v <= 0) {
        return 0;
    }
    // Luma 235 with neutral chroma gives 1164 * 219 = 254916, so 254; luma 255 gives 278, which is
    // cut to 255.
    const int32_t q = v / 1000;
    return q > 255 ? 255 : static_cast<uint8_t>(q);
}

struct PairRgb {
    Rgb p0, p1;
};

inline PairRgb ConvertPair(const YuvTables& t, const uint8_t* s) {
    // Both pixels share one U and one V, so the chroma terms are looked up once and added to each
    // pixel's own luma term.
    const int32_t rv = t.rv[s[3]];
    const int32_t g = t.gv[s[3]] + t.gu[s[1]];
    const int32_t bu = t.bu[s[1]];
    const int32_t y0 = t.y[s[0]];
    const int32_t y1 = t.y[s[2]];
    return {{FromThousandths(y0 + rv), FromThousandths(y0 + g), FromThousandths(y0 + bu)},
            {FromThousandths(y1 + rv), FromThousandths(y1 + g), FromThousandths(y1 + bu)}};
}

void DeinterlaceRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, int rowBytes,
                    uint8_t* out) {
    for (int i = 0; i + 1 < rowBytes; i += 2) {
        // Even bytes are luma and each is followed by a chroma byte. The luma test decides for
        // both, so a sample never mixes new luma with old chroma.
        if (CombingAt(a[i], b[i], c[i])) {
            // Halving before adding keeps the sum within a byte, at the cost of the lowest bits:
            // 255 and 255 give 254.
            out[i] = static_cast<uint8_t>((a[i] >> 1) + (c[i] >> 1));
            out[i + 1] = static_cast<uint8_t>((a[i + 1] >> 1) + (c[i + 1] >> 1));
        } else {
            out[i] = b[i];
            out[i + 1] = b[i + 1];
        }
    }
}

}  // namespace

void CopyYuy2(const uint8_t* src, int width, int height, uint8_t* dst, int pitch, bool flip) {
    const size_t rowBytes = static_cast<size_t>(width) * 2;
    for (int r = 0; r < height; ++r) {
        // With flip the first output row comes from the last source row. Source rows lie without
        // padding, while pitch applies to the destination only.
        const int from = flip ? height - 1 - r : r;
        std::memcpy(dst + static_cast<ptrdiff_t>(r) * pitch,
                    src + rowBytes * static_cast<size_t>(from), rowBytes);
    }
}

bool CombingAt(uint8_t a, uint8_t b, uint8_t c) {
    const int ha = a >> 1;
    const int hb = b >> 1;
    const int hc = c >> 1;
    // The products stay inside 16 bits for halved samples (0..127).
    const int16_t metric =
        static_cast<int16_t>((ha - hb) * (hc - hb) - kEdgeWeight * (((ha - hc) * (ha - hc)) >> 12));
    return metric > kCombThreshold;
}

void DeinterlaceYuy2(const uint8_t* src, int rowBytes, int rows, uint8_t* dst, int pitch) {
    if (rows <= 0 || rowBytes <= 0) {
        return;
    }
    const auto row = [&](int r) { return src + static_cast<ptrdiff_t>(r) * rowBytes; };
    const auto out = [&](int r) { return dst + static_cast<ptrdiff_t>(r) * pitch; };
    const size_t n = static_cast<size_t>(rowBytes);
    std::memcpy(out(0), row(0), n);
    // Even rows are copied and odd rows are filtered between their two neighbours. With six rows k
    // runs over 0 and 1, so rows 1 and 3 are filtered and rows 2 and 4 copied.
    for (int k = 0; k <= rows / 2 - 2; ++k) {
        const int odd = 2 * k + 1;
        DeinterlaceRow(row(odd - 1), row(odd), row(odd + 1), rowBytes, out(odd));
        std::memcpy(out(odd + 1), row(odd + 1), n);
    }
    // The last row has no neighbour below it to compare with, so it is copied unfiltered.
    if (rows > 1) {
        std::memcpy(out(rows - 1), row(rows - 1), n);
    }
}

Rgb YuvToRgb(int y, int u, int v) {
    const YuvTables& t = Tables();
    // Inputs outside 0..255 are clamped first because they index the 256-entry tables.
    const auto idx = [](int s) { return static_cast<size_t>(std::clamp(s, 0, 255)); };
    const int32_t yy = t.y[idx(y)];
    return {FromThousandths(yy + t.rv[idx(v)]), FromThousandths(yy + t.gv[idx(v)] + t.gu[idx(u)]),
            FromThousandths(yy + t.bu[idx(u)])};
}

void Yuy2ToBgr24(const uint8_t* src, int srcPitch, int width, int height, uint8_t* dst) {
    const YuvTables& t = Tables();
    for (int r = 0; r < height; ++r) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(r) * srcPitch;
        uint8_t* d = dst + static_cast<ptrdiff_t>(r) * width * 3;
        // Pixels are written in pairs as blue, green, red, and output rows follow each other
        // without padding. A caller that needs aligned rows must arrange that itself.
        for (int x = 0; x + 1 < width; x += 2, s += 4, d += 6) {
            const PairRgb p = ConvertPair(t, s);
            d[0] = p.p0.b;
            d[1] = p.p0.g;
            d[2] = p.p0.r;
            d[3] = p.p1.b;
            d[4] = p.p1.g;
            d[5] = p.p1.r;
        }
    }
}

void Yuy2ToRgb32(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst,
                 int dstStride) {
    const YuvTables& t = Tables();
    const auto pack = [](Rgb c) {
        return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b};
    };
    for (int r = 0; r < height; ++r) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(r) * srcPitch;
        // dstStride counts 32-bit pixels, not bytes, whereas srcPitch counts bytes. The alpha byte
        // is always opaque.
        uint32_t* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
        for (int x = 0; x + 1 < width; x += 2, s += 4, d += 2) {
            const PairRgb p = ConvertPair(t, s);
            d[0] = pack(p.p0);
            d[1] = pack(p.p1);
        }
    }
}

CaptionSize CaptionGeometry(int pictureWidth, int pictureHeight, int fontScale) {
    CaptionSize s{};
    // Sizes are scaled from a 352 x 240 picture, which gives a 200 x 20 bitmap; 704 x 480 gives
    // 400 x 40. fontScale is therefore the font height in pixels at 240 lines, so 16 becomes 32 at
    // 480.
    s.widthPercent = pictureWidth * 100 / 352;
    s.heightPercent = pictureHeight * 100 / 240;
    s.bitmapWidth = s.widthPercent * 2;
    s.bitmapHeight = s.heightPercent * 20 / 100;
    s.fontHeight = s.heightPercent * fontScale / 100;
    return s;
}

Yuv RgbToYuv(int r, int g, int b, int brightness) {
    int y = static_cast<int>(0.299 * r + 0.587 * g + 0.114 * b);
    // brightness is a percentage applied to luma before U and V are derived from it, so it shifts
    // the chroma as well. At 100, pure red (255, 0, 0) gives Y 76, U 85 and V 255.
    y = std::min(255, y * brightness / 100);
    const int u = static_cast<int>((b - y) * 0.565 + 128);
    const int v = static_cast<int>((r - y) * 0.713 + 128);
    return {Clamp255(y), Clamp255(u), Clamp255(v)};
}

void BlendCaption(const CaptionBitmap& caption, uint8_t* surface, int pitch, int surfaceWidth,
                  int surfaceHeight, int x, int y) {
    if (caption.bgr == nullptr || surface == nullptr || x < 0 || y < 0) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(caption.width) * 3;
    for (int n = 0; n < caption.height; ++n) {
        const int sy = y + n;
        if (sy >= surfaceHeight) {
            break;
        }
        // The bitmap is stored bottom row first; reading it from the end keeps
        // the caption upright.
        const uint8_t* row = caption.bgr + rowBytes * static_cast<size_t>(caption.height - 1 - n);
        uint8_t* line = surface + static_cast<ptrdiff_t>(sy) * pitch;
        for (int i = 0; i < caption.width; ++i) {
            const int sx = x + i;
            if (sx >= surfaceWidth) {
                break;
            }
            const uint8_t b = row[3 * i];
            const uint8_t g = row[3 * i + 1];
            const uint8_t r = row[3 * i + 2];
            // Only an exact match with the key colour is transparent; such a pixel leaves the
            // picture's bytes as they are.
            if (r == caption.keyR && g == caption.keyG && b == caption.keyB) {
                continue;
            }
            const Yuv c = RgbToYuv(r, g, b);
            line[2 * sx] = c.y;
            // One U and V pair serves two pixels, so only even caption columns set it. The surface
            // column is rounded down to the start of its pair: at x = 5 the first column writes
            // luma byte 10 and chroma bytes 9 and 11.
            if ((i & 1) == 0) {
                const int pair = sx & ~1;
                // Keeps the V byte, which belongs to the pair's second pixel, inside the row.
                if (pair + 1 < surfaceWidth) {
                    line[2 * pair + 1] = c.u;
                    line[2 * pair + 3] = c.v;
                }
            }
        }
    }
}

ViewRect DestinationRect(int viewWidth, int viewHeight) {
    // Starting at 1, 1 leaves the view's top row and left column uncovered. A view two pixels wide
    // or high gives 0 here, and a smaller one a negative value.
    return {1, 1, viewWidth - 2, viewHeight - 2};
}

}  // namespace livewnd
