#include "livewnd/picture/Yuy2Picture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <emmintrin.h>

namespace livewnd {

namespace {

inline uint8_t Clamp255(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Per-sample terms of the BT.601 conversion in thousandths, so that the sum
// and the final division are exact.
struct YuvTables {
    std::array<int32_t, 256> y;   // 1164 (Y - 16)
    std::array<int32_t, 256> rv;  // 1596 (V - 128)
    std::array<int32_t, 256> gv;  // -813 (V - 128)
    std::array<int32_t, 256> gu;  // -391 (U - 128)
    std::array<int32_t, 256> bu;  // 2018 (U - 128)
    YuvTables() {
        for (int i = 0; i < 256; ++i) {
            y[static_cast<size_t>(i)] = 1164 * (i - 16);
            rv[static_cast<size_t>(i)] = 1596 * (i - 128);
            gv[static_cast<size_t>(i)] = -813 * (i - 128);
            gu[static_cast<size_t>(i)] = -391 * (i - 128);
            bu[static_cast<size_t>(i)] = 2018 * (i - 128);
        }
    }
};

const YuvTables& Tables() {
    static const YuvTables tables;
    return tables;
}

// Negative sums clamp to 0 whichever way the division rounds, so plain
// integer division (towards zero) gives the cut-and-clamp result.
inline uint8_t FromThousandths(int32_t v) {
    if (v <= 0) {
        return 0;
    }
    const int32_t q = v / 1000;
    return q > 255 ? 255 : static_cast<uint8_t>(q);
}

struct PairRgb {
    Rgb p0, p1;
};

inline PairRgb ConvertPair(const YuvTables& t, const uint8_t* s) {
    const int32_t rv = t.rv[s[3]];
    const int32_t g = t.gv[s[3]] + t.gu[s[1]];
    const int32_t bu = t.bu[s[1]];
    const int32_t y0 = t.y[s[0]];
    const int32_t y1 = t.y[s[2]];
    return {{FromThousandths(y0 + rv), FromThousandths(y0 + g), FromThousandths(y0 + bu)},
            {FromThousandths(y1 + rv), FromThousandths(y1 + g), FromThousandths(y1 + bu)}};
}

}  // namespace

void DeinterlaceRowRef(const uint8_t* a, const uint8_t* b, const uint8_t* c, int rowBytes,
                       uint8_t* out) {
    for (int i = 0; i + 1 < rowBytes; i += 2) {
        if (CombingAt(a[i], b[i], c[i])) {
            out[i] = static_cast<uint8_t>((a[i] >> 1) + (c[i] >> 1));
            out[i + 1] = static_cast<uint8_t>((a[i + 1] >> 1) + (c[i + 1] >> 1));
        } else {
            out[i] = b[i];
            out[i + 1] = b[i + 1];
        }
    }
}

// Eight words per step; the 16-bit products cannot overflow for halved
// samples, so the packed arithmetic gives the plain loop's decisions.
void DeinterlaceRowSse2(const uint8_t* a, const uint8_t* b, const uint8_t* c, int rowBytes,
                        uint8_t* out) {
    const __m128i lumaMask = _mm_set1_epi16(0x00FF);
    const __m128i halfMask = _mm_set1_epi8(0x7F);
    const __m128i threshold = _mm_set1_epi16(kCombThreshold);
    const __m128i edgeWeight = _mm_set1_epi16(kEdgeWeight);
    int i = 0;
    for (; i + 16 <= rowBytes; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        const __m128i ha = _mm_srli_epi16(_mm_and_si128(va, lumaMask), 1);
        const __m128i hb = _mm_srli_epi16(_mm_and_si128(vb, lumaMask), 1);
        const __m128i hc = _mm_srli_epi16(_mm_and_si128(vc, lumaMask), 1);
        const __m128i ac = _mm_sub_epi16(ha, hc);
        const __m128i edge =
            _mm_mullo_epi16(_mm_srli_epi16(_mm_mullo_epi16(ac, ac), 12), edgeWeight);
        const __m128i metric =
            _mm_sub_epi16(_mm_mullo_epi16(_mm_sub_epi16(ha, hb), _mm_sub_epi16(hc, hb)), edge);
        const __m128i replace = _mm_cmpgt_epi16(metric, threshold);
        const __m128i avg = _mm_add_epi8(_mm_and_si128(_mm_srli_epi16(va, 1), halfMask),
                                         _mm_and_si128(_mm_srli_epi16(vc, 1), halfMask));
        const __m128i result =
            _mm_or_si128(_mm_and_si128(replace, avg), _mm_andnot_si128(replace, vb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
    }
    if (i < rowBytes) {
        DeinterlaceRowRef(a + i, b + i, c + i, rowBytes - i, out + i);
    }
}

namespace {

void DeinterlaceRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, int rowBytes,
                    uint8_t* out) {
    if (Yuy2CpuHasAvx2()) {
        DeinterlaceRowAvx2(a, b, c, rowBytes, out);
    } else {
        DeinterlaceRowSse2(a, b, c, rowBytes, out);
    }
}

}  // namespace

void CopyYuy2(const uint8_t* src, int width, int height, uint8_t* dst, int pitch, bool flip) {
    const size_t rowBytes = static_cast<size_t>(width) * 2;
    for (int r = 0; r < height; ++r) {
        const int from = flip ? height - 1 - r : r;
        std::memcpy(dst + static_cast<ptrdiff_t>(r) * pitch,
                    src + rowBytes * static_cast<size_t>(from), rowBytes);
    }
}

bool CombingAt(uint8_t a, uint8_t b, uint8_t c) {
    const int ha = a >> 1;
    const int hb = b >> 1;
    const int hc = c >> 1;
    // The products stay inside 16 bits for halved samples (0..127).
    const int16_t metric =
        static_cast<int16_t>((ha - hb) * (hc - hb) - kEdgeWeight * (((ha - hc) * (ha - hc)) >> 12));
    return metric > kCombThreshold;
}

namespace {

using RowFilter = void (*)(const uint8_t*, const uint8_t*, const uint8_t*, int, uint8_t*);

void Deinterlace(const uint8_t* src, int rowBytes, int rows, uint8_t* dst, int pitch,
                 RowFilter filter) {
    if (rows <= 0 || rowBytes <= 0) {
        return;
    }
    const auto row = [&](int r) { return src + static_cast<ptrdiff_t>(r) * rowBytes; };
    const auto out = [&](int r) { return dst + static_cast<ptrdiff_t>(r) * pitch; };
    const size_t n = static_cast<size_t>(rowBytes);
    std::memcpy(out(0), row(0), n);
    for (int k = 0; k <= rows / 2 - 2; ++k) {
        const int odd = 2 * k + 1;
        filter(row(odd - 1), row(odd), row(odd + 1), rowBytes, out(odd));
        std::memcpy(out(odd + 1), row(odd + 1), n);
    }
    // An odd row count leaves the row before the last without a partner;
    // copy it so no stale surface line shows.
    if (rows > 2 && rows % 2 == 1) {
        std::memcpy(out(rows - 2), row(rows - 2), n);
    }
    if (rows > 1) {
        std::memcpy(out(rows - 1), row(rows - 1), n);
    }
}

}  // namespace

void DeinterlaceYuy2(const uint8_t* src, int rowBytes, int rows, uint8_t* dst, int pitch) {
    Deinterlace(src, rowBytes, rows, dst, pitch, DeinterlaceRow);
}

void DeinterlaceYuy2Rows(const uint8_t* src, int rowBytes, int rows, uint8_t* dst, int pitch,
                         int first, int last) {
    if (rows <= 0 || rowBytes <= 0) {
        return;
    }
    first = std::max(first, 0);
    last = std::min(last, rows);
    const auto row = [&](int r) { return src + static_cast<ptrdiff_t>(r) * rowBytes; };
    // The whole-picture loop filters the odd rows 1 .. 2 (rows / 2) - 3 and
    // copies every other row.
    const int lastFiltered = 2 * (rows / 2) - 3;
    for (int r = first; r < last; ++r) {
        uint8_t* out = dst + static_cast<ptrdiff_t>(r) * pitch;
        if (r % 2 == 1 && r <= lastFiltered) {
            DeinterlaceRow(row(r - 1), row(r), row(r + 1), rowBytes, out);
        } else {
            std::memcpy(out, row(r), static_cast<size_t>(rowBytes));
        }
    }
}

void DeinterlaceYuy2Ref(const uint8_t* src, int rowBytes, int rows, uint8_t* dst, int pitch) {
    Deinterlace(src, rowBytes, rows, dst, pitch, DeinterlaceRowRef);
}

Rgb YuvToRgb(int y, int u, int v) {
    const YuvTables& t = Tables();
    const auto idx = [](int s) { return static_cast<size_t>(std::clamp(s, 0, 255)); };
    const int32_t yy = t.y[idx(y)];
    return {FromThousandths(yy + t.rv[idx(v)]), FromThousandths(yy + t.gv[idx(v)] + t.gu[idx(u)]),
            FromThousandths(yy + t.bu[idx(u)])};
}

void Yuy2ToBgr24(const uint8_t* src, int srcPitch, int width, int height, uint8_t* dst) {
    const YuvTables& t = Tables();
    for (int r = 0; r < height; ++r) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(r) * srcPitch;
        uint8_t* d = dst + static_cast<ptrdiff_t>(r) * width * 3;
        for (int x = 0; x + 1 < width; x += 2, s += 4, d += 6) {
            const PairRgb p = ConvertPair(t, s);
            d[0] = p.p0.b;
            d[1] = p.p0.g;
            d[2] = p.p0.r;
            d[3] = p.p1.b;
            d[4] = p.p1.g;
            d[5] = p.p1.r;
        }
    }
}

void Yuy2ToRgb32Ref(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst,
                    int dstStride) {
    const YuvTables& t = Tables();
    const auto pack = [](Rgb c) {
        return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b};
    };
    for (int r = 0; r < height; ++r) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(r) * srcPitch;
        uint32_t* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
        for (int x = 0; x + 1 < width; x += 2, s += 4, d += 2) {
            const PairRgb p = ConvertPair(t, s);
            d[0] = pack(p.p0);
            d[1] = pack(p.p1);
        }
    }
}

