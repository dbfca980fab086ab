/*
 * Smooths block edges in a plane, four rows or eight columns at a time, from five samples on each
 * side of the edge. Both entry points load these into a Line, with the edge between s4 and s5, and
 * let FlatPairs judge how flat it is. Flat areas go to LowPass, which rewrites s1 to s8, unless s1
 * and s8 lie too far apart for the quantiser; then the plane is left as it is. Other areas go to
 * DefaultMode, which changes s4 and s5. s0 and s9 are only read, but must be readable memory.
 */
#include "decoder/simd/postproc_sse2.h"

#include <emmintrin.h>

#include <cstdlib>

#include "decoder/postproc.h"

namespace vdec {
namespace {

// Ten samples across an edge, s[0] .. s[9], one filtering line per 16-bit lane.
using Line = __m128i[10];

// SSE2 has no 16-bit absolute value, so this takes the larger of x and -x. It would fail only for
// -32768, far outside the differences formed here.
__m128i Abs16(__m128i x) {
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

// Each mask lane must be all ones or all zeros, as the comparisons produce; other values would mix
// bits of a and b.
__m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Neighbouring pairs among s1..s8 that differ by at most 1, summed over all lanes.
int FlatPairs(const Line& s) {
    __m128i count = _mm_setzero_si128();
    const __m128i two = _mm_set1_epi16(2);
    for (int i = 1; i < 8; ++i) {
        // A true comparison is -1, so subtracting it adds one to the lane's count, which reaches 7
        // at most.
        count = _mm_sub_epi16(count, _mm_cmpgt_epi16(two, Abs16(_mm_sub_epi16(s[i], s[i + 1]))));
    }
    const __m128i sums = _mm_madd_epi16(count, _mm_set1_epi16(1));
    const __m128i pair = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, 0x4E));
    return _mm_cvtsi128_si32(_mm_add_epi32(pair, _mm_shuffle_epi32(pair, 0xB1)));
}

// DC-offset mode: the 9-tap low-pass over s1..s8 with p0 and p9 beyond the
// ends. `strict` picks the comparison of the pass across vertical edges.
void LowPass(Line& s, int qp, bool strict) {
    // The test below is "less than", so strict means a difference below qp and otherwise qp itself
    // still passes. When the outer sample fails, the nearest inner one stands in for it.
    const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(strict ? qp : qp + 1));
    const __m128i p0 = Select(_mm_cmpgt_epi16(limit, Abs16(_mm_sub_epi16(s[0], s[1]))), s[0], s[1]);
    const __m128i p9 = Select(_mm_cmpgt_epi16(limit, Abs16(_mm_sub_epi16(s[8], s[9]))), s[9], s[8]);
    __m128i v[16];  // positions -3 .. 12
    for (int m = -3; m <= 12; ++m) {
        v[m + 3] = m < 1 ? p0 : m > 8 ? p9 : s[m];
    }
    static constexpr int kShift[9] = {0, 0, 1, 1, 2, 1, 1, 0, 0};  // weights 1 1 2 2 4 2 2 1 1
    __m128i out[9];
    for (int n = 1; n <= 8; ++n) {
        // The weights add up to 16, so 8 rounds the shift by 4, and the sum stays below 4096. With
        // s0..s4 at 10, s5..s9 at 14 and the outer samples accepted, s1..s8 become 10 11 11 12 13
        // 13 14 14.
        __m128i sum = _mm_set1_epi16(8);
        for (int k = 0; k < 9; ++k) {
            sum = _mm_add_epi16(sum, _mm_slli_epi16(v[n - 4 + k + 3], kShift[k]));
        }
        out[n] = _mm_srai_epi16(sum, 4);
    }
    for (int n = 1; n <= 8; ++n) {
        s[n] = out[n];
    }
}

__m128i Times5(__m128i x) {
    return _mm_add_epi16(x, _mm_slli_epi16(x, 2));
}

