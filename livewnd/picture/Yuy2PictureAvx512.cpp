// AVX-512 twins of the RGB conversions of Yuy2PictureAvx2.cpp: thirty-two
// pixels a step, the same exact sums and the same cut. Built with
// -mavx512f -mavx512bw -mfma; called only on CPUs that have all three.
#include "livewnd/picture/Yuy2Picture.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace livewnd {

namespace {

// As the AVX2 file's Cut: one fused step, exact for every sum the
// conversion makes.
inline __m512i Cut(__m512i sum) {
    return _mm512_cvttps_epi32(
        _mm512_fmadd_ps(_mm512_cvtepi32_ps(sum), _mm512_set1_ps(0.001f), _mm512_set1_ps(0.0005f)));
}

// Thirty-two pixels to thirty-two 0xFFRRGGBB words at d; y, u and v hold
// Y - 16, U - 128 and V - 128 as signed 16-bit lanes, in pixel order.
inline void ConvertThirtyTwo(__m512i y, __m512i u, __m512i v, uint32_t* d) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i kR = _mm512_set1_epi32(static_cast<int>((1596u << 16) | 1164u));
    const __m512i kB = _mm512_set1_epi32(static_cast<int>((2018u << 16) | 1164u));
    const __m512i kGv =
        _mm512_set1_epi32(static_cast<int>((static_cast<uint32_t>(-813) << 16) | 1164u));
    const __m512i kGu = _mm512_set1_epi32(0xFFFF & -391);
    // The unpacks work inside each 128-bit quarter: in quarter k, "lo" holds
    // pixels 8k to 8k+3 and "hi" 8k+4 to 8k+7; the signed packing puts each
    // quarter back in order.
    const __m512i yvLo = _mm512_unpacklo_epi16(y, v);
    const __m512i yvHi = _mm512_unpackhi_epi16(y, v);
    const __m512i yuLo = _mm512_unpacklo_epi16(y, u);
    const __m512i yuHi = _mm512_unpackhi_epi16(y, u);
    const __m512i uLo = _mm512_unpacklo_epi16(u, zero);
    const __m512i uHi = _mm512_unpackhi_epi16(u, zero);
    const __m512i r16 =
        _mm512_packs_epi32(Cut(_mm512_madd_epi16(yvLo, kR)), Cut(_mm512_madd_epi16(yvHi, kR)));
    const __m512i g16 = _mm512_packs_epi32(
        Cut(_mm512_add_epi32(_mm512_madd_epi16(yvLo, kGv), _mm512_madd_epi16(uLo, kGu))),
        Cut(_mm512_add_epi32(_mm512_madd_epi16(yvHi, kGv), _mm512_madd_epi16(uHi, kGu))));
    const __m512i b16 =
        _mm512_packs_epi32(Cut(_mm512_madd_epi16(yuLo, kB)), Cut(_mm512_madd_epi16(yuHi, kB)));
    const __m512i r8 = _mm512_packus_epi16(r16, r16);
    const __m512i g8 = _mm512_packus_epi16(g16, g16);
    const __m512i b8 = _mm512_packus_epi16(b16, b16);
    const __m512i bg = _mm512_unpacklo_epi8(b8, g8);
    const __m512i ra = _mm512_unpacklo_epi8(r8, _mm512_set1_epi8(static_cast<char>(0xFF)));
    // Quarter k of lo: pixels 8k to 8k+3; of hi: 8k+4 to 8k+7.
    const __m512i lo = _mm512_unpacklo_epi16(bg, ra);
    const __m512i hi = _mm512_unpackhi_epi16(bg, ra);
    _mm512_storeu_si512(
        d, _mm512_permutex2var_epi64(lo, _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11), hi));
    _mm512_storeu_si512(
        d + 16, _mm512_permutex2var_epi64(lo, _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15), hi));
}

// Thirty-two pixels (sixteen YUY2 pairs, 64 bytes).
inline void ConvertThirtyTwoPairs(const uint8_t* s, uint32_t* d) {
    const __m512i raw = _mm512_loadu_si512(s);
    const __m512i low16 = _mm512_set1_epi32(0xFFFF);
    const __m512i y =
        _mm512_sub_epi16(_mm512_and_si512(raw, _mm512_set1_epi16(0x00FF)), _mm512_set1_epi16(16));
    const __m512i uv = _mm512_srli_epi16(raw, 8);
    const __m512i u32 = _mm512_and_si512(uv, low16);
    const __m512i v32 = _mm512_srli_epi32(uv, 16);
    const __m512i chroma = _mm512_set1_epi16(128);
    const __m512i u = _mm512_sub_epi16(_mm512_or_si512(u32, _mm512_slli_epi32(u32, 16)), chroma);
    const __m512i v = _mm512_sub_epi16(_mm512_or_si512(v32, _mm512_slli_epi32(v32, 16)), chroma);
    ConvertThirtyTwo(y, u, v, d);
}

