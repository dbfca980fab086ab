#include "decoder/simd/idct_avx2.h"

#include <immintrin.h>

#include "decoder/dsp.h"
#include "decoder/idct.h"
#include "decoder/simd/idct_columns.h"

namespace vdec {
namespace {

// The row-pass coefficients of two neighbouring rows, one per 128-bit lane,
// arranged for pmaddwd on the sample pairs (x0,x4), (x2,x6), (x1,x5), (x3,x7)
// as in the SSE2 pass; and their rounders.
struct RowPairCoeffs {
    alignas(32) int16_t w04[16];
    alignas(32) int16_t w26[16];
    alignas(32) int16_t w15[16];
    alignas(32) int16_t w37[16];
    alignas(32) int32_t rounder[8];
};

constexpr int16_t N(int16_t v) {
    return static_cast<int16_t>(-v);
}

constexpr RowPairCoeffs MakePair(int r) {
    RowPairCoeffs p{};
    for (int half = 0; half < 2; ++half) {
        const IdctRowScale& s = kIdctRowScales[r + half];
        const int16_t w04[8] = {s.c4, s.c4, s.c4, N(s.c4), s.c4, N(s.c4), s.c4, s.c4};
        const int16_t w26[8] = {s.c2, s.c6, s.c6, N(s.c2), N(s.c6), s.c2, N(s.c2), N(s.c6)};
        const int16_t w15[8] = {s.c1, s.c5, s.c3, N(s.c1), s.c5, s.c7, s.c7, s.c3};
        const int16_t w37[8] = {s.c3, s.c7, N(s.c7), N(s.c5), N(s.c1), s.c3, N(s.c5), N(s.c1)};
        for (int i = 0; i < 8; ++i) {
            p.w04[8 * half + i] = w04[i];
            p.w26[8 * half + i] = w26[i];
            p.w15[8 * half + i] = w15[i];
            p.w37[8 * half + i] = w37[i];
        }
        for (int i = 0; i < 4; ++i) {
            p.rounder[4 * half + i] = kIdctRowRounders[r + half];
        }
    }
    return p;
}

constexpr RowPairCoeffs kPairs[4] = {MakePair(0), MakePair(2), MakePair(4), MakePair(6)};

__m256i Load(const void* p) {
    return _mm256_load_si256(static_cast<const __m256i*>(p));
}

// Rows 2p and 2p + 1 of the first pass, each lane as SSE2 does one row.
[[gnu::always_inline]] inline void RowPair(const int16_t* block, int p, __m128i (&x)[8]) {
    // x0 x4 x1 x5 x2 x6 x3 x7 in each lane, the pairs pmaddwd takes.
    const __m256i order = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0,
                                           1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const RowPairCoeffs& c = kPairs[p];
    const __m256i pairs = _mm256_shuffle_epi8(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 16 * p)), order);
    const __m256i p04 = _mm256_shuffle_epi32(pairs, 0x00);
    const __m256i p15 = _mm256_shuffle_epi32(pairs, 0x55);
    const __m256i p26 = _mm256_shuffle_epi32(pairs, 0xAA);
    const __m256i p37 = _mm256_shuffle_epi32(pairs, 0xFF);
    const __m256i a = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(p04, Load(c.w04)), _mm256_madd_epi16(p26, Load(c.w26))),
        Load(c.rounder));
    const __m256i b =
        _mm256_add_epi32(_mm256_madd_epi16(p15, Load(c.w15)), _mm256_madd_epi16(p37, Load(c.w37)));
    const __m256i lo = _mm256_srai_epi32(_mm256_add_epi32(a, b), 11);
    const __m256i hi = _mm256_shuffle_epi32(_mm256_srai_epi32(_mm256_sub_epi32(a, b), 11), 0x1B);
    const __m256i out = _mm256_packs_epi32(lo, hi);
    x[2 * p] = _mm256_castsi256_si128(out);
    x[2 * p + 1] = _mm256_extracti128_si256(out, 1);
}

// The first pass of the leading `pairs` row pairs; the zero rows after them
// give their constants. (A zero row that shares a step with a leading one
// goes through the pass, which gives the same.)
template <int kPairs>
[[gnu::always_inline]] inline void FirstPass(const int16_t* block, __m128i (&x)[8]) {
    for (int p = 0; p < 4; ++p) {
        if (p < kPairs) {
            RowPair(block, p, x);
        } else {
            x[2 * p] = ZeroRowPass(2 * p);
            x[2 * p + 1] = ZeroRowPass(2 * p + 1);
        }
    }
}

// One straight run per number of row pairs, so the rows stay in registers.
template <typename Out>
[[gnu::always_inline]] inline void Transform(const int16_t* block, int rows, Out out) {
    __m128i x[8];
    switch ((rows + 1) >> 1) {
        case 0:
            IdctDcRows(block, x);
            break;
        case 1:
            FirstPass<1>(block, x);
            break;
        case 2:
            FirstPass<2>(block, x);
            break;
        case 3:
            FirstPass<3>(block, x);
            break;
        default:
            FirstPass<4>(block, x);
            break;
    }
    IdctColumns(x);
    out(x);
}

}  // namespace

void IdctAvx2(int16_t block[64]) {
    __m128i x[8];
    FirstPass<4>(block, x);
    IdctColumns(x);
    IdctStore(x, block);
}

void IdctRowsAvx2(int16_t block[64], int rows) {
    Transform(block, rows, [block](const __m128i(&x)[8]) { IdctStore(x, block); });
}

void IdctPutAvx2(int16_t block[64], int rows, uint8_t* dst, int stride) {
    Transform(block, rows, [=](const __m128i(&x)[8]) { IdctPutRows(x, dst, stride); });
}

void IdctAddAvx2(int16_t block[64], int rows, uint8_t* dst, int stride) {
    Transform(block, rows, [=](const __m128i(&x)[8]) { IdctAddRows(x, dst, stride); });
}

void InitIdctAvx2(DecoderDsp* dsp) {
    dsp->idct = IdctAvx2;
    dsp->idctRows = IdctRowsAvx2;
    dsp->idctPut = IdctPutAvx2;
    dsp->idctAdd = IdctAddAvx2;
}

}  // namespace vdec
