// SSE2 twins of the half-sample block predictors; bit-exact with
// PredictVariantRef in decoder/motion.h for every input.
#pragma once

#include "decoder/dsp.h"

namespace vdec {

// The predictor for the table slot predict[avg][hx + 2 * hy].
PredictBlockFn PredictVariantSse2(int hx, int hy, bool avg);
// The chroma pair predictor for the slot predictPair[avg][hx + 2 * hy].
PredictPairFn PredictPairVariantSse2(int hx, int hy, bool avg);

}  // namespace vdec
