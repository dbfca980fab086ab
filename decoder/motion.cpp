/*
 * Forms half-sample motion predictions and does the vector arithmetic around them. PredictBlockRef
 * holds the sample arithmetic; templates fix its half-sample and averaging choices so that each
 * combination becomes a plain function, picked from a table by index. Blocks reaching outside the
 * reference can be gathered with clamped coordinates, and ExtendPlane writes the same repeated
 * edge samples as real borders. On the vector side, a differential is read, added to its
 * prediction and wrapped into range.
 */
#include "decoder/motion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "decoder/vlc.h"

namespace vdec {

// The source must have one more column when hx is set and one more row when hy is set. Rounding 1
// lowers ties: samples 10 and 11 give 11 with rounding 0 and 10 with rounding 1. Averaging with
// the destination rounds up whatever the rounding argument is.
void PredictBlockRef(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int w, int h,
                     int hx, int hy, int rounding, bool avg) {
    for (int j = 0; j < h; ++j) {
        const uint8_t* a = src + j * srcStride;
        const uint8_t* c = a + srcStride;
        uint8_t* d = dst + j * dstStride;
        for (int i = 0; i < w; ++i) {
            int p;
            if (hx && hy) {
                p = (a[i] + a[i + 1] + c[i] + c[i + 1] + 2 - rounding) >> 2;
            } else if (hx) {
                p = (a[i] + a[i + 1] + 1 - rounding) >> 1;
            } else if (hy) {
                p = (a[i] + c[i] + 1 - rounding) >> 1;
            } else {
                p = a[i];
            }
            d[i] = static_cast<uint8_t>(avg ? (d[i] + p + 1) >> 1 : p);
        }
    }
}

namespace {

template <int kHx, int kHy, bool kAvg>
void PredictVariant(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int w, int h,
                    int rounding) {
    PredictBlockRef(dst, dstStride, src, srcStride, w, h, kHx, kHy, rounding, kAvg);
}

}  // namespace

// The column is hx + 2 * hy, the same order in which PredictFromPlaneClamped indexes dsp.predict,
// so the two must change together.
PredictBlockFn PredictVariantRef(int hx, int hy, bool avg) {
    static constexpr PredictBlockFn kVariants[2][4] = {
        {PredictVariant<0, 0, false>, PredictVariant<1, 0, false>, PredictVariant<0, 1, false>,
         PredictVariant<1, 1, false>},
        {PredictVariant<0, 0, true>, PredictVariant<1, 0, true>, PredictVariant<0, 1, true>,
         PredictVariant<1, 1, true>},
    };
    return kVariants[avg ? 1 : 0][(hx ? 1 : 0) + (hy ? 2 : 0)];
}

void PredictFromPlaneClamped(const DecoderDsp& dsp, const RefPlane& ref, int x, int y, int vx,
                             int vy, int w, int h, uint8_t* dst, int dstStride, int rounding,
                             bool avg) {
    // Vectors count half samples. The low bit is the half step and the shift rounds down, which
    // also fits negative values: -3 becomes whole position -2 plus a half, or -1.5.
    const int hx = vx & 1;
    const int hy = vy & 1;
    const PredictBlockFn predict = dsp.predict[avg ? 1 : 0][hx + 2 * hy];
    const int ix = x + (vx >> 1);
    const int iy = y + (vy >> 1);
    // The reference is unbounded in principle: every sample outside it
    // repeats the nearest edge sample.
    uint8_t tmp[17 * 17];
    // One extra row and column are gathered for the half-sample filters, hence 17 x 17 for blocks
    // of up to 16 x 16.
    for (int j = 0; j <= h; ++j) {
        const uint8_t* row;
        if (ref.parity < 0) {
            row = ref.base + std::clamp(iy + j, 0, ref.height - 1) * ref.stride;
        } else {
            // Rows of the frame, whose row step is half the field's.
            const int frameStride = ref.stride / 2;
            // Clamping is done on frame rows, not within the field. Row -1 of the bottom field is
            // frame row -1 and becomes row 0, which belongs to the top field. A field read through
            // borders made by ExtendPlane on the whole frame gives the same samples.
            const int fy = std::clamp(2 * (iy + j) + ref.parity, 0, 2 * ref.height - 1);
            row = ref.base - ref.parity * frameStride + fy * frameStride;
        }
        for (int i = 0; i <= w; ++i) {
            tmp[j * 17 + i] = row[std::clamp(ix + i, 0, ref.width - 1)];
        }
    }
    predict(dst, dstStride, tmp, 17, w, h, rounding);
}

namespace {

// U and V share one vector and so one filter; the width is fixed at 8, as the function type has no
// width argument.
template <int kHx, int kHy, bool kAvg>
void PredictPairVariant(uint8_t* dstU, uint8_t* dstV, int dstStride, const uint8_t* srcU,
                        const uint8_t* srcV, int srcStride, int h, int rounding) {
    PredictBlockRef(dstU, dstStride, srcU, srcStride, 8, h, kHx, kHy, rounding, kAvg);
    PredictBlockRef(dstV, dstStride, srcV, srcStride, 8, h, kHx, kHy, rounding, kAvg);
}

}  // namespace

PredictPairFn PredictPairVariantRef(int hx, int hy, bool avg) {
    static constexpr PredictPairFn kVariants[2][4] = {
        {PredictPairVariant<0, 0, false>, PredictPairVariant<1, 0, false>,
         PredictPairVariant<0, 1, false>, PredictPairVariant<1, 1, false>},
        {PredictPairVariant<0, 0, true>, PredictPairVariant<1, 0, true>,
         PredictPairVariant<0, 1, true>, PredictPairVariant<1, 1, true>},
    };
    return kVariants[avg ? 1 : 0][(hx ? 1 : 0) + (hy ? 2 : 0)];
}

// In kf and kb, bit 0 is the horizontal and bit 1 the vertical half step. The forward block must
// be written first, because the second pass averages into it: 10 and 13 give 12.
void PredictBiRef(uint8_t* dst, int dstStride, const uint8_t* srcF, int kf, const uint8_t* srcB,
                  int kb, int srcStride, int w, int h) {
    PredictBlockRef(dst, dstStride, srcF, srcStride, w, h, kf & 1, kf >> 1, 0, false);
    PredictBlockRef(dst, dstStride, srcB, srcStride, w, h, kb & 1, kb >> 1, 0, true);
}

namespace {

template <int kF, int kB>
void PredictBiVariant(uint8_t* dst, int dstStride, const uint8_t* srcF, const uint8_t* srcB,
                      int srcStride, int h) {
    PredictBiRef(dst, dstStride, srcF, kF, srcB, kB, srcStride, 16, h);
}

template <int kF, int kB>
void PredictPairBiVariant(uint8_t* dstU, uint8_t* dstV, int dstStride, const uint8_t* srcUF,
                          const uint8_t* srcVF, const uint8_t* srcUB, const uint8_t* srcVB,
                          int srcStride, int h) {
    PredictBiRef(dstU, dstStride, srcUF, kF, srcUB, kB, srcStride, 8, h);
    PredictBiRef(dstV, dstStride, srcVF, kF, srcVB, kB, srcStride, 8, h);
}

// Expands kB over 0 to 3, giving the four functions that share one forward filter; the rows are
// then stacked by kF.
template <int kF, int... kB>
constexpr std::array<PredictBiFn, 4> BiRow(std::integer_sequence<int, kB...>) {
    return {PredictBiVariant<kF, kB>...};
}

template <int kF, int... kB>
constexpr std::array<PredictPairBiFn, 4> PairBiRow(std::integer_sequence<int, kB...>) {
    return {PredictPairBiVariant<kF, kB>...};
}

}  // namespace

PredictBiFn PredictBiVariantRef(int kf, int kb) {
    static constexpr std::array<PredictBiFn, 4> kVariants[4] = {
        BiRow<0>(std::make_integer_sequence<int, 4>{}),
        BiRow<1>(std::make_integer_sequence<int, 4>{}),
        BiRow<2>(std::make_integer_sequence<int, 4>{}),
        BiRow<3>(std::make_integer_sequence<int, 4>{}),
    };
    return kVariants[kf & 3][kb & 3];
}

PredictPairBiFn PredictPairBiVariantRef(int kf, int kb) {
    static constexpr std::array<PredictPairBiFn, 4> kVariants[4] = {
        PairBiRow<0>(std::make_integer_sequence<int, 4>{}),
        PairBiRow<1>(std::make_integer_sequence<int, 4>{}),
        PairBiRow<2>(std::make_integer_sequence<int, 4>{}),
        PairBiRow<3>(std::make_integer_sequence<int, 4>{}),
    };
    return kVariants[kf & 3][kb & 3];
}

bool ReadMvDiff(BitReader& br, int fcode, int* diff) {
    const int code = ReadMvCode(br);
    if (code == kMvInvalid) {
        return false;
    }
    const int rbits = fcode - 1;
    // With fcode 1, or for a zero code, no extra bits follow and the code is the differential
    // itself.
    if (rbits == 0 || code == 0) {
        *diff = code;
        return true;
    }
    const int r = static_cast<int>(br.Read(rbits));
    // The code picks a step of 1 << rbits values and the extra bits a place within it. With fcode
    // 3, code -4 and extra bits 2, the size is 3 * 4 + 2 + 1 = 15 and the result -15.
    const int mag = ((code < 0 ? -code : code) - 1) * (1 << rbits) + r + 1;
    *diff = code < 0 ? -mag : mag;
    return true;
}

// Keeps the vector within -32 * f to 32 * f - 1 by wrapping around. With fcode 1, 30 plus 5 is 35
// and becomes -29. One correction is enough while pred is in range and diff is at most 32 * f in
// size.
int WrapMv(int pred, int diff, int fcode) {
    const int f = 1 << (fcode - 1);
    int v = pred + diff;
    if (v < -32 * f) {
        v += 64 * f;
    } else if (v > 32 * f - 1) {
        v -= 64 * f;
    }
    return v;
}

// Sixteen units of the sum make one whole chroma sample, or 2 in the result, and the table rounds
// most remainders to the half position. A sum of 21 gives 2 + 1 = 3. Working on the absolute value
// keeps it symmetric, so -21 gives -3.
int ChromaMv4(int sum) {
    static constexpr int kRound[16] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2};
    if (sum == 0) {
        return 0;
    }
    const int a = sum < 0 ? -sum : sum;
    const int c = 2 * (a / 16) + kRound[a % 16];
    return sum < 0 ? -c : c;
}

