/*
 * Copies a decoded picture plane by plane into a separate buffer and smooths the edges of its 8 x
 * 8 blocks there. The stage mask decides which directions are filtered for luma and chroma; a
 * plane with no stage selected is still copied. Each step measures how flat the samples around an
 * edge are, then either low-passes eight samples or adjusts just the two beside the edge, with
 * limits set by the macroblock's quantiser. The filters work in place, so the order in which
 * ProcessPlane copies and filters rows affects the result.
 */
#include "decoder/postproc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vdec {
namespace {

// One plane of the post-processing picture and the quantisers that steer it.
struct PlaneJob {
    const uint8_t* src;
    int srcStride;
    uint8_t* dst;  // stride == width
    int width;
    int height;
    const uint8_t* qp;
    int qpStride;
    int mbSize;  // samples per macroblock side in this plane
    bool horizontal;
    bool vertical;

    // Luma and chroma share one quantiser map through mbSize: luma (48, 16) with size 16 and
    // chroma (24, 8) with size 8 both read row 1, column 3.
    int QpAt(int x, int y) const { return qp[(y / mbSize) * qpStride + x / mbSize]; }
};

uint8_t Clip255(int x) {
    return static_cast<uint8_t>(std::clamp(x, 0, 255));
}

// The 9-tap low-pass over s1..s8, with p0 and p9 standing in beyond the ends.
// s[0..9] are the ten samples; results go to out[1..8].
void LowPass9(const int* s, int p0, int p9, int* out) {
    static constexpr int kTaps[9] = {1, 1, 2, 2, 4, 2, 2, 1, 1};
    for (int n = 1; n <= 8; ++n) {
        int sum = 0;
        for (int k = -4; k <= 4; ++k) {
            const int m = n + k;
            const int sample = m < 1 ? p0 : m > 8 ? p9 : s[m];
            sum += kTaps[k + 4] * sample;
        }
        out[n] = Clip255((sum + 8) >> 4);
    }
}

// Default mode: moves only the two samples next to the edge, s4 and s5.
void DefaultFilter(int* s, int qp) {
    const int a0 = 2 * s[3] - 5 * s[4] + 5 * s[5] - 2 * s[6];
    if (std::abs(a0) >= 8 * qp) {
        return;
    }
    const int a1 = 2 * s[1] - 5 * s[2] + 5 * s[3] - 2 * s[4];
    const int a2 = 2 * s[5] - 5 * s[6] + 5 * s[7] - 2 * s[8];
    const int m = std::min(std::abs(a1), std::abs(a2));
    if (std::abs(a0) <= m) {
        return;
    }
    const int d = (5 * (std::abs(a0) - m) + 32) >> 6;
    if (d <= 0) {
        return;
    }
    // Limiting the step to half the difference keeps s4 and s5 from crossing, so both stay in byte
    // range without clipping.
    const int half = (s[4] - s[5]) / 2;  // truncates toward zero
    int step = 0;
    if (half > 0 && a0 < 0) {
        step = std::min(d, half);
    } else if (half < 0 && a0 > 0) {
        step = std::max(-d, half);
    } else {
        return;
    }
    s[4] -= step;
    s[5] += step;
}

int CountFlatPairs(const int* s) {
    int count = 0;
    for (int i = 1; i < 8; ++i) {
        count += std::abs(s[i] - s[i + 1]) <= 1 ? 1 : 0;
    }
    return count;
}

// Works down the plane four rows at a time so that every horizontal edge is
// filtered vertically only after the rows on both sides were filtered across
// their vertical edges.
void ProcessPlane(const PlaneJob& job, const DeblockFns& fns) {
    for (int o = 0; o < job.height; o += 4) {
        const int rows = std::min(4, job.height - o);
        for (int r = 0; r < rows; ++r) {
            std::memcpy(job.dst + (o + r) * job.width, job.src + (o + r) * job.srcStride,
                        static_cast<size_t>(job.width));
        }
        if (job.horizontal) {
            // The filter reads columns x - 5 to x + 4, so x + 4 must still lie inside the plane;
            // the picture's own left edge is skipped.
            for (int x = 8; x + 4 < job.width; x += 8) {
                fns.acrossVertical(job.dst, job.width, x, o, rows, job.QpAt(x, o));
            }
        }
        // The edge at o - 4 needs rows o - 9 to o, and row o has only just been copied and
        // filtered. Starting at o = 12 makes row 8 the first edge and leaves out the picture's
        // top.
        if (job.vertical && o % 8 == 4 && o >= 12) {
            const int edge = o - 4;
            for (int x = 0; x + 8 <= job.width; x += 8) {
                fns.acrossHorizontal(job.dst, job.width, x, edge, job.QpAt(x, edge));
            }
        }
    }
}

}  // namespace

