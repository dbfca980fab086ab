/*
 * Predicts 16-sample-wide blocks at whole and half-sample positions, two rows per 256-bit
 * register, and installs these predictors in the decoder's function table. PredictVariantAvx2
 * picks one of eight PredictBlock instances by half-sample flags and averaging. That instance
 * checks the shape and rounding type on each call, then runs Predict16 or hands the call to the
 * matching SSE2 predictor.
 */
#include "decoder/simd/motion_avx2.h"

#include <immintrin.h>

#include "decoder/simd/motion_sse2.h"

namespace vdec {
namespace {

// Rows r and r + 1 of a 16-sample-wide block in the two halves of a register.
__m256i LoadRows(const uint8_t* p, int stride) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stride));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

void StoreRows(uint8_t* p, int stride, __m256i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + stride), _mm256_extracti128_si256(v, 1));
}

// The same byte arithmetic as the SSE2 predictors (see motion_sse2.cpp), on
// 32 samples at once.
__m256i Avg2(__m256i a, __m256i b, int rounding) {
    const __m256i up = _mm256_avg_epu8(a, b);
    if (rounding == 0) {
        return up;
    }
    return _mm256_sub_epi8(up, _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}

// Averages of averages can round twice, and the low-bit terms undo that. Type 0 with 0, 1, 0, 0
// has pair averages 1 and 0, whose average 1 drops to 0, as (1 + 2) >> 2 requires. Type 1 with 0,
// 0, 1, 1 likewise drops from 1 to 0, matching (2 + 1) >> 2.
__m256i Avg4(__m256i a, __m256i b, __m256i c, __m256i d, int rounding) {
    const __m256i one = _mm256_set1_epi8(1);
    if (rounding == 0) {
        const __m256i ab = _mm256_avg_epu8(a, b);
        const __m256i cd = _mm256_avg_epu8(c, d);
        const __m256i oddPair = _mm256_or_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(c, d));
        const __m256i differ = _mm256_xor_si256(ab, cd);
        return _mm256_sub_epi8(_mm256_avg_epu8(ab, cd),
                               _mm256_and_si256(_mm256_and_si256(oddPair, differ), one));
    }
    const __m256i e1 = _mm256_and_si256(_mm256_xor_si256(a, b), one);
    const __m256i e2 = _mm256_and_si256(_mm256_xor_si256(c, d), one);
    const __m256i ab = _mm256_sub_epi8(_mm256_avg_epu8(a, b), e1);
    const __m256i cd = _mm256_sub_epi8(_mm256_avg_epu8(c, d), e2);
    const __m256i m = _mm256_avg_epu8(ab, cd);
    const __m256i odd = _mm256_and_si256(_mm256_xor_si256(ab, cd), one);
    return _mm256_sub_epi8(m, _mm256_andnot_si256(_mm256_or_si256(e1, e2), odd));
}

template <bool kHx, bool kHy, bool kAvg, int kH = 0>
void Predict16(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int height,
               int rounding) {
    // A height known here (the macroblock's) unrolls the loop.
    const int h = kH > 0 ? kH : height;
    // Each step writes two rows, so the height must be even.
    for (int j = 0; j < h; j += 2) {
        const uint8_t* a = src + j * srcStride;
        __m256i p;
        if constexpr (kHx && kHy) {
            // The lower pair starts one row down, so vertical positions read one source row beyond
            // the block, and horizontal ones read one extra column.
            p = Avg4(LoadRows(a, srcStride), LoadRows(a + 1, srcStride),
                     LoadRows(a + srcStride, srcStride), LoadRows(a + srcStride + 1, srcStride),
                     rounding);
        } else if constexpr (kHx) {
            p = Avg2(LoadRows(a, srcStride), LoadRows(a + 1, srcStride), rounding);
        } else if constexpr (kHy) {
            p = Avg2(LoadRows(a, srcStride), LoadRows(a + srcStride, srcStride), rounding);
        } else {
            p = LoadRows(a, srcStride);
        }
        uint8_t* d = dst + j * dstStride;
        if constexpr (kAvg) {
            // Averaging with what dst holds rounds up whatever the rounding type; that type
            // governs the interpolation alone.
            p = _mm256_avg_epu8(p, LoadRows(d, dstStride));
        }
        StoreRows(d, dstStride, p);
    }
}

template <bool kHx, bool kHy, bool kAvg>
void PredictBlock(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int w, int h,
                  int rounding) {
    // Predict16 would touch samples outside a narrower block or one of odd height, and its
    // averages know only rounding types 0 and 1.
    if (w != 16 || h % 2 != 0 || (rounding != 0 && rounding != 1)) {
        // Looked up on the first call that needs it, then kept for this instance.
        static const PredictBlockFn fallback = PredictVariantSse2(kHx, kHy, kAvg);
        fallback(dst, dstStride, src, srcStride, w, h, rounding);
        return;
    }
    if (h == 16) {
        Predict16<kHx, kHy, kAvg, 16>(dst, dstStride, src, srcStride, h, rounding);
    } else {
        Predict16<kHx, kHy, kAvg>(dst, dstStride, src, srcStride, h, rounding);
    }
}

}  // namespace

PredictBlockFn PredictVariantAvx2(int hx, int hy, bool avg) {
    static constexpr PredictBlockFn kVariants[2][4] = {
        {PredictBlock<false, false, false>, PredictBlock<true, false, false>,
         PredictBlock<false, true, false>, PredictBlock<true, true, false>},
        {PredictBlock<false, false, true>, PredictBlock<true, false, true>,
         PredictBlock<false, true, true>, PredictBlock<true, true, true>},
    };
    // Any nonzero hx or hy counts as 1, so both set selects entry 3.
    return kVariants[avg ? 1 : 0][(hx ? 1 : 0) + (hy ? 2 : 0)];
}

void InitDspAvx2(DecoderDsp* dsp) {
    InitIdctAvx2(dsp);
    InitOutputAvx2(dsp);
    for (int avg = 0; avg < 2; ++avg) {
        for (int k = 0; k < 4; ++k) {
            // k unpacks to the same index PredictVariantAvx2 builds: k = 2 gives hx 0 and hy 1,
            // which is entry 2 again.
            dsp->predict[avg][k] = PredictVariantAvx2(k & 1, k >> 1, avg != 0);
        }
    }
}

}  // namespace vdec
