// SSE2 twins of the half-sample block predictors; bit-exact with
// PredictVariantRef and the other plain predictors in decoder/motion.h for
// every input.
#pragma once

#include "decoder/dsp.h"

namespace vdec {

// The predictor for the table slot predict[avg][hx + 2 * hy].
PredictBlockFn PredictVariantSse2(int hx, int hy, bool avg);
// The chroma pair predictor for the slot predictPair[avg][hx + 2 * hy].
PredictPairFn PredictPairVariantSse2(int hx, int hy, bool avg);
// The forward-and-backward predictors for the slots predictBi[kf][kb] and
// predictPairBi[kf][kb].
PredictBiFn PredictBiVariantSse2(int kf, int kb);
PredictPairBiFn PredictPairBiVariantSse2(int kf, int kb);

}  // namespace vdec