// The smaller of a and b is the floor and the larger the ceiling for c: for 3, 9 and 5 the result
// is 5.
int Median3(int a, int b, int c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

namespace {

// The side borders of every row. A border width fixed at compile time lets
// each fill become a few stores of a broadcast sample rather than a call.
template <int kBorder>
void ExtendSides(uint8_t* base, int stride, int w, int h, int border) {
    // A kBorder of 0 selects the width passed at run time.
    const int b = kBorder > 0 ? kBorder : border;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = base + static_cast<ptrdiff_t>(y) * stride;
        std::memset(row - b, row[0], static_cast<size_t>(b));
        std::memset(row + w, row[w - 1], static_cast<size_t>(b));
    }
}

}  // namespace

void ExtendPlane(uint8_t* base, int stride, int w, int h, int border) {
    if (border == kLumaBorder) {
        ExtendSides<kLumaBorder>(base, stride, w, h, border);
    } else if (border == kChromaBorder) {
        ExtendSides<kChromaBorder>(base, stride, w, h, border);
    } else {
        ExtendSides<0>(base, stride, w, h, border);
    }
    // The sides must be filled before this point. Each copied row includes both side borders, so
    // the corners receive the corner samples without a step of their own.
    const size_t full = static_cast<size_t>(w + 2 * border);
    for (int y = 1; y <= border; ++y) {
        std::memcpy(base - y * stride - border, base - border, full);
        std::memcpy(base + (h - 1 + y) * stride - border, base + (h - 1) * stride - border, full);
    }
}

}  // namespace vdec
