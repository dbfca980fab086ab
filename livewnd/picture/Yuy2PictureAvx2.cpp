// AVX2 twins of the RGB conversions of Yuy2Picture.cpp: sixteen pixels a
// step, the same exact sums and the same cut. Built with -mavx2 -mfma; called
// only on CPUs that have both.
#include "livewnd/picture/Yuy2Picture.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace livewnd {

namespace {

// As CutThousandths of the SSE2 file, in one fused step: sum / 1000 lies a
// multiple of 0.001 from an integer, so sum * 0.001 + 0.0005 lies at least
// 0.0005 from one; a single rounding of the fused product (sums stay below
// 2^20, so its error is below 0.0001) never crosses it, and the cut is exact.
inline __m256i Cut(__m256i sum) {
    const __m256 thousandth = _mm256_set1_ps(0.001f);
    const __m256 half = _mm256_set1_ps(0.0005f);
    return _mm256_cvttps_epi32(_mm256_fmadd_ps(_mm256_cvtepi32_ps(sum), thousandth, half));
}

// Sixteen pixels to sixteen 0xFFRRGGBB words at d; y, u and v hold Y - 16,
// U - 128 and V - 128 as signed 16-bit lanes, in pixel order.
inline void ConvertSixteen(__m256i y, __m256i u, __m256i v, uint32_t* d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i kR = _mm256_set1_epi32(static_cast<int>((1596u << 16) | 1164u));
    const __m256i kB = _mm256_set1_epi32(static_cast<int>((2018u << 16) | 1164u));
    const __m256i kGv =
        _mm256_set1_epi32(static_cast<int>((static_cast<uint32_t>(-813) << 16) | 1164u));
    const __m256i kGu = _mm256_set1_epi32(0xFFFF & -391);
    // The unpacks work inside each 128-bit half: "lo" holds pixels 0-3 and
    // 8-11, "hi" 4-7 and 12-15; the signed packing puts them back in order.
    const __m256i yvLo = _mm256_unpacklo_epi16(y, v);
    const __m256i yvHi = _mm256_unpackhi_epi16(y, v);
    const __m256i yuLo = _mm256_unpacklo_epi16(y, u);
    const __m256i yuHi = _mm256_unpackhi_epi16(y, u);
    const __m256i uLo = _mm256_unpacklo_epi16(u, zero);
    const __m256i uHi = _mm256_unpackhi_epi16(u, zero);
    const __m256i r16 =
        _mm256_packs_epi32(Cut(_mm256_madd_epi16(yvLo, kR)), Cut(_mm256_madd_epi16(yvHi, kR)));
    const __m256i g16 = _mm256_packs_epi32(
        Cut(_mm256_add_epi32(_mm256_madd_epi16(yvLo, kGv), _mm256_madd_epi16(uLo, kGu))),
        Cut(_mm256_add_epi32(_mm256_madd_epi16(yvHi, kGv), _mm256_madd_epi16(uHi, kGu))));
    const __m256i b16 =
        _mm256_packs_epi32(Cut(_mm256_madd_epi16(yuLo, kB)), Cut(_mm256_madd_epi16(yuHi, kB)));
    const __m256i r8 = _mm256_packus_epi16(r16, r16);
    const __m256i g8 = _mm256_packus_epi16(g16, g16);
    const __m256i b8 = _mm256_packus_epi16(b16, b16);
    const __m256i bg = _mm256_unpacklo_epi8(b8, g8);
    const __m256i ra = _mm256_unpacklo_epi8(r8, _mm256_set1_epi8(static_cast<char>(0xFF)));
    // Pixels 0-3 | 8-11 and 4-7 | 12-15.
    const __m256i lo = _mm256_unpacklo_epi16(bg, ra);
    const __m256i hi = _mm256_unpackhi_epi16(bg, ra);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
}

// Sixteen pixels (eight YUY2 pairs, 32 bytes).
inline void ConvertSixteenPairs(const uint8_t* s, uint32_t* d) {
    const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i y =
        _mm256_sub_epi16(_mm256_and_si256(raw, _mm256_set1_epi16(0x00FF)), _mm256_set1_epi16(16));
    const __m256i uv = _mm256_srli_epi16(raw, 8);
    const __m256i u32 = _mm256_and_si256(uv, low16);
    const __m256i v32 = _mm256_srli_epi32(uv, 16);
    const __m256i chroma = _mm256_set1_epi16(128);
    const __m256i u = _mm256_sub_epi16(_mm256_or_si256(u32, _mm256_slli_epi32(u32, 16)), chroma);
    const __m256i v = _mm256_sub_epi16(_mm256_or_si256(v32, _mm256_slli_epi32(v32, 16)), chroma);
    ConvertSixteen(y, u, v, d);
}

// Sixteen pixel words (Y in the low byte, U in byte 1, V in byte 3; eight in
// each vector) to sixteen 0xFFRRGGBB words at d.
inline void ConvertSixteenWords(__m256i w0, __m256i w1, uint32_t* d) {
    const __m256i low8 = _mm256_set1_epi32(0xFF);
    // Each sample is below 256, so the signed packing keeps it; the packing
    // works per 128-bit half, and the permute restores the order.
    const auto sample = [&](int shift) {
        const __m256i packed =
            _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(w0, shift), low8),
                               _mm256_and_si256(_mm256_srli_epi32(w1, shift), low8));
        return _mm256_permute4x64_epi64(packed, 0xD8);
    };
    const __m256i chroma = _mm256_set1_epi16(128);
    ConvertSixteen(_mm256_sub_epi16(sample(0), _mm256_set1_epi16(16)),
                   _mm256_sub_epi16(sample(8), chroma), _mm256_sub_epi16(sample(24), chroma), d);
}

