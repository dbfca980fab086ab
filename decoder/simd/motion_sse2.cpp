#include "decoder/simd/motion_sse2.h"

#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <utility>

#include "decoder/motion.h"

namespace vdec {
namespace {

// One row of a block in a register: 16 samples, 8 samples, or 8 of U in the
// low half and 8 of V in the high half. Nothing beyond them is read or
// written. T is const for a source.
template <class T>
struct Rows16 {
    T* p;
    __m128i Load(ptrdiff_t at) const {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    }
    void Store(ptrdiff_t at, __m128i x) const {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + at), x);
    }
};

template <class T>
struct Rows8 {
    T* p;
    __m128i Load(ptrdiff_t at) const {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at));
    }
    void Store(ptrdiff_t at, __m128i x) const {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + at), x);
    }
};

template <class T>
struct RowsPair {
    T* u;
    T* v;
    __m128i Load(ptrdiff_t at) const {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + at)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + at)));
    }
    void Store(ptrdiff_t at, __m128i x) const {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(u + at), x);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(v + at), _mm_unpackhi_epi64(x, x));
    }
};

// (a + b + 1 - r) >> 1: pavgb rounds up; rounding type 1 takes back the half
// where a + b is odd.
template <int kRound>
__m128i Avg2(__m128i a, __m128i b) {
    const __m128i up = _mm_avg_epu8(a, b);
    if constexpr (kRound == 0) {
        return up;
    } else {
        return _mm_sub_epi8(up, _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
    }
}

// A row with its right neighbours, as the four-sample average needs it:
// for rounding type 0 the pair average rounded up (h) and a ^ a1 (e, whose
// low bit tells an odd pair sum); for type 1 the average rounded down and
// the dropped half alone (a + a1 == 2 h + e).
struct HalfRow {
    __m128i h;
    __m128i e;
};

template <int kRound>
HalfRow Across(__m128i a, __m128i a1) {
    const __m128i x = _mm_xor_si128(a, a1);
    if constexpr (kRound == 0) {
        return {_mm_avg_epu8(a, a1), x};
    } else {
        const __m128i e = _mm_and_si128(x, _mm_set1_epi8(1));
        return {_mm_sub_epi8(_mm_avg_epu8(a, a1), e), e};
    }
}

// (a + a1 + c + c1 + 2 - r) >> 2 from the two rows' HalfRows (each checked
// against the sum over all 2^32 sample combinations). Type 0: the average of
// the two rounded-up averages, less one where a pair sum was odd and the
// two averages differ in parity. Type 1: the average of the rounded-down
// averages, less one where their sum is odd and no half was dropped.
template <int kRound>
__m128i Down(HalfRow top, HalfRow below) {
    const __m128i one = _mm_set1_epi8(1);
    const __m128i m = _mm_avg_epu8(top.h, below.h);
    const __m128i differ = _mm_xor_si128(top.h, below.h);
    if constexpr (kRound == 0) {
        const __m128i oddPair = _mm_or_si128(top.e, below.e);
        return _mm_sub_epi8(m, _mm_and_si128(_mm_and_si128(oddPair, differ), one));
    } else {
        const __m128i odd = _mm_and_si128(differ, one);
        return _mm_sub_epi8(m, _mm_andnot_si128(_mm_or_si128(top.e, below.e), odd));
    }
}

// The prediction of a block row after row at the half-sample position k
// (hx + 2 * hy). Each source row is loaded, and averaged across, once: the
// lower row of one output row is the upper row of the next.
template <class Rows, int kK, int kRound>
class Predictor {
public:
    static constexpr bool kHx = (kK & 1) != 0;
    static constexpr bool kHy = (kK & 2) != 0;

    Predictor(Rows rows, ptrdiff_t stride) : rows_(rows), stride_(stride) {
        if constexpr (kHy) {
            top_ = Source(0);
            at_ = stride;
        }
    }

    __m128i Next() {
        const HalfRow row = Source(at_);
        at_ += stride_;
        if constexpr (kHx && kHy) {
            const __m128i p = Down<kRound>(top_, row);
            top_ = row;
            return p;
        } else if constexpr (kHy) {
            const __m128i p = Avg2<kRound>(top_.h, row.h);
            top_ = row;
            return p;
        } else {
            return row.h;
        }
    }

private:
    // The row at `at` as the vertical step needs it: across-averaged with
    // its dropped halves at both half-sample positions, else in h alone.
    HalfRow Source(ptrdiff_t at) const {
        if constexpr (kHx && kHy) {
            return Across<kRound>(rows_.Load(at), rows_.Load(at + 1));
        } else if constexpr (kHx) {
            return {Avg2<kRound>(rows_.Load(at), rows_.Load(at + 1)), _mm_setzero_si128()};
        } else {
            return {rows_.Load(at), _mm_setzero_si128()};
        }
    }

    Rows rows_;
    ptrdiff_t stride_;
    ptrdiff_t at_ = 0;
    HalfRow top_{};
};

// One strip of a block (or both chroma blocks), predicted into dst or
// averaged into what dst holds.
template <template <class> class Rows, int kK, bool kAvg, int kRound, int kH = 0>
void PredictRows(Rows<uint8_t> dst, ptrdiff_t dstStride, Rows<const uint8_t> src,
                 ptrdiff_t srcStride, int height) {
    // A height known here (the macroblock's) unrolls the loop.
    const int h = kH > 0 ? kH : height;
    Predictor<Rows<const uint8_t>, kK, kRound> pred(src, srcStride);
    ptrdiff_t at = 0;
    for (int j = 0; j < h; ++j, at += dstStride) {
        __m128i p = pred.Next();
        if constexpr (kAvg) {
            p = _mm_avg_epu8(p, dst.Load(at));
        }
        dst.Store(at, p);
    }
}

// Forward and backward predictions of a strip, averaged row by row in
// registers.
template <template <class> class Rows, int kF, int kB, int kH = 0>
void PredictRowsBi(Rows<uint8_t> dst, ptrdiff_t dstStride, Rows<const uint8_t> srcF,
                   Rows<const uint8_t> srcB, ptrdiff_t srcStride, int height) {
    // A height known here (the macroblock's) unrolls the loop.
    const int h = kH > 0 ? kH : height;
    Predictor<Rows<const uint8_t>, kF, 0> f(srcF, srcStride);
    Predictor<Rows<const uint8_t>, kB, 0> b(srcB, srcStride);
    ptrdiff_t at = 0;
    for (int j = 0; j < h; ++j, at += dstStride) {
        dst.Store(at, _mm_avg_epu8(f.Next(), b.Next()));
    }
}

// One block: 16 samples wide strips, then an 8 wide one for the rest. Widths
// that are not multiples of 8, and rounding types other than 0 and 1, take
// the plain path.
template <int kK, bool kAvg, int kRound>
void PredictStrips(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int w, int h) {
    for (int x = 0; x + 16 <= w; x += 16) {
        PredictRows<Rows16, kK, kAvg, kRound>({dst + x}, dstStride, {src + x}, srcStride, h);
    }
    if (w % 16 != 0) {
        const int x = w - 8;
        PredictRows<Rows8, kK, kAvg, kRound>({dst + x}, dstStride, {src + x}, srcStride, h);
    }
}

template <int kK, bool kAvg>
void PredictBlock(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int w, int h,
                  int rounding) {
    if (w % 8 != 0 || (rounding != 0 && rounding != 1)) {
        PredictBlockRef(dst, dstStride, src, srcStride, w, h, kK & 1, kK >> 1, rounding, kAvg);
    } else if (rounding == 0) {
        PredictStrips<kK, kAvg, 0>(dst, dstStride, src, srcStride, w, h);
    } else {
        PredictStrips<kK, kAvg, 1>(dst, dstStride, src, srcStride, w, h);
    }
}

template <int kK, bool kAvg, int kRound>
void PredictPairRows(uint8_t* dstU, uint8_t* dstV, int dstStride, const uint8_t* srcU,
                     const uint8_t* srcV, int srcStride, int h) {
    if (h == 8) {
        PredictRows<RowsPair, kK, kAvg, kRound, 8>({dstU, dstV}, dstStride, {srcU, srcV}, srcStride,
                                                   h);
    } else {
        PredictRows<RowsPair, kK, kAvg, kRound>({dstU, dstV}, dstStride, {srcU, srcV}, srcStride,
                                                h);
    }
}

template <int kK, bool kAvg>
void PredictPair(uint8_t* dstU, uint8_t* dstV, int dstStride, const uint8_t* srcU,
                 const uint8_t* srcV, int srcStride, int h, int rounding) {
    if (rounding == 0) {
        PredictPairRows<kK, kAvg, 0>(dstU, dstV, dstStride, srcU, srcV, srcStride, h);
    } else if (rounding == 1) {
        PredictPairRows<kK, kAvg, 1>(dstU, dstV, dstStride, srcU, srcV, srcStride, h);
    } else {
        PredictBlockRef(dstU, dstStride, srcU, srcStride, 8, h, kK & 1, kK >> 1, rounding, kAvg);
        PredictBlockRef(dstV, dstStride, srcV, srcStride, 8, h, kK & 1, kK >> 1, rounding, kAvg);
    }
}

template <int kF, int kB>
void PredictBi(uint8_t* dst, int dstStride, const uint8_t* srcF, const uint8_t* srcB, int srcStride,
               int h) {
    if (h == 16) {
        PredictRowsBi<Rows16, kF, kB, 16>({dst}, dstStride, {srcF}, {srcB}, srcStride, h);
    } else {
        PredictRowsBi<Rows16, kF, kB>({dst}, dstStride, {srcF}, {srcB}, srcStride, h);
    }
}

template <int kF, int kB>
void PredictPairBi(uint8_t* dstU, uint8_t* dstV, int dstStride, const uint8_t* srcUF,
                   const uint8_t* srcVF, const uint8_t* srcUB, const uint8_t* srcVB, int srcStride,
                   int h) {
    if (h == 8) {
        PredictRowsBi<RowsPair, kF, kB, 8>({dstU, dstV}, dstStride, {srcUF, srcVF}, {srcUB, srcVB},
                                           srcStride, h);
    } else {
        PredictRowsBi<RowsPair, kF, kB>({dstU, dstV}, dstStride, {srcUF, srcVF}, {srcUB, srcVB},
                                        srcStride, h);
    }
}

template <int... kK>
constexpr std::array<PredictBlockFn, 4> BlockRow(bool avg, std::integer_sequence<int, kK...>) {
    return avg ? std::array<PredictBlockFn, 4>{PredictBlock<kK, true>...}
               : std::array<PredictBlockFn, 4>{PredictBlock<kK, false>...};
}

template <int... kK>
constexpr std::array<PredictPairFn, 4> PairRow(bool avg, std::integer_sequence<int, kK...>) {
    return avg ? std::array<PredictPairFn, 4>{PredictPair<kK, true>...}
               : std::array<PredictPairFn, 4>{PredictPair<kK, false>...};
}

template <int kF, int... kB>
constexpr std::array<PredictBiFn, 4> BiRow(std::integer_sequence<int, kB...>) {
    return {PredictBi<kF, kB>...};
}

template <int kF, int... kB>
constexpr std::array<PredictPairBiFn, 4> PairBiRow(std::integer_sequence<int, kB...>) {
    return {PredictPairBi<kF, kB>...};
}

constexpr auto kFour = std::make_integer_sequence<int, 4>{};

}  // namespace