// Default mode: moves s4 and s5 toward each other where the edge is weak.
void DefaultMode(Line& s, int qp) {
    const __m128i a0 = _mm_sub_epi16(_mm_slli_epi16(_mm_sub_epi16(s[3], s[6]), 1),
                                     Times5(_mm_sub_epi16(s[4], s[5])));
    const __m128i a1 = _mm_sub_epi16(_mm_slli_epi16(_mm_sub_epi16(s[1], s[4]), 1),
                                     Times5(_mm_sub_epi16(s[2], s[3])));
    const __m128i a2 = _mm_sub_epi16(_mm_slli_epi16(_mm_sub_epi16(s[5], s[8]), 1),
                                     Times5(_mm_sub_epi16(s[6], s[7])));
    const __m128i abs0 = Abs16(a0);
    const __m128i m = _mm_min_epi16(Abs16(a1), Abs16(a2));
    // d grows with how far the activity at the edge exceeds the calmer of its two sides. With
    // s1..s4 at 10, s5..s8 at 20 and qp 8, a0 is 30, m is 0 and d is 182 >> 6 = 2, so s4 becomes
    // 12 and s5 becomes 18.
    const __m128i d =
        _mm_srai_epi16(_mm_add_epi16(Times5(_mm_sub_epi16(abs0, m)), _mm_set1_epi16(32)), 6);
    const __m128i zero = _mm_setzero_si128();
    __m128i apply = _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<int16_t>(8 * qp)), abs0);
    apply = _mm_and_si128(apply, _mm_cmpgt_epi16(abs0, m));
    apply = _mm_and_si128(apply, _mm_cmpgt_epi16(d, zero));
    const __m128i diff = _mm_sub_epi16(s[4], s[5]);
    // Adding the sign bit makes the halving round toward zero: -5 gives -2, as 5 gives 2.
    const __m128i half = _mm_srai_epi16(_mm_add_epi16(diff, _mm_srli_epi16(diff, 15)), 1);
    const __m128i down = _mm_and_si128(_mm_cmpgt_epi16(half, zero), _mm_cmpgt_epi16(zero, a0));
    const __m128i up = _mm_and_si128(_mm_cmpgt_epi16(zero, half), _mm_cmpgt_epi16(a0, zero));
    // The step is bounded by half the difference, so s4 and s5 cannot cross and both stay within
    // 0..255. Where a0 and the difference do not have opposite signs, the step is 0.
    __m128i step = _mm_or_si128(_mm_and_si128(down, _mm_min_epi16(d, half)),
                                _mm_and_si128(up, _mm_max_epi16(_mm_sub_epi16(zero, d), half)));
    step = _mm_and_si128(step, apply);
    s[4] = _mm_sub_epi16(s[4], step);
    s[5] = _mm_add_epi16(s[5], step);
}

__m128i Widen8(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                             _mm_setzero_si128());
}

// Lanes 0-3 and 4-7 both carry rows 0-3 of the byte column in dword k.
__m128i ColumnOf(__m128i dwords, int k) {
    __m128i b;
    // The shuffle needs its selector as a compile-time constant, which is why each column has its
    // own case.
    switch (k) {
        case 0:
            b = _mm_shuffle_epi32(dwords, 0x00);
            break;
        case 1:
            b = _mm_shuffle_epi32(dwords, 0x55);
            break;
        case 2:
            b = _mm_shuffle_epi32(dwords, 0xAA);
            break;
        default:
            b = _mm_shuffle_epi32(dwords, 0xFF);
            break;
    }
    return _mm_unpacklo_epi8(b, _mm_setzero_si128());
}

}  // namespace

