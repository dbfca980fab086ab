// Motion vectors (differential decoding, prediction, wrap, chroma vectors) and
// motion-compensated prediction with half-sample interpolation, plus the border
// extension of reference pictures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/bitreader.h"
#include "decoder/dsp.h"
#include "decoder/state.h"

namespace vdec {

// One plane of a reference picture as motion compensation sees it: the
// interior top-left sample, the row step and the interior size. A field is a
// plane with twice the stride and half the height.
struct RefPlane {
    const uint8_t* base;
    int stride;
    int width;
    int height;
    // Field planes: 0 top, 1 bottom; -1 for a frame. Outside the picture a
    // field repeats the nearest row of the frame's edge, as the extended
    // borders of the frame store hold it.
    int parity = -1;
    // Samples of extended border around the interior on each side, across and
    // down (in this plane's rows): reads that stay inside it need no clamping.
    int borderX = 0;
    int borderY = 0;
};

// w x h prediction with half-sample flags hx, hy from src (which must hold
// (w + hx) x (h + hy) readable samples). avg: average into dst instead.
void PredictBlockRef(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int w, int h,
                     int hx, int hy, int rounding, bool avg);

// PredictBlockRef with the half-sample position and averaging fixed, for the
// table slot predict[avg][hx + 2 * hy].
PredictBlockFn PredictVariantRef(int hx, int hy, bool avg);

// PredictBlockRef for both chroma planes, 8 wide, for the table slot
// predictPair[avg][hx + 2 * hy].
PredictPairFn PredictPairVariantRef(int hx, int hy, bool avg);

// Forward prediction from srcF at half-sample position kf (hx + 2 * hy) and
// backward from srcB at kb, w x h, rounding type 0, averaged into dst: what
// predicting forward, then averaging the backward prediction in, leaves.
void PredictBiRef(uint8_t* dst, int dstStride, const uint8_t* srcF, int kf, const uint8_t* srcB,
                  int kb, int srcStride, int w, int h);

// PredictBiRef for the table slots predictBi[kf][kb] (16 wide) and
// predictPairBi[kf][kb] (8 wide, each chroma plane).
PredictBiFn PredictBiVariantRef(int kf, int kb);
PredictPairBiFn PredictPairBiVariantRef(int kf, int kb);

// Whether the w x h block at (x, y) of the plane, displaced by the
// half-sample vector (vx, vy), reads only samples of the plane and its
// extended border (allowing for a half-sample column and row either way).
inline bool ReadsInsideBorder(const RefPlane& ref, int x, int y, int vx, int vy, int w, int h) {
    const int ix = x + (vx >> 1) + ref.borderX;
    const int iy = y + (vy >> 1) + ref.borderY;
    return static_cast<unsigned>(ix) < static_cast<unsigned>(ref.width + 2 * ref.borderX - w) &&
           static_cast<unsigned>(iy) < static_cast<unsigned>(ref.height + 2 * ref.borderY - h);
}

// PredictFromPlane for a block that reads beyond the extended border: the
// samples it needs are gathered with the edge clamped first.
void PredictFromPlaneClamped(const DecoderDsp& dsp, const RefPlane& ref, int x, int y, int vx,
                             int vy, int w, int h, uint8_t* dst, int dstStride, int rounding,
                             bool avg);

// Predicts the w x h block at (x, y) of the plane displaced by the half-sample
// vector (vx, vy), with the table's predictors. Samples outside the plane repeat its nearest edge
// sample, however far the vector points; nothing outside the plane is read.
// Inline: the border test decides for nearly every block, and a call per
// block costs as much as the test.
inline void PredictFromPlane(const DecoderDsp& dsp, const RefPlane& ref, int x, int y, int vx,
                             int vy, int w, int h, uint8_t* dst, int dstStride, int rounding,
                             bool avg) {
    const int hx = vx & 1;
    const int hy = vy & 1;
    const int ix = x + (vx >> 1);
    const int iy = y + (vy >> 1);
    // The border repeats the nearest edge sample, so a block that reads no
    // further out than the border predicts exactly as the clamped path would.
    if (ix >= -ref.borderX && iy >= -ref.borderY && ix + w + hx <= ref.width + ref.borderX &&
        iy + h + hy <= ref.height + ref.borderY) {
        dsp.predict[avg ? 1 : 0][hx + 2 * hy](
            dst, dstStride, ref.base + static_cast<ptrdiff_t>(iy) * ref.stride + ix, ref.stride, w,
            h, rounding);
        return;
    }
    PredictFromPlaneClamped(dsp, ref, x, y, vx, vy, w, h, dst, dstStride, rounding, avg);
}

// PredictFromPlane for the 8 x h blocks at (x, y) of both chroma planes,
// which share their vector and geometry.
inline void PredictChromaPair(const DecoderDsp& dsp, const RefPlane& refU, const RefPlane& refV,
                              int x, int y, int vx, int vy, int h, uint8_t* dstU, uint8_t* dstV,
                              int dstStride, int rounding, bool avg) {
    const int hx = vx & 1;
    const int hy = vy & 1;
    const int ix = x + (vx >> 1);
    const int iy = y + (vy >> 1);
    if (refU.stride == refV.stride && ix >= -refU.borderX && iy >= -refU.borderY &&
        ix + 8 + hx <= refU.width + refU.borderX && iy + h + hy <= refU.height + refU.borderY) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(iy) * refU.stride + ix;
        dsp.predictPair[avg ? 1 : 0][hx + 2 * hy](dstU, dstV, dstStride, refU.base + at,
                                                  refV.base + at, refU.stride, h, rounding);
        return;
    }
    PredictFromPlane(dsp, refU, x, y, vx, vy, 8, h, dstU, dstStride, rounding, avg);
    PredictFromPlane(dsp, refV, x, y, vx, vy, 8, h, dstV, dstStride, rounding, avg);
}

// Differential of one component: the code, then fcode - 1 residual bits.
// Returns false for an invalid code.
bool ReadMvDiff(BitReader& br, int fcode, int* diff);

// Adds the differential and wraps into [-32 f, 32 f - 1], f = 2^(fcode - 1).
int WrapMv(int pred, int diff, int fcode);

// Chroma component of a 16 x 16 luminance component, and of the sum of the
// four components of an 8 x 8 macroblock. The first is inline: every
// predicted macroblock takes it twice.
inline int ChromaMv(int v) {
    return (v & 3) == 0 ? v >> 1 : (v >> 1) | 1;
}
int ChromaMv4(int sum);

// Median of three.
int Median3(int a, int b, int c);

// Fills the borders of one plane (interior w x h at base, `border` samples wide).
void ExtendPlane(uint8_t* base, int stride, int w, int h, int border);

}  // namespace vdec