namespace {

// The cut of a sum in thousandths, as FromThousandths makes it: the sum plus
// one half, times 1/1000 in single precision, cut towards zero. Every sum is
// an integer below 2^20 in size, so (sum + 0.5) / 1000 lies at least 0.0005
// from any integer while the product's rounding errs by less than 0.0002:
// the cut is exact, and the multiply costs a fraction of a divide. Negative
// sums cut to 0 or below, which the packing clamps to 0.
inline __m128i CutThousandths(__m128i sum) {
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 thousandth = _mm_set1_ps(0.001f);
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(sum), half), thousandth));
}

// Eight pixels to eight 0xFFRRGGBB words at d. y, u and v hold each
// pixel's Y - 16, U - 128 and V - 128 as signed 16-bit lanes. The sums are
// formed exactly in 32 bits (thousandths) by multiply-adds of (Y, V), (Y, U)
// and (U, 0) pairs, and cut as above.
inline void ConvertEight(__m128i y, __m128i u, __m128i v, uint32_t* d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i kR = _mm_set1_epi32(static_cast<int>((1596u << 16) | 1164u));
    const __m128i kB = _mm_set1_epi32(static_cast<int>((2018u << 16) | 1164u));
    const __m128i kGv =
        _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(-813) << 16) | 1164u));
    const __m128i kGu = _mm_set1_epi32(0xFFFF & -391);
    const __m128i yvLo = _mm_unpacklo_epi16(y, v);
    const __m128i yvHi = _mm_unpackhi_epi16(y, v);
    const __m128i yuLo = _mm_unpacklo_epi16(y, u);
    const __m128i yuHi = _mm_unpackhi_epi16(y, u);
    const __m128i uLo = _mm_unpacklo_epi16(u, zero);
    const __m128i uHi = _mm_unpackhi_epi16(u, zero);
    const __m128i r16 = _mm_packs_epi32(CutThousandths(_mm_madd_epi16(yvLo, kR)),
                                        CutThousandths(_mm_madd_epi16(yvHi, kR)));
    const __m128i g16 = _mm_packs_epi32(
        CutThousandths(_mm_add_epi32(_mm_madd_epi16(yvLo, kGv), _mm_madd_epi16(uLo, kGu))),
        CutThousandths(_mm_add_epi32(_mm_madd_epi16(yvHi, kGv), _mm_madd_epi16(uHi, kGu))));
    const __m128i b16 = _mm_packs_epi32(CutThousandths(_mm_madd_epi16(yuLo, kB)),
                                        CutThousandths(_mm_madd_epi16(yuHi, kB)));
    const __m128i r8 = _mm_packus_epi16(r16, r16);
    const __m128i g8 = _mm_packus_epi16(g16, g16);
    const __m128i b8 = _mm_packus_epi16(b16, b16);
    const __m128i bg = _mm_unpacklo_epi8(b8, g8);
    const __m128i ra = _mm_unpacklo_epi8(r8, _mm_set1_epi8(static_cast<char>(0xFF)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi16(bg, ra));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4), _mm_unpackhi_epi16(bg, ra));
}

