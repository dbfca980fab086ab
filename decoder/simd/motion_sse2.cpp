#include "decoder/simd/motion_sse2.h"

#include <emmintrin.h>

#include <cstddef>

#include "decoder/motion.h"

namespace vdec {
namespace {

// Loads and stores of 8 or 16 samples; nothing beyond them is touched.
template <int kW>
__m128i Load(const uint8_t* p) {
    if constexpr (kW == 16) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    }
}

template <int kW>
void Store(uint8_t* p, __m128i v) {
    if constexpr (kW == 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    }
}

// (a + b + 1 - r) >> 1: pavgb rounds up; rounding type 1 takes back the half
// where a + b is odd.
__m128i Avg2(__m128i a, __m128i b, int rounding) {
    const __m128i up = _mm_avg_epu8(a, b);
    if (rounding == 0) {
        return up;
    }
    return _mm_sub_epi8(up, _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

// (a + b + c + d + 2 - r) >> 2 on bytes: the average of the two pair averages
// rounded down, corrected by one where the dropped halves add up (checked
// against the sum over all 2^32 sample combinations).
__m128i Avg4(__m128i a, __m128i b, __m128i c, __m128i d, int rounding) {
    const __m128i one = _mm_set1_epi8(1);
    const __m128i e1 = _mm_and_si128(_mm_xor_si128(a, b), one);
    const __m128i e2 = _mm_and_si128(_mm_xor_si128(c, d), one);
    const __m128i ab = _mm_sub_epi8(_mm_avg_epu8(a, b), e1);
    const __m128i cd = _mm_sub_epi8(_mm_avg_epu8(c, d), e2);
    const __m128i m = _mm_avg_epu8(ab, cd);
    const __m128i odd = _mm_and_si128(_mm_xor_si128(ab, cd), one);
    if (rounding == 0) {
        return _mm_add_epi8(m, _mm_andnot_si128(odd, _mm_and_si128(e1, e2)));
    }
    return _mm_sub_epi8(m, _mm_andnot_si128(_mm_or_si128(e1, e2), odd));
}

// One variant per width, half-sample position and averaging, so the row loop
// carries no branches.
template <int kW, bool kHx, bool kHy, bool kAvg>
void Predict(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int h, int rounding) {
    for (int j = 0; j < h; ++j) {
        const uint8_t* a = src + j * srcStride;
        __m128i p;
        if constexpr (kHx && kHy) {
            p = Avg4(Load<kW>(a), Load<kW>(a + 1), Load<kW>(a + srcStride),
                     Load<kW>(a + srcStride + 1), rounding);
        } else if constexpr (kHx) {
            p = Avg2(Load<kW>(a), Load<kW>(a + 1), rounding);
        } else if constexpr (kHy) {
            p = Avg2(Load<kW>(a), Load<kW>(a + srcStride), rounding);
        } else {
            p = Load<kW>(a);
        }
        uint8_t* d = dst + j * dstStride;
        if constexpr (kAvg) {
            p = _mm_avg_epu8(p, Load<kW>(d));
        }
        Store<kW>(d, p);
    }
}

// One block: 16 samples wide strips, then an 8 wide one for the rest. Widths
// that are not multiples of 8, and rounding types other than 0 and 1, take
// the plain path.
template <bool kHx, bool kHy, bool kAvg>
void PredictBlock(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int w, int h,
                  int rounding) {
    if (w % 8 != 0 || (rounding != 0 && rounding != 1)) {
        PredictBlockRef(dst, dstStride, src, srcStride, w, h, kHx, kHy, rounding, kAvg);
        return;
    }
    for (int x = 0; x + 16 <= w; x += 16) {
        Predict<16, kHx, kHy, kAvg>(dst + x, dstStride, src + x, srcStride, h, rounding);
    }
    if (w % 16 != 0) {
        const int x = w - 8;
        Predict<8, kHx, kHy, kAvg>(dst + x, dstStride, src + x, srcStride, h, rounding);
    }
}

// Row j of the U block in the low half and of the V block in the high half,
// so one pass of the arithmetic predicts both chroma planes.
__m128i LoadPair(const uint8_t* u, const uint8_t* v) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)));
}

void StorePair(uint8_t* u, uint8_t* v, __m128i x) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u), x);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v), _mm_unpackhi_epi64(x, x));
}

// Each source row is loaded once: the lower row of one output row is the
// upper row of the next.
template <bool kHx, bool kHy, bool kAvg>
void PredictPair(uint8_t* dstU, uint8_t* dstV, int dstStride, const uint8_t* srcU,
                 const uint8_t* srcV, int srcStride, int h, int rounding) {
    if (rounding != 0 && rounding != 1) {
        PredictBlockRef(dstU, dstStride, srcU, srcStride, 8, h, kHx, kHy, rounding, kAvg);
        PredictBlockRef(dstV, dstStride, srcV, srcStride, 8, h, kHx, kHy, rounding, kAvg);
        return;
    }
    __m128i a = LoadPair(srcU, srcV);
    __m128i a1 = kHx ? LoadPair(srcU + 1, srcV + 1) : a;
    for (int j = 0; j < h; ++j) {
        __m128i p;
        if constexpr (kHy) {
            const ptrdiff_t next = static_cast<ptrdiff_t>(j + 1) * srcStride;
            const __m128i c = LoadPair(srcU + next, srcV + next);
            if constexpr (kHx) {
                const __m128i c1 = LoadPair(srcU + next + 1, srcV + next + 1);
                p = Avg4(a, a1, c, c1, rounding);
                a1 = c1;
            } else {
                p = Avg2(a, c, rounding);
            }
            a = c;
        } else {
            if constexpr (kHx) {
                p = Avg2(a, a1, rounding);
            } else {
                p = a;
            }
            if (j + 1 < h) {
                const ptrdiff_t next = static_cast<ptrdiff_t>(j + 1) * srcStride;
                a = LoadPair(srcU + next, srcV + next);
                if constexpr (kHx) {
                    a1 = LoadPair(srcU + next + 1, srcV + next + 1);
                }
            }
        }
        uint8_t* du = dstU + static_cast<ptrdiff_t>(j) * dstStride;
        uint8_t* dv = dstV + static_cast<ptrdiff_t>(j) * dstStride;
        if constexpr (kAvg) {
            p = _mm_avg_epu8(p, LoadPair(du, dv));
        }
        StorePair(du, dv, p);
    }
}

}  // namespace

PredictPairFn PredictPairVariantSse2(int hx, int hy, bool avg) {
    static constexpr PredictPairFn kVariants[2][4] = {
        {PredictPair<false, false, false>, PredictPair<true, false, false>,
         PredictPair<false, true, false>, PredictPair<true, true, false>},
        {PredictPair<false, false, true>, PredictPair<true, false, true>,
         PredictPair<false, true, true>, PredictPair<true, true, true>},
    };
    return kVariants[avg ? 1 : 0][(hx ? 1 : 0) + (hy ? 2 : 0)];
}

PredictBlockFn PredictVariantSse2(int hx, int hy, bool avg) {
    static constexpr PredictBlockFn kVariants[2][4] = {
        {PredictBlock<false, false, false>, PredictBlock<true, false, false>,
         PredictBlock<false, true, false>, PredictBlock<true, true, false>},
        {PredictBlock<false, false, true>, PredictBlock<true, false, true>,
         PredictBlock<false, true, true>, PredictBlock<true, true, true>},
    };
    return kVariants[avg ? 1 : 0][(hx ? 1 : 0) + (hy ? 2 : 0)];
}

}  // namespace vdec