// Each lane's pixel word: the pair rel (0-15) of the sixteen in lo and hi,
// with the luma of its column's side.
inline __m256i WordsOfPairs(__m256i lo, __m256i hi, __m256i rel, __m256i columns) {
    const __m256i fromLo = _mm256_permutevar8x32_epi32(lo, rel);
    const __m256i fromHi = _mm256_permutevar8x32_epi32(hi, rel);
    const __m256i pairs =
        _mm256_blendv_epi8(fromLo, fromHi, _mm256_cmpgt_epi32(rel, _mm256_set1_epi32(7)));
    const __m256i lumaShift = _mm256_slli_epi32(_mm256_and_si256(columns, _mm256_set1_epi32(1)), 4);
    const __m256i luma =
        _mm256_and_si256(_mm256_srlv_epi32(pairs, lumaShift), _mm256_set1_epi32(0xFF));
    return _mm256_or_si256(
        _mm256_and_si256(pairs, _mm256_set1_epi32(static_cast<int>(0xFF00FF00u))), luma);
}

// The first pair of the eight neighbouring pairs of a row of `pairs` pairs
// that hold the columns of eight destination pixels, or -1 when they are
// further apart.
inline int EightPairsBase(const int* columns, int pairs) {
    const int base = std::min(columns[0] >> 1, pairs - 8);
    return base >= 0 && (columns[7] >> 1) - base <= 7 ? base : -1;
}

// The pair word of each of eight destination pixels, from the eight pairs
// from `base` on.
inline __m256i PairsOfEight(const uint8_t* src, int base, __m256i columns) {
    const __m256i pairs = _mm256_loadu_si256(
        reinterpret_cast<const __m256i*>(src + 4 * static_cast<ptrdiff_t>(base)));
    return _mm256_permutevar8x32_epi32(
        pairs, _mm256_sub_epi32(_mm256_srai_epi32(columns, 1), _mm256_set1_epi32(base)));
}

// Sixteen destination pixels from their pair words (Y0 U Y1 V) and columns:
// each takes the luma of its column's side and its pair's chroma.
inline void ConvertSixteenFromPairs(__m256i p0, __m256i p1, __m256i c0, __m256i c1, uint32_t* d) {
    const __m256i low8 = _mm256_set1_epi32(0xFF);
    const __m256i one = _mm256_set1_epi32(1);
    const auto luma = [&](__m256i p, __m256i c) {
        return _mm256_and_si256(
            _mm256_srlv_epi32(p, _mm256_slli_epi32(_mm256_and_si256(c, one), 4)), low8);
    };
    // Samples are below 256, so the signed packing keeps them; it works per
    // 128-bit half, and the permute restores the order.
    const auto order = [](__m256i a, __m256i b) {
        return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
    };
    const __m256i y = order(luma(p0, c0), luma(p1, c1));
    const __m256i u = order(_mm256_and_si256(_mm256_srli_epi32(p0, 8), low8),
                            _mm256_and_si256(_mm256_srli_epi32(p1, 8), low8));
    const __m256i v = order(_mm256_srli_epi32(p0, 24), _mm256_srli_epi32(p1, 24));
    const __m256i chroma = _mm256_set1_epi16(128);
    ConvertSixteen(_mm256_sub_epi16(y, _mm256_set1_epi16(16)), _mm256_sub_epi16(u, chroma),
                   _mm256_sub_epi16(v, chroma), d);
}

