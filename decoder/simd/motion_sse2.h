// SSE2 twin of the half-sample block predictor; bit-exact with
// PredictBlockRef in decoder/motion.h for every input.
#pragma once

#include <cstdint>

namespace vdec {

// w x h prediction with half-sample flags hx, hy from src, which holds
// (w + hx) x (h + hy) readable samples; avg averages into dst. Widths that are
// not multiples of 8 take the plain path.
void PredictBlockSse2(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int w, int h,
                      int hx, int hy, int rounding, bool avg);

}  // namespace vdec
