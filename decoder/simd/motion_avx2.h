// AVX2 half-sample block predictors: 16-sample-wide blocks two rows at a
// time; other shapes go to the SSE2 predictors. Bit-exact with
// PredictVariantRef in decoder/motion.h for every input.
#pragma once

#include "decoder/dsp.h"

namespace vdec {

// The predictor for the table slot predict[avg][hx + 2 * hy].
PredictBlockFn PredictVariantAvx2(int hx, int hy, bool avg);

}  // namespace vdec