void DeblockAcrossVerticalSse2(uint8_t* plane, int stride, int x, int y, int rows, int qp) {
    if (rows != 4) {
        DeblockAcrossVerticalRef(plane, stride, x, y, rows, qp);
        return;
    }
    uint8_t* r[4];
    __m128i left[4], right[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = plane + (y + i) * stride + x;
        // Two overlapping 8-byte loads cover the ten samples without touching a byte beyond s0 or
        // s9.
        left[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[i] - 5));   // s0..s7
        right[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[i] - 3));  // s2..s9
    }
    const __m128i t01 = _mm_unpacklo_epi8(left[0], left[1]);
    const __m128i t23 = _mm_unpacklo_epi8(left[2], left[3]);
    const __m128i lo = _mm_unpacklo_epi16(t01, t23);  // s0..s3 of the four rows
    const __m128i hi = _mm_unpackhi_epi16(t01, t23);  // s4..s7
    const __m128i hiRight = _mm_unpackhi_epi16(_mm_unpacklo_epi8(right[0], right[1]),
                                               _mm_unpacklo_epi8(right[2], right[3]));  // s6..s9
    Line s;
    for (int k = 0; k < 4; ++k) {
        s[k] = ColumnOf(lo, k);
        s[k + 4] = ColumnOf(hi, k);
    }
    s[8] = ColumnOf(hiRight, 2);
    s[9] = ColumnOf(hiRight, 3);

    // Four rows have 28 pairs; halving undoes the double count, so DC mode needs at least 12 of
    // them.
    const bool dcMode = FlatPairs(s) / 2 + 4 >= 16;  // every row is counted twice
    if (dcMode) {
        // Row 0 decides for all four rows: these are its s1 and s8.
        if (std::abs(r[0][-4] - r[0][3]) >= 2 * qp) {
            return;
        }
        LowPass(s, qp, true);
    } else {
        DefaultMode(s, qp);
    }
    __m128i b[9];
    for (int k = 1; k <= 8; ++k) {
        b[k] = _mm_packus_epi16(s[k], s[k]);
    }
    // Transposes the columns back into rows. Only the low four lanes matter, since the upper four
    // repeat the same rows.
    const __m128i first = _mm_unpacklo_epi16(_mm_unpacklo_epi8(b[1], b[2]),
                                             _mm_unpacklo_epi8(b[3], b[4]));  // s1..s4 by row
    const __m128i second = _mm_unpacklo_epi16(_mm_unpacklo_epi8(b[5], b[6]),
                                              _mm_unpacklo_epi8(b[7], b[8]));  // s5..s8 by row
    const __m128i rows01 = _mm_unpacklo_epi32(first, second);
    const __m128i rows23 = _mm_unpackhi_epi32(first, second);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(r[0] - 4), rows01);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(r[1] - 4), _mm_srli_si128(rows01, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(r[2] - 4), rows23);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(r[3] - 4), _mm_srli_si128(rows23, 8));
}

void DeblockAcrossHorizontalSse2(uint8_t* plane, int stride, int x, int edge, int qp) {
    Line s;
    for (int i = 0; i < 10; ++i) {
        s[i] = Widen8(plane + (edge - 5 + i) * stride + x);
    }
    // Eight columns have 56 pairs, so DC mode needs at least 33, and the choice holds for all
    // eight.
    const bool dcMode = FlatPairs(s) > 32;
    if (dcMode) {
        // One column with s1 and s8 more than 2 * qp apart leaves all eight unfiltered. A
        // difference of exactly 2 * qp still passes here, unlike in the pass across vertical
        // edges.
        const __m128i step = Abs16(_mm_sub_epi16(s[1], s[8]));
        if (_mm_movemask_epi8(
                _mm_cmpgt_epi16(step, _mm_set1_epi16(static_cast<int16_t>(2 * qp)))) != 0) {
            return;
        }
        LowPass(s, qp, false);
    } else {
        DefaultMode(s, qp);
    }
    // After DefaultMode only s4 and s5 differ from the plane; the other rows get their old values
    // back.
    for (int i = 1; i <= 8; ++i) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(plane + (edge - 5 + i) * stride + x),
                         _mm_packus_epi16(s[i], s[i]));
    }
}

}  // namespace vdec
