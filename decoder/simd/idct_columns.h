// The column pass of the inverse DCT and the put/add of its result, shared by
// the SSE2 and the AVX2 transforms. Included by one file of each set, so each
// gets its own copy in its own encoding (the names have internal linkage and
// never meet at link time).
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace vdec {
namespace {

// First-pass rows from `rows` on are zero: their constants (see idct.cpp).
[[gnu::always_inline]] inline __m128i ZeroRowPass(int r) {
    static constexpr int16_t kZero[8] = {32, 1, 1, 0, 0, 0, 0, 0};
    return _mm_set1_epi16(kZero[r]);
}

// A block whose only coefficient is block[0]: row 0's first pass is one value
// in every lane (c4 x0 plus its rounder, scaled and saturated as the packed
// pass does), the other rows their constants, so every column is the same.
[[gnu::always_inline]] inline void IdctDcRows(const int16_t* block, __m128i (&x)[8]) {
    const int v = (16384 * block[0] + 65536) >> 11;
    x[0] = _mm_set1_epi16(static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v));
    for (int r = 1; r < 8; ++r) {
        x[r] = ZeroRowPass(r);
    }
}

// The column pass over the eight first-pass rows; the result replaces them.
[[gnu::always_inline]] inline void IdctColumns(__m128i (&x)[8]) {
    const __m128i tan1 = _mm_set1_epi16(13036);
    const __m128i tan2 = _mm_set1_epi16(27146);
    const __m128i tan3m1 = _mm_set1_epi16(-21746);
    const __m128i cos4 = _mm_set1_epi16(23170);

    const __m128i tm35 = _mm_subs_epi16(_mm_adds_epi16(_mm_mulhi_epi16(x[3], tan3m1), x[3]), x[5]);
    const __m128i tp35 = _mm_adds_epi16(_mm_adds_epi16(_mm_mulhi_epi16(x[5], tan3m1), x[3]), x[5]);
    const __m128i tp17 = _mm_adds_epi16(_mm_mulhi_epi16(x[7], tan1), x[1]);
    const __m128i tm17 = _mm_subs_epi16(_mm_mulhi_epi16(x[1], tan1), x[7]);
    const __m128i b0 = _mm_adds_epi16(tp17, tp35);
    const __m128i b3 = _mm_subs_epi16(tm17, tm35);
    const __m128i t1 = _mm_subs_epi16(tp17, tp35);
    const __m128i t2 = _mm_adds_epi16(tm17, tm35);
    const __m128i h1 = _mm_mulhi_epi16(_mm_adds_epi16(t1, t2), cos4);
    const __m128i h2 = _mm_mulhi_epi16(_mm_subs_epi16(t1, t2), cos4);
    const __m128i b1 = _mm_adds_epi16(h1, h1);
    const __m128i b2 = _mm_adds_epi16(h2, h2);

    const __m128i tm26 = _mm_subs_epi16(_mm_mulhi_epi16(x[2], tan2), x[6]);
    const __m128i tp26 = _mm_adds_epi16(_mm_mulhi_epi16(x[6], tan2), x[2]);
    const __m128i tp04 = _mm_adds_epi16(x[0], x[4]);
    const __m128i tm04 = _mm_subs_epi16(x[0], x[4]);
    const __m128i a0 = _mm_adds_epi16(tp04, tp26);
    const __m128i a3 = _mm_subs_epi16(tp04, tp26);
    const __m128i a1 = _mm_adds_epi16(tm04, tm26);
    const __m128i a2 = _mm_subs_epi16(tm04, tm26);

    x[0] = _mm_srai_epi16(_mm_adds_epi16(a0, b0), 6);
    x[1] = _mm_srai_epi16(_mm_adds_epi16(a1, b1), 6);
    x[2] = _mm_srai_epi16(_mm_adds_epi16(a2, b2), 6);
    x[3] = _mm_srai_epi16(_mm_adds_epi16(a3, b3), 6);
    x[4] = _mm_srai_epi16(_mm_subs_epi16(a3, b3), 6);
    x[5] = _mm_srai_epi16(_mm_subs_epi16(a2, b2), 6);
    x[6] = _mm_srai_epi16(_mm_subs_epi16(a1, b1), 6);
    x[7] = _mm_srai_epi16(_mm_subs_epi16(a0, b0), 6);
}

[[gnu::always_inline]] inline void IdctStore(const __m128i (&x)[8], int16_t block[64]) {
    for (int r = 0; r < 8; ++r) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * r), x[r]);
    }
}

// Two picture rows of 8 samples as the low and high halves of one register.
[[gnu::always_inline]] inline __m128i LoadRowPair(const uint8_t* a, const uint8_t* b) {
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a));
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(b)));
}

[[gnu::always_inline]] inline void StoreRowPair(__m128i px, uint8_t* a, uint8_t* b) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(a), px);
    _mm_storeh_pd(reinterpret_cast<double*>(b), _mm_castsi128_pd(px));
}

[[gnu::always_inline]] inline void IdctPutRows(const __m128i (&x)[8], uint8_t* dst, int stride) {
    for (int r = 0; r < 8; r += 2) {
        StoreRowPair(_mm_packus_epi16(x[r], x[r + 1]), dst, dst + stride);
        dst += 2 * stride;
    }
}

// Prediction plus residual: the 16-bit sum saturates beyond any sample, so
// the clamp to 0..255 is the pack's.
[[gnu::always_inline]] inline void IdctAddRows(const __m128i (&x)[8], uint8_t* dst, int stride) {
    const __m128i zero = _mm_setzero_si128();
    for (int r = 0; r < 8; r += 2) {
        const __m128i pred = LoadRowPair(dst, dst + stride);
        const __m128i lo = _mm_adds_epi16(_mm_unpacklo_epi8(pred, zero), x[r]);
        const __m128i hi = _mm_adds_epi16(_mm_unpackhi_epi8(pred, zero), x[r + 1]);
        StoreRowPair(_mm_packus_epi16(lo, hi), dst, dst + stride);
        dst += 2 * stride;
    }
}

}  // namespace
}  // namespace vdec
