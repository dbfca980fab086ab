/*
 * Converts one row of planar YUV, with chroma at half width, into packed YUV or RGB pixels. The
 * packed YUV layouts only interleave bytes; the RGB ones share YuvToRgb8 for the arithmetic and
 * differ in how they pack its three 16-bit channels. Each converter runs its vector loop while a
 * whole group fits, then passes the pixel count reached to TailRow, which has the reference code
 * finish the row. OutputRowsSse2 hands out the converters as a table.
 */
#include "decoder/simd/output_sse2.h"

#include <emmintrin.h>

#include <cstring>

#include "decoder/output.h"

namespace vdec {
namespace {

// Groups of 16 pixels go through the vector path; a short tail (widths that are
// not multiples of 16) falls back to the reference row code.
void TailRow(int format, int done, const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d,
             int w, int bytesPerPixel) {
    // `done` is a multiple of 8 in every caller, so done / 2 lands exactly on the chroma sample of
    // that pixel. A 50-pixel YUY2 row leaves 2 pixels, read from luma 48 and chroma 24 and written
    // at byte 96.
    if (done < w) {
        OutputRowRef(format)(y + done, u + done / 2, v + done / 2, d + done * bytesPerPixel,
                             w - done);
    }
}

__m128i Load64(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
__m128i Load128(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void Store128(uint8_t* p, __m128i x) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
}

// 32 pixels a step with whole 16-byte chroma loads, then 16 at a time.
template <bool kChromaFirst>
__m128i Interleave(bool high, __m128i yy, __m128i uv) {
    // Chroma first gives the byte order U Y V Y, luma first Y U Y V; `high` picks pixels 8-15 of
    // yy.
    if (kChromaFirst) {
        return high ? _mm_unpackhi_epi8(uv, yy) : _mm_unpacklo_epi8(uv, yy);
    }
    return high ? _mm_unpackhi_epi8(yy, uv) : _mm_unpacklo_epi8(yy, uv);
}

template <bool kChromaFirst>
void RowPacked(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    int i = 0;
    for (; i + 32 <= w; i += 32) {
        const __m128i uu = Load128(u + i / 2);
        const __m128i vv = Load128(v + i / 2);
        // uvLo holds the U V pairs of pixels 0-15 and uvHi those of 16-31, hence y0 goes with the
        // first and y1 with the second.
        const __m128i uvLo = _mm_unpacklo_epi8(uu, vv);
        const __m128i uvHi = _mm_unpackhi_epi8(uu, vv);
        const __m128i y0 = Load128(y + i);
        const __m128i y1 = Load128(y + i + 16);
        Store128(d + 2 * i, Interleave<kChromaFirst>(false, y0, uvLo));
        Store128(d + 2 * i + 16, Interleave<kChromaFirst>(true, y0, uvLo));
        Store128(d + 2 * i + 32, Interleave<kChromaFirst>(false, y1, uvHi));
        Store128(d + 2 * i + 48, Interleave<kChromaFirst>(true, y1, uvHi));
    }
    for (; i + 16 <= w; i += 16) {
        const __m128i yy = Load128(y + i);
        const __m128i uv = _mm_unpacklo_epi8(Load64(u + i / 2), Load64(v + i / 2));
        Store128(d + 2 * i, Interleave<kChromaFirst>(false, yy, uv));
        Store128(d + 2 * i + 16, Interleave<kChromaFirst>(true, yy, uv));
    }
    TailRow(kChromaFirst ? VDEC_OUT_UYVY : VDEC_OUT_YUY2, i, y, u, v, d, w, 2);
}

void RowYuy2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    RowPacked<false>(y, u, v, d, w);
}

void RowUyvy(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    RowPacked<true>(y, u, v, d, w);
}

// Eight pixels of R, G and B as 16-bit lanes, already clamped to 0..255.
struct Rgb8 {
    __m128i r, g, b;
};

// 8 luminance samples and the 4 chrominance samples that serve them (each used twice).
Rgb8 YuvToRgb8(const uint8_t* y, const uint8_t* u, const uint8_t* v) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    // The saturating subtraction holds luma below 16 at 0. The shift by 3 and the high half of the
    // product together scale by 9576 / 8192: luma 235 gives 219 * 8 * 9576 >> 16 = 255.
    __m128i yy = _mm_subs_epu8(Load64(y), _mm_set1_epi8(16));
    yy = _mm_slli_epi16(_mm_unpacklo_epi8(yy, zero), 3);
    yy = _mm_mulhi_epi16(yy, _mm_set1_epi16(9576));
    uint32_t u4, v4;
    std::memcpy(&u4, u, 4);
    std::memcpy(&v4, v, 4);
    __m128i uu = _mm_cvtsi32_si128(static_cast<int>(u4));
    __m128i vv = _mm_cvtsi32_si128(static_cast<int>(v4));
    uu = _mm_unpacklo_epi8(uu, uu);  // each chroma sample for two pixels
    vv = _mm_unpacklo_epi8(vv, vv);
    // Centred on 128 and times 8, chroma stays within -1024..1016, well inside a signed 16-bit
    // lane.
    uu = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(uu, zero), bias), 3);
    vv = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(vv, zero), bias), 3);
    const __m128i r = _mm_mulhi_epi16(vv, _mm_set1_epi16(13123));
    // Each product is rounded down on its own before the sum, and merging the two would change
    // results: U 129 and V 131 give -1 and -3, so -4, where one shift of the summed products gives
    // -3.
    const __m128i g = _mm_adds_epi16(_mm_mulhi_epi16(uu, _mm_set1_epi16(-3218)),
                                     _mm_mulhi_epi16(vv, _mm_set1_epi16(-6686)));
    const __m128i b = _mm_mulhi_epi16(uu, _mm_set1_epi16(16591));
    const __m128i lo = zero;
    const __m128i hi = _mm_set1_epi16(255);
    auto clamp = [&](__m128i x) { return _mm_min_epi16(_mm_max_epi16(x, lo), hi); };
    return {clamp(_mm_adds_epi16(yy, r)), clamp(_mm_adds_epi16(yy, g)),
            clamp(_mm_adds_epi16(yy, b))};
}