// Sixteen destination pixels of a row of `pairs` pairs. When the columns of
// each eight lie within eight neighbouring pairs (a picture shown at half its
// width or more), those pairs are read whole and each lane picks its own;
// when the sixteen lie within sixteen, likewise from two reads; otherwise
// each pixel's word is put together alone.
inline void ConvertSixteenColumns(const uint8_t* src, int pairs, const int* columns, uint32_t* d) {
    const int base0 = EightPairsBase(columns, pairs);
    const int base1 = EightPairsBase(columns + 8, pairs);
    if (base0 >= 0 && base1 >= 0) {
        const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns));
        const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + 8));
        ConvertSixteenFromPairs(PairsOfEight(src, base0, c0), PairsOfEight(src, base1, c1), c0, c1,
                                d);
        return;
    }
    const int base = std::min(columns[0] >> 1, pairs - 16);
    if (base >= 0 && (columns[15] >> 1) - base <= 15) {
        const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns));
        const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + 8));
        const uint8_t* at = src + 4 * static_cast<ptrdiff_t>(base);
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
        const __m256i first = _mm256_set1_epi32(base);
        ConvertSixteenWords(
            WordsOfPairs(lo, hi, _mm256_sub_epi32(_mm256_srai_epi32(c0, 1), first), c0),
            WordsOfPairs(lo, hi, _mm256_sub_epi32(_mm256_srai_epi32(c1, 1), first), c1), d);
        return;
    }
    alignas(32) uint32_t words[16];
    for (int k = 0; k < 16; ++k) {
        const uint8_t* pair = src + 4 * (columns[k] >> 1);
        uint32_t word;
        std::memcpy(&word, pair, 4);
        words[k] = (word & 0xFF00FF00u) | pair[2 * (columns[k] & 1)];
    }
    ConvertSixteenWords(_mm256_load_si256(reinterpret_cast<const __m256i*>(words)),
                        _mm256_load_si256(reinterpret_cast<const __m256i*>(words + 8)), d);
}

}  // namespace

// As DeinterlaceRowSse2, sixteen words a step.
void DeinterlaceRowAvx2(const uint8_t* a, const uint8_t* b, const uint8_t* c, int rowBytes,
                        uint8_t* out) {
    const __m256i lumaMask = _mm256_set1_epi16(0x00FF);
    const __m256i halfMask = _mm256_set1_epi8(0x7F);
    const __m256i threshold = _mm256_set1_epi16(kCombThreshold);
    const __m256i edgeWeight = _mm256_set1_epi16(kEdgeWeight);
    int i = 0;
    for (; i + 32 <= rowBytes; i += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i vc = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + i));
        const __m256i ha = _mm256_srli_epi16(_mm256_and_si256(va, lumaMask), 1);
        const __m256i hb = _mm256_srli_epi16(_mm256_and_si256(vb, lumaMask), 1);
        const __m256i hc = _mm256_srli_epi16(_mm256_and_si256(vc, lumaMask), 1);
        const __m256i ac = _mm256_sub_epi16(ha, hc);
        const __m256i edge =
            _mm256_mullo_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(ac, ac), 12), edgeWeight);
        const __m256i metric = _mm256_sub_epi16(
            _mm256_mullo_epi16(_mm256_sub_epi16(ha, hb), _mm256_sub_epi16(hc, hb)), edge);
        const __m256i replace = _mm256_cmpgt_epi16(metric, threshold);
        const __m256i avg = _mm256_add_epi8(_mm256_and_si256(_mm256_srli_epi16(va, 1), halfMask),
                                            _mm256_and_si256(_mm256_srli_epi16(vc, 1), halfMask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_blendv_epi8(vb, avg, replace));
    }
    if (i < rowBytes) {
        DeinterlaceRowSse2(a + i, b + i, c + i, rowBytes - i, out + i);
    }
}

void Yuy2ToRgb32Avx2(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst,
                     int dstStride) {
    const int simdWidth = width & ~15;
    for (int r = 0; r < height; ++r) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(r) * srcPitch;
        uint32_t* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
        for (int x = 0; x < simdWidth; x += 16) {
            ConvertSixteenPairs(s + 2 * x, d + x);
        }
        if (simdWidth < width && width >= 16 && width % 2 == 0) {
            // The last sixteen overlap the ones before them (whole pairs).
            ConvertSixteenPairs(s + 2 * (width - 16), d + width - 16);
        } else if (simdWidth < width) {
            Yuy2ToRgb32Ref(s + 2 * simdWidth, srcPitch, width - simdWidth, 1, d + simdWidth,
                           dstStride);
        }
    }
}

void Yuy2RowToRgb32ScaledAvx2(const uint8_t* src, int srcWidth, uint32_t* dst, int dstWidth,
                              const int* columns) {
    if (srcWidth == dstWidth) {
        Yuy2ToRgb32Avx2(src, 0, srcWidth, 1, dst, 0);
        return;
    }
    if (Yuy2ScaledByWholeRow(srcWidth, dstWidth)) {
        alignas(32) uint32_t row[kMaxWholeRow];
        Yuy2ToRgb32Avx2(src, 0, srcWidth, 1, row, 0);
        PickColumns(row, srcWidth, columns, dst, dstWidth);
        return;
    }
    if (dstWidth < 16) {
        for (int x = 0; x < dstWidth; ++x) {
            dst[x] = Yuy2PixelToRgb32(src, columns[x]);
        }
        return;
    }
    // The last sixteen overlap the ones before them rather than leaving a
    // tail.
    for (int x = 0; x < dstWidth; x += 16) {
        const int at = std::min(x, dstWidth - 16);
        ConvertSixteenColumns(src, srcWidth / 2, columns + at, dst + at);
    }
}

}  // namespace livewnd