// Eight pixels (four YUY2 pairs, 16 bytes) to eight 0xFFRRGGBB words.
inline void ConvertEightSse2(const uint8_t* s, uint32_t* d) {
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i low16 = _mm_set1_epi32(0xFFFF);
    const __m128i y = _mm_sub_epi16(_mm_and_si128(raw, _mm_set1_epi16(0x00FF)), _mm_set1_epi16(16));
    // U0 V0 U1 V1 ... as 16-bit lanes; each pair's U (and V) goes to both
    // halves of its 32-bit lane, one per pixel.
    const __m128i uv = _mm_srli_epi16(raw, 8);
    const __m128i u32 = _mm_and_si128(uv, low16);
    const __m128i v32 = _mm_srli_epi32(uv, 16);
    const __m128i chroma = _mm_set1_epi16(128);
    const __m128i u = _mm_sub_epi16(_mm_or_si128(u32, _mm_slli_epi32(u32, 16)), chroma);
    const __m128i v = _mm_sub_epi16(_mm_or_si128(v32, _mm_slli_epi32(v32, 16)), chroma);
    ConvertEight(y, u, v, d);
}

// One pixel of a YUY2 row as a word Y | U << 8 | V << 24 (byte 2 unused):
// its own luma and its pair's chroma.
inline uint32_t PixelWord(const uint8_t* row, int column) {
    const uint8_t* pair = row + 4 * (column >> 1);
    uint32_t word;
    std::memcpy(&word, pair, 4);
    return (word & 0xFF00FF00u) | pair[2 * (column & 1)];
}