// The pair word (Y0 U Y1 V) of each of sixteen destination pixels whose
// columns lie within the sixteen pairs from their first one's, read whole;
// false when they lie further apart.
inline bool PairsOfSixteen(const uint8_t* src, int pairs, const int* columns, __m512i* words,
                           __m512i* cols) {
    const int base = std::min(columns[0] >> 1, pairs - 16);
    if (base < 0 || (columns[15] >> 1) - base > 15) {
        return false;
    }
    *cols = _mm512_loadu_si512(columns);
    const __m512i row = _mm512_loadu_si512(src + 4 * static_cast<ptrdiff_t>(base));
    *words = _mm512_permutexvar_epi32(
        _mm512_sub_epi32(_mm512_srai_epi32(*cols, 1), _mm512_set1_epi32(base)), row);
    return true;
}

// The same words put together one pixel at a time.
inline void PairsOfSixteenAlone(const uint8_t* src, const int* columns, __m512i* words,
                                __m512i* cols) {
    alignas(64) uint32_t w[16];
    for (int k = 0; k < 16; ++k) {
        std::memcpy(&w[k], src + 4 * (columns[k] >> 1), 4);
    }
    *cols = _mm512_loadu_si512(columns);
    *words = _mm512_load_si512(w);
}

// Thirty-two destination pixels from their pair words and columns: each
// takes the luma of its column's side and its pair's chroma.
inline void ConvertThirtyTwoFromPairs(__m512i p0, __m512i p1, __m512i c0, __m512i c1, uint32_t* d) {
    const __m512i low8 = _mm512_set1_epi32(0xFF);
    const __m512i one = _mm512_set1_epi32(1);
    const auto luma = [&](__m512i p, __m512i c) {
        return _mm512_and_si512(
            _mm512_srlv_epi32(p, _mm512_slli_epi32(_mm512_and_si512(c, one), 4)), low8);
    };
    // Samples are below 256, so the signed packing keeps them; it works per
    // 128-bit quarter, and the permute restores the order.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    const auto pack = [&](__m512i a, __m512i b) {
        return _mm512_permutexvar_epi64(order, _mm512_packs_epi32(a, b));
    };
    const __m512i y = pack(luma(p0, c0), luma(p1, c1));
    const __m512i u = pack(_mm512_and_si512(_mm512_srli_epi32(p0, 8), low8),
                           _mm512_and_si512(_mm512_srli_epi32(p1, 8), low8));
    const __m512i v = pack(_mm512_srli_epi32(p0, 24), _mm512_srli_epi32(p1, 24));
    const __m512i chroma = _mm512_set1_epi16(128);
    ConvertThirtyTwo(_mm512_sub_epi16(y, _mm512_set1_epi16(16)), _mm512_sub_epi16(u, chroma),
                     _mm512_sub_epi16(v, chroma), d);
}

// Thirty-two destination pixels of a row of `pairs` pairs (at least
// sixteen).
inline void ConvertThirtyTwoColumns(const uint8_t* src, int pairs, const int* columns,
                                    uint32_t* d) {
    __m512i p0, p1, c0, c1;
    if (!PairsOfSixteen(src, pairs, columns, &p0, &c0)) {
        PairsOfSixteenAlone(src, columns, &p0, &c0);
    }
    if (!PairsOfSixteen(src, pairs, columns + 16, &p1, &c1)) {
        PairsOfSixteenAlone(src, columns + 16, &p1, &c1);
    }
    ConvertThirtyTwoFromPairs(p0, p1, c0, c1, d);
}

}  // namespace

void Yuy2ToRgb32Avx512(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst,
                       int dstStride) {
    const int simdWidth = width & ~31;
    for (int r = 0; r < height; ++r) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(r) * srcPitch;
        uint32_t* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
        for (int x = 0; x < simdWidth; x += 32) {
            ConvertThirtyTwoPairs(s + 2 * x, d + x);
        }
        if (simdWidth < width && width >= 32 && width % 2 == 0) {
            // The last thirty-two overlap the ones before them (whole pairs).
            ConvertThirtyTwoPairs(s + 2 * (width - 32), d + width - 32);
        } else if (simdWidth < width) {
            Yuy2ToRgb32Avx2(s + 2 * simdWidth, srcPitch, width - simdWidth, 1, d + simdWidth,
                            dstStride);
        }
    }
}

void Yuy2RowToRgb32ScaledAvx512(const uint8_t* src, int srcWidth, uint32_t* dst, int dstWidth,
                                const int* columns) {
    if (srcWidth == dstWidth) {
        Yuy2ToRgb32Avx512(src, 0, srcWidth, 1, dst, 0);
        return;
    }
    if (Yuy2ScaledByWholeRow(srcWidth, dstWidth)) {
        alignas(64) uint32_t row[kMaxWholeRow];
        Yuy2ToRgb32Avx512(src, 0, srcWidth, 1, row, 0);
        PickColumns(row, srcWidth, columns, dst, dstWidth);
        return;
    }
    if (dstWidth < 32 || srcWidth < 32) {
        Yuy2RowToRgb32ScaledAvx2(src, srcWidth, dst, dstWidth, columns);
        return;
    }
    // The last thirty-two overlap the ones before them rather than leaving a
    // tail.
    for (int x = 0; x < dstWidth; x += 32) {
        const int at = std::min(x, dstWidth - 32);
        ConvertThirtyTwoColumns(src, srcWidth / 2, columns + at, dst + at);
    }
}

}  // namespace livewnd