void DeblockAcrossVerticalRef(uint8_t* plane, int stride, int x, int y, int rows, int qp) {
    int s[4][10];
    // Up to 28 pairs are counted over four rows; starting at 4 means 12 flat pairs reach the
    // threshold of 16. The mode is shared by all rows of the call, and rows must not exceed 4.
    int flat = 4;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = plane + (y + r) * stride + x - 5;
        for (int i = 0; i < 10; ++i) {
            s[r][i] = row[i];
        }
        flat += CountFlatPairs(s[r]);
    }
    const bool dcMode = flat >= 16;
    if (dcMode && std::abs(s[0][1] - s[0][8]) >= 2 * qp) {
        return;  // a real edge in the picture, not a blocking artefact
    }
    for (int r = 0; r < rows; ++r) {
        int out[10];
        std::copy(s[r], s[r] + 10, out);
        if (dcMode) {
            const int p0 = std::abs(s[r][0] - s[r][1]) < qp ? s[r][0] : s[r][1];
            const int p9 = std::abs(s[r][8] - s[r][9]) < qp ? s[r][9] : s[r][8];
            LowPass9(s[r], p0, p9, out);
        } else {
            DefaultFilter(out, qp);
        }
        uint8_t* row = plane + (y + r) * stride + x - 5;
        for (int i = 1; i <= 8; ++i) {
            row[i] = static_cast<uint8_t>(out[i]);
        }
    }
}

void DeblockAcrossHorizontalRef(uint8_t* plane, int stride, int x, int edge, int qp) {
    int s[8][10];
    int flat = 0;
    bool smallStep = true;
    for (int c = 0; c < 8; ++c) {
        for (int i = 0; i < 10; ++i) {
            s[c][i] = plane[(edge - 5 + i) * stride + x + c];
        }
        flat += CountFlatPairs(s[c]);
        // Every column must pass here, and equality passes too, whereas the vertical-edge step
        // tests its first row alone and rejects equality: at qp 5 a difference of 10 is filtered
        // here but not there.
        smallStep = smallStep && std::abs(s[c][1] - s[c][8]) <= 2 * qp;
    }
    const bool dcMode = flat > 32;
    if (dcMode && !smallStep) {
        return;
    }
    for (int c = 0; c < 8; ++c) {
        int out[10];
        std::copy(s[c], s[c] + 10, out);
        if (dcMode) {
            const int p0 = std::abs(s[c][0] - s[c][1]) <= qp ? s[c][0] : s[c][1];
            const int p9 = std::abs(s[c][8] - s[c][9]) <= qp ? s[c][9] : s[c][8];
            LowPass9(s[c], p0, p9, out);
        } else {
            DefaultFilter(out, qp);
        }
        for (int i = 1; i <= 8; ++i) {
            plane[(edge - 5 + i) * stride + x + c] = static_cast<uint8_t>(out[i]);
        }
    }
}

int PostprocMaskForLevel(int level) {
    if (level < 0 || level > 100) {
        return -1;
    }
    static constexpr int kMasks[] = {0x01, 0x03, 0x13, 0x17, 0x1F};
    // Level 0 must be caught before the lookup, because entry 0 serves levels 1 to 9. Level 25
    // picks entry 2, 0x13.
    if (level == 0) {
        return 0;
    }
    return level >= 50 ? 0x3F : kMasks[level / 10];
}

// Repeats the buffer layout PostProcess writes, so the two must change together: at 32 x 16, Cb
// starts at 512 and Cr at 640.
Planes PostprocPlanes(const uint8_t* dstBase, int width, int height) {
    const size_t lumaBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    return {dstBase, dstBase + lumaBytes, dstBase + lumaBytes + lumaBytes / 4,
            width,   width / 2,           width,
            height};
}

// The buffer at dstBase needs room for width * height * 3 / 2 bytes and must not overlap the
// source, since rows are moved with memcpy.
void PostProcess(const DecoderDsp& dsp, const Planes& src, uint8_t* dstBase, const uint8_t* qpStore,
                 int qpStride, int mask) {
    const DeblockFns& fns = dsp.deblock;
    const size_t lumaBytes = static_cast<size_t>(src.width) * static_cast<size_t>(src.height);
    uint8_t* dstU = dstBase + lumaBytes;
    uint8_t* dstV = dstU + lumaBytes / 4;
    const bool lumaH = (mask & kPpDeblockLumaH) != 0;
    const bool lumaV = (mask & kPpDeblockLumaV) != 0;
    const bool chromaH = (mask & kPpDeblockChromaH) != 0;
    const bool chromaV = (mask & kPpDeblockChromaV) != 0;
    const int cw = src.width / 2;
    const int ch = src.height / 2;
    ProcessPlane(
        {src.y, src.yStride, dstBase, src.width, src.height, qpStore, qpStride, 16, lumaH, lumaV},
        fns);
    ProcessPlane({src.u, src.cStride, dstU, cw, ch, qpStore, qpStride, 8, chromaH, chromaV}, fns);
    ProcessPlane({src.v, src.cStride, dstV, cw, ch, qpStore, qpStride, 8, chromaH, chromaV}, fns);
}

}  // namespace vdec