// Eight pixel words (four in each vector) to eight 0xFFRRGGBB words at d.
inline void ConvertEightWordsSse2(__m128i w0, __m128i w1, uint32_t* d) {
    const __m128i low8 = _mm_set1_epi32(0xFF);
    // Each sample is below 256, so the signed packing keeps it.
    const auto sample = [&](int shift) {
        return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(w0, shift), low8),
                               _mm_and_si128(_mm_srli_epi32(w1, shift), low8));
    };
    const __m128i chroma = _mm_set1_epi16(128);
    ConvertEight(_mm_sub_epi16(sample(0), _mm_set1_epi16(16)), _mm_sub_epi16(sample(8), chroma),
                 _mm_sub_epi16(sample(24), chroma), d);
}

// The pixel words of four columns that lie in four pairs one after another
// (pairs = the first pair's four words): each pair's word with the luma of
// its column's side.
inline __m128i WordsOfNeighbourPairs(__m128i pairs, __m128i columns) {
    const __m128i one = _mm_set1_epi32(1);
    const __m128i odd = _mm_cmpeq_epi32(_mm_and_si128(columns, one), one);
    const __m128i luma =
        _mm_or_si128(_mm_and_si128(odd, _mm_srli_epi32(pairs, 16)), _mm_andnot_si128(odd, pairs));
    return _mm_or_si128(_mm_and_si128(pairs, _mm_set1_epi32(static_cast<int>(0xFF00FF00u))),
                        _mm_and_si128(luma, _mm_set1_epi32(0xFF)));
}