PredictBlockFn PredictVariantSse2(int hx, int hy, bool avg) {
    static constexpr std::array<PredictBlockFn, 4> kVariants[2] = {BlockRow(false, kFour),
                                                                   BlockRow(true, kFour)};
    return kVariants[avg ? 1 : 0][(hx ? 1 : 0) + (hy ? 2 : 0)];
}

PredictPairFn PredictPairVariantSse2(int hx, int hy, bool avg) {
    static constexpr std::array<PredictPairFn, 4> kVariants[2] = {PairRow(false, kFour),
                                                                  PairRow(true, kFour)};
    return kVariants[avg ? 1 : 0][(hx ? 1 : 0) + (hy ? 2 : 0)];
}

PredictBiFn PredictBiVariantSse2(int kf, int kb) {
    static constexpr std::array<PredictBiFn, 4> kVariants[4] = {BiRow<0>(kFour), BiRow<1>(kFour),
                                                                BiRow<2>(kFour), BiRow<3>(kFour)};
    return kVariants[kf & 3][kb & 3];
}

PredictPairBiFn PredictPairBiVariantSse2(int kf, int kb) {
    static constexpr std::array<PredictPairBiFn, 4> kVariants[4] = {
        PairBiRow<0>(kFour), PairBiRow<1>(kFour), PairBiRow<2>(kFour), PairBiRow<3>(kFour)};
    return kVariants[kf & 3][kb & 3];
}

}  // namespace vdec