// Four BGR0 pixels per half, 8 pixels in all.
void Bgr0x8(const Rgb8& c, __m128i* lo, __m128i* hi) {
    // Relies on the clamp to 0..255: a negative or wider blue would spill into the green byte.
    const __m128i bg = _mm_or_si128(c.b, _mm_slli_epi16(c.g, 8));
    const __m128i r0 = c.r;
    *lo = _mm_unpacklo_epi16(bg, r0);
    *hi = _mm_unpackhi_epi16(bg, r0);
}

void RowRgb32(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    int i = 0;
    for (; i + 8 <= w; i += 8) {
        __m128i lo, hi;
        Bgr0x8(YuvToRgb8(y + i, u + i / 2, v + i / 2), &lo, &hi);
        Store128(d + 4 * i, lo);
        Store128(d + 4 * i + 16, hi);
    }
    TailRow(VDEC_OUT_RGB32_TOPDOWN, i, y, u, v, d, w, 4);
}

// Squeezes four BGR0 pixels into 12 bytes (bytes 0-11 of the result).
__m128i PackBgr4(__m128i x) {
    // Closes the gap inside each 64-bit half: the first pixel keeps bytes 0-2 and the second moves
    // from bytes 4-6 to 3-5.
    const __m128i low24 = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i pair = _mm_or_si128(
        _mm_and_si128(x, low24), _mm_and_si128(_mm_srli_epi64(x, 8), _mm_slli_epi64(low24, 24)));
    // Each half now has 6 useful bytes. The low ones stay and the high ones move from bytes 8-13
    // to 6-11, right behind them.
    const __m128i lane0 = _mm_and_si128(pair, _mm_set_epi32(0, 0, 0x0000FFFF, -1));
    const __m128i lane1 =
        _mm_srli_si128(_mm_and_si128(pair, _mm_set_epi32(0x0000FFFF, -1, 0, 0)), 2);
    return _mm_or_si128(lane0, lane1);
}

// Stores exactly 12 bytes, so the last pixel of the picture is the last byte written.
void Store12(uint8_t* d, __m128i x) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), x);
    const uint32_t tail = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 8)));
    std::memcpy(d + 8, &tail, 4);
}

void RowRgb24(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    int i = 0;
    for (; i + 8 <= w; i += 8) {
        __m128i lo, hi;
        Bgr0x8(YuvToRgb8(y + i, u + i / 2, v + i / 2), &lo, &hi);
        Store12(d + 3 * i, PackBgr4(lo));
        Store12(d + 3 * i + 12, PackBgr4(hi));
    }
    TailRow(VDEC_OUT_RGB24_TOPDOWN, i, y, u, v, d, w, 3);
}

// Packs the top 5 bits of each channel into a 16-bit pixel. Green gets 5 bits in both layouts:
// with kGShift 6, bit 5 stays 0 and white becomes 0xFFDF. `format` is used only for the tail and
// must name the layout that the shifts produce.
template <int kRShift, int kGShift>
void Row16(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w, int format) {
    int i = 0;
    for (; i + 8 <= w; i += 8) {
        const Rgb8 c = YuvToRgb8(y + i, u + i / 2, v + i / 2);
        const __m128i px =
            _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(c.r, 3), kRShift),
                                      _mm_slli_epi16(_mm_srli_epi16(c.g, 3), kGShift)),
                         _mm_srli_epi16(c.b, 3));
        Store128(d + 2 * i, px);
    }
    TailRow(format, i, y, u, v, d, w, 2);
}

void RowRgb555(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    Row16<10, 5>(y, u, v, d, w, VDEC_OUT_RGB555_TOPDOWN);
}

void RowRgb565(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* d, int w) {
    Row16<11, 6>(y, u, v, d, w, VDEC_OUT_RGB565_TOPDOWN);
}

}  // namespace

// The initialiser is positional and the functions share one signature, so a swapped pair would
// still compile. InitOutputAvx2 sets just yuy2 and uyvy, so where both are used this table must be
// assigned first.
OutputRows OutputRowsSse2() {
    return {RowYuy2, RowUyvy, RowRgb32, RowRgb24, RowRgb555, RowRgb565};
}

}  // namespace vdec