// Eight destination pixels. When their columns lie in eight pairs one after
// another (a picture shown at about half its width), the pairs are read
// whole; otherwise each pixel's word is put together alone.
inline void ConvertEightColumnsSse2(const uint8_t* src, const int* columns, uint32_t* d) {
    const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns));
    const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + 4));
    const int first = columns[0] >> 1;
    const __m128i want0 = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
    const __m128i want1 = _mm_add_epi32(want0, _mm_set1_epi32(4));
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm_srai_epi32(c0, 1), want0),
                                       _mm_cmpeq_epi32(_mm_srai_epi32(c1, 1), want1));
    if (_mm_movemask_epi8(same) == 0xFFFF) {
        const uint8_t* pairs = src + 4 * static_cast<ptrdiff_t>(first);
        ConvertEightWordsSse2(
            WordsOfNeighbourPairs(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs)), c0),
            WordsOfNeighbourPairs(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 16)),
                                  c1),
            d);
        return;
    }
    alignas(16) uint32_t words[8];
    for (int k = 0; k < 8; ++k) {
        words[k] = PixelWord(src, columns[k]);
    }
    ConvertEightWordsSse2(_mm_load_si128(reinterpret_cast<const __m128i*>(words)),
                          _mm_load_si128(reinterpret_cast<const __m128i*>(words + 4)), d);
}

}  // namespace

void Yuy2ToRgb32Sse2(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst,
                     int dstStride) {
    const int simdWidth = width & ~7;
    for (int r = 0; r < height; ++r) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(r) * srcPitch;
        uint32_t* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
        for (int x = 0; x < simdWidth; x += 8) {
            ConvertEightSse2(s + 2 * x, d + x);
        }
        if (simdWidth < width && width >= 8 && width % 2 == 0) {
            // The last eight overlap the ones before them (whole pairs).
            ConvertEightSse2(s + 2 * (width - 8), d + width - 8);
        } else if (simdWidth < width) {
            Yuy2ToRgb32Ref(s + 2 * simdWidth, srcPitch, width - simdWidth, 1, d + simdWidth,
                           dstStride);
        }
    }
}

uint32_t Yuy2PixelToRgb32(const uint8_t* row, int column) {
    const YuvTables& t = Tables();
    const uint8_t* pair = row + 4 * (column >> 1);
    const int32_t yy = t.y[pair[2 * (column & 1)]];
    const uint8_t u = pair[1];
    const uint8_t v = pair[3];
    return 0xFF000000u | (uint32_t{FromThousandths(yy + t.rv[v])} << 16) |
           (uint32_t{FromThousandths(yy + t.gv[v] + t.gu[u])} << 8) | FromThousandths(yy + t.bu[u]);
}

bool Yuy2ScaledByWholeRow(int srcWidth, int dstWidth) {
    // Near the picture's own width nearly every pixel is shown anyway, and
    // whole pairs convert cheapest.
    return 4 * dstWidth >= 3 * srcWidth && srcWidth <= kMaxWholeRow;
}

void Yuy2RowToRgb32ScaledSse2(const uint8_t* src, int srcWidth, uint32_t* dst, int dstWidth,
                              const int* columns) {
    if (srcWidth == dstWidth) {
        Yuy2ToRgb32Sse2(src, 0, srcWidth, 1, dst, 0);
        return;
    }
    if (Yuy2ScaledByWholeRow(srcWidth, dstWidth)) {
        uint32_t row[kMaxWholeRow];
        Yuy2ToRgb32Sse2(src, 0, srcWidth, 1, row, 0);
        PickColumns(row, srcWidth, columns, dst, dstWidth);
        return;
    }
    if (dstWidth < 8) {
        for (int x = 0; x < dstWidth; ++x) {
            dst[x] = Yuy2PixelToRgb32(src, columns[x]);
        }
        return;
    }
    // Only the pixels kept are converted, eight at a time; the last eight
    // overlap the ones before them rather than leaving a tail.
    for (int x = 0; x < dstWidth; x += 8) {
        const int at = std::min(x, dstWidth - 8);
        ConvertEightColumnsSse2(src, columns + at, dst + at);
    }
}

