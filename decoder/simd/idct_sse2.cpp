/*
 * Turns 8x8 coefficient blocks into samples with 128-bit integer arithmetic, and puts or adds
 * finished blocks to a picture. Each transform fills eight registers with a first pass over the
 * rows, runs IdctColumns on them in place, then stores them to the block or straight to the
 * picture. The picture forms leave the block as it was; the others overwrite it. The rounding that
 * the final shift by 6 needs is already in the first-pass rows, so the two passes belong together.
 */
#include "decoder/simd/idct_sse2.h"

#include <emmintrin.h>

#include "decoder/idct.h"
#include "decoder/simd/idct_columns.h"

namespace vdec {
namespace {

// Row-pass coefficients for one row scale, arranged for pmaddwd on the sample
// pairs (x0,x4), (x2,x6), (x1,x5), (x3,x7); lanes give a0..a3 and b0..b3.
struct RowCoeffs {
    alignas(16) int16_t w04[8];
    alignas(16) int16_t w26[8];
    alignas(16) int16_t w15[8];
    alignas(16) int16_t w37[8];
};

// The signs build the butterfly: lane 1 of a is c4 x0 - c4 x4 + c6 x2 - c2 x6, and lane 1 of b is
// c3 x1 - c1 x5 - c7 x3 - c5 x7.
constexpr RowCoeffs MakeRow(const IdctRowScale& s) {
    const auto n = [](int16_t v) { return static_cast<int16_t>(-v); };
    return {{s.c4, s.c4, s.c4, n(s.c4), s.c4, n(s.c4), s.c4, s.c4},
            {s.c2, s.c6, s.c6, n(s.c2), n(s.c6), s.c2, n(s.c2), n(s.c6)},
            {s.c1, s.c5, s.c3, n(s.c1), s.c5, s.c7, s.c7, s.c3},
            {s.c3, s.c7, n(s.c7), n(s.c5), n(s.c1), s.c3, n(s.c5), n(s.c1)}};
}

constexpr RowCoeffs kRow04 = MakeRow(kIdctScale04);
constexpr RowCoeffs kRow17 = MakeRow(kIdctScale17);
constexpr RowCoeffs kRow26 = MakeRow(kIdctScale26);
constexpr RowCoeffs kRow35 = MakeRow(kIdctScale35);
// Indexed by row number: rows 4, 5, 6 and 7 reuse the scales of 0, 3, 2 and 1.
constexpr const RowCoeffs* kRows[8] = {&kRow04, &kRow17, &kRow26, &kRow35,
                                       &kRow04, &kRow35, &kRow26, &kRow17};

// The aligned load relies on the alignas in RowCoeffs; blocks go through unaligned loads instead.
__m128i Load(const int16_t* p) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

[[gnu::always_inline]] inline __m128i RowPass(const int16_t* row, int r) {
    const RowCoeffs& c = *kRows[r];
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    const __m128i pairs = _mm_unpacklo_epi16(x, _mm_srli_si128(x, 8));  // x0 x4 x1 x5 x2 x6 x3 x7
    const __m128i p04 = _mm_shuffle_epi32(pairs, 0x00);
    const __m128i p15 = _mm_shuffle_epi32(pairs, 0x55);
    const __m128i p26 = _mm_shuffle_epi32(pairs, 0xAA);
    const __m128i p37 = _mm_shuffle_epi32(pairs, 0xFF);
    // The rounder goes into a alone, so a + b and a - b both carry it exactly once.
    const __m128i a = _mm_add_epi32(
        _mm_add_epi32(_mm_madd_epi16(p04, Load(c.w04)), _mm_madd_epi16(p26, Load(c.w26))),
        _mm_set1_epi32(kIdctRowRounders[r]));
    const __m128i b =
        _mm_add_epi32(_mm_madd_epi16(p15, Load(c.w15)), _mm_madd_epi16(p37, Load(c.w37)));
    const __m128i lo = _mm_srai_epi32(_mm_add_epi32(a, b), 11);
    // The differences a - b come out as outputs 7, 6, 5, 4, so 0x1B reverses the lanes before the
    // pack, which saturates to 16 bits.
    const __m128i hi = _mm_shuffle_epi32(_mm_srai_epi32(_mm_sub_epi32(a, b), 11), 0x1B);
    return _mm_packs_epi32(lo, hi);
}

// The first pass: rows from `rows` on are zero and give their constants.
[[gnu::always_inline]] inline void Rows(const int16_t* block, int rows, __m128i (&x)[8]) {
    for (int r = 0; r < 8; ++r) {
        x[r] = r < rows ? RowPass(block + 8 * r, r) : ZeroRowPass(r);
    }
}

// Here rows == 0 means that only block[0] may be nonzero, not that the block is empty.
[[gnu::always_inline]] inline void FirstPass(const int16_t* block, int rows, __m128i (&x)[8]) {
    if (rows == 0) {
        IdctDcRows(block, x);
    } else if (rows >= 8) {
        for (int r = 0; r < 8; ++r) {
            x[r] = RowPass(block + 8 * r, r);
        }
    } else {
        Rows(block, rows, x);
    }
}

}  // namespace

void IdctSse2(int16_t block[64]) {
    __m128i x[8];
    for (int r = 0; r < 8; ++r) {
        x[r] = RowPass(block + 8 * r, r);
    }
    IdctColumns(x);
    IdctStore(x, block);
}

// With rows == 0 block[0] is not read and the result is all zeros, unlike in FirstPass.
void IdctRowsSse2(int16_t block[64], int rows) {
    __m128i x[8];
    Rows(block, rows, x);
    IdctColumns(x);
    IdctStore(x, block);
}

// Reads block[0] but writes all 64 values: 8 gives (131072 + 65536) >> 11 = 96 across row 0, and 1
// everywhere after the column pass.
void IdctDcSse2(int16_t block[64]) {
    __m128i x[8];
    IdctDcRows(block, x);
    IdctColumns(x);
    IdctStore(x, block);
}

void IdctPutSse2(int16_t block[64], int rows, uint8_t* dst, int stride) {
    __m128i x[8];
    FirstPass(block, rows, x);
    IdctColumns(x);
    IdctPutRows(x, dst, stride);
}

void IdctAddSse2(int16_t block[64], int rows, uint8_t* dst, int stride) {
    __m128i x[8];
    FirstPass(block, rows, x);
    IdctColumns(x);
    IdctAddRows(x, dst, stride);
}

void PutBlockSse2(const int16_t block[64], uint8_t* dst, int stride) {
    for (int r = 0; r < 8; r += 2) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r + 8));
        // Unsigned saturation clamps to 0..255, so -5 is stored as 0 and 300 as 255.
        const __m128i px = _mm_packus_epi16(a, b);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + r * stride), px);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + (r + 1) * stride), _mm_srli_si128(px, 8));
    }
}

void AddBlockSse2(const int16_t block[64], uint8_t* dst, int stride) {
    const __m128i zero = _mm_setzero_si128();
    for (int r = 0; r < 8; ++r) {
        uint8_t* row = dst + r * stride;
        const __m128i pred =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)), zero);
        const __m128i res = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r));
        // The add must saturate: a wrapped sum of 255 + 32767 would turn negative and pack to 0
        // instead of 255.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row),
                         _mm_packus_epi16(_mm_adds_epi16(pred, res), zero));
    }
}

}  // namespace vdec