bool Yuy2CpuHasAvx2() {
    static const bool avx2 =
        __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    return avx2;
}

bool Yuy2CpuHasAvx512() {
    static const bool avx512 = Yuy2CpuHasAvx2() && __builtin_cpu_supports("avx512f") != 0 &&
                               __builtin_cpu_supports("avx512bw") != 0;
    return avx512;
}

namespace {

// The twins of the conversion the CPU gets: the fastest it has, chosen once.
struct ConversionTwins {
    Yuy2RowsFn rows;
    void (*scaled)(const uint8_t* src, int srcWidth, uint32_t* dst, int dstWidth,
                   const int* columns);
};

const ConversionTwins& Chosen() {
    static const ConversionTwins chosen =
        Yuy2CpuHasAvx512() ? ConversionTwins{Yuy2ToRgb32Avx512, Yuy2RowToRgb32ScaledAvx512}
        : Yuy2CpuHasAvx2() ? ConversionTwins{Yuy2ToRgb32Avx2, Yuy2RowToRgb32ScaledAvx2}
                           : ConversionTwins{Yuy2ToRgb32Sse2, Yuy2RowToRgb32ScaledSse2};
    return chosen;
}

}  // namespace

void Yuy2ToRgb32(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst,
                 int dstStride) {
    Chosen().rows(src, srcPitch, width, height, dst, dstStride);
}

void PickColumns(const uint32_t* row, int srcWidth, const int* columns, uint32_t* dst,
                 int dstWidth) {
    if (dstWidth >= srcWidth) {
        for (int x = 0; x < dstWidth; ++x) {
            dst[x] = row[columns[x]];
        }
        return;
    }
    // Narrower than the row, the nearest columns rise by one or two at each
    // step: a span whose ends lie as far apart as it is long is one run.
    // Spans are halved until they are one run or short, so a row with few
    // columns left out takes few steps.
    int lo = 0;
    while (lo < dstWidth) {
        int end = dstWidth;
        while (end - lo > 8 && columns[end - 1] - columns[lo] != end - 1 - lo) {
            end = lo + (end - lo) / 2;
        }
        if (end - lo > 8) {
            std::memcpy(dst + lo, row + columns[lo], static_cast<size_t>(end - lo) * 4);
        } else {
            for (int x = lo; x < end; ++x) {
                dst[x] = row[columns[x]];
            }
        }
        lo = end;
    }
}

bool Yuy2ScaledByRuns(int srcWidth, int dstWidth) {
    return dstWidth < srcWidth && 32 * (srcWidth - dstWidth) <= dstWidth;
}

std::vector<ColumnRun> FindColumnRuns(const int* columns, int dstWidth) {
    std::vector<ColumnRun> runs;
    int lo = 0;
    while (lo < dstWidth) {
        // The columns rise by one or two at each step, so once a span's ends
        // lie further apart than its length they stay so: the run's end is
        // found by halving.
        int inRun = lo;  // columns[inRun] still continues the run
        int beyond = dstWidth;
        while (beyond - inRun > 1) {
            const int mid = inRun + (beyond - inRun) / 2;
            if (columns[mid] - columns[lo] == mid - lo) {
                inRun = mid;
            } else {
                beyond = mid;
            }
        }
        runs.push_back({lo, columns[lo], inRun + 1 - lo});
        lo = inRun + 1;
    }
    return runs;
}

void ConvertColumnRuns(const uint8_t* src, const std::vector<ColumnRun>& runs, uint32_t* dst,
                       int dstWidth, Yuy2RowsFn rows) {
    for (const ColumnRun& run : runs) {
        // The run is converted in whole pairs: one that starts inside a pair
        // converts that pair over the pixel before it (put back after), and
        // one that ends inside a pair writes the pixel after it, which the
        // next run writes again.
        const int end = run.dst + run.count;
        int x = run.dst;
        int column = run.src;
        bool putBack = false;
        uint32_t before = 0;
        if (column & 1) {
            if (x == 0) {
                dst[x++] = Yuy2PixelToRgb32(src, column++);
            } else {
                before = dst[x - 1];
                putBack = true;
                --x;
                --column;
            }
        }
        int count = end - x;
        if (count & 1) {
            if (end < dstWidth) {
                ++count;
            } else {
                dst[end - 1] = Yuy2PixelToRgb32(src, column + count - 1);
                --count;
            }
        }
        if (count > 0) {
            rows(src + 2 * static_cast<ptrdiff_t>(column), 0, count, 1, dst + x, 0);
        }
        if (putBack) {
            dst[run.dst - 1] = before;
        }
    }
}

void Yuy2RowToRgb32Runs(const uint8_t* src, const std::vector<ColumnRun>& runs, uint32_t* dst,
                        int dstWidth) {
    ConvertColumnRuns(src, runs, dst, dstWidth, Chosen().rows);
}

void Yuy2RowToRgb32Scaled(const uint8_t* src, int srcWidth, uint32_t* dst, int dstWidth,
                          const int* columns) {
    Chosen().scaled(src, srcWidth, dst, dstWidth, columns);
}

CaptionSize CaptionGeometry(int pictureWidth, int pictureHeight, int fontScale) {
    CaptionSize s{};
    s.widthPercent = pictureWidth * 100 / 352;
    s.heightPercent = pictureHeight * 100 / 240;
    s.bitmapWidth = s.widthPercent * 2;
    s.bitmapHeight = s.heightPercent * 20 / 100;
    s.fontHeight = s.heightPercent * fontScale / 100;
    return s;
}

Yuv RgbToYuv(int r, int g, int b, int brightness) {
    int y = static_cast<int>(0.299 * r + 0.587 * g + 0.114 * b);
    y = std::min(255, y * brightness / 100);
    const int u = static_cast<int>((b - y) * 0.565 + 128);
    const int v = static_cast<int>((r - y) * 0.713 + 128);
    return {Clamp255(y), Clamp255(u), Clamp255(v)};
}

void BlendCaption(const CaptionBitmap& caption, uint8_t* surface, int pitch, int surfaceWidth,
                  int surfaceHeight, int x, int y) {
    if (caption.bgr == nullptr || surface == nullptr || x < 0 || y < 0) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(caption.width) * 3;
    for (int n = 0; n < caption.height; ++n) {
        const int sy = y + n;
        if (sy >= surfaceHeight) {
            break;
        }
        // The bitmap is stored bottom row first; reading it from the end keeps
        // the caption upright.
        const uint8_t* row = caption.bgr + rowBytes * static_cast<size_t>(caption.height - 1 - n);
        uint8_t* line = surface + static_cast<ptrdiff_t>(sy) * pitch;
        for (int i = 0; i < caption.width; ++i) {
            const int sx = x + i;
            if (sx >= surfaceWidth) {
                break;
            }
            const uint8_t b = row[3 * i];
            const uint8_t g = row[3 * i + 1];
            const uint8_t r = row[3 * i + 2];
            if (r == caption.keyR && g == caption.keyG && b == caption.keyB) {
                continue;
            }
            const Yuv c = RgbToYuv(r, g, b);
            line[2 * sx] = c.y;
            if ((i & 1) == 0) {
                const int pair = sx & ~1;
                if (pair + 1 < surfaceWidth) {
                    line[2 * pair + 1] = c.u;
                    line[2 * pair + 3] = c.v;
                }
            }
        }
    }
}

ViewRect DestinationRect(int viewWidth, int viewHeight) {
    return {1, 1, viewWidth - 2, viewHeight - 2};
}

}  // namespace livewnd
