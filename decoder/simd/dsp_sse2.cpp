/*
 * Points the transform, prediction, row conversion and deblocking entries of a DecoderDsp at the
 * SSE2 routines, so code calling through the table runs them unawares.
 */
#include "decoder/dsp.h"
#include "decoder/simd/idct_sse2.h"
#include "decoder/simd/motion_sse2.h"
#include "decoder/simd/output_sse2.h"
#include "decoder/simd/postproc_sse2.h"

namespace vdec {

void InitDspSse2(DecoderDsp* dsp) {
    dsp->idct = IdctSse2;
    dsp->idctRows = IdctRowsSse2;
    dsp->idctDc = IdctDcSse2;
    dsp->putBlock = PutBlockSse2;
    dsp->addBlock = AddBlockSse2;
    dsp->idctPut = IdctPutSse2;
    dsp->idctAdd = IdctAddSse2;
    for (int avg = 0; avg < 2; ++avg) {
        // k is hx + 2 * hy, the index PredictFromPlane computes, so k = 2 must select hx 0, hy 1;
        // another packing would fetch the wrong interpolation.
        for (int k = 0; k < 4; ++k) {
            dsp->predict[avg][k] = PredictVariantSse2(k & 1, k >> 1, avg != 0);
            dsp->predictPair[avg][k] = PredictPairVariantSse2(k & 1, k >> 1, avg != 0);
        }
    }
    for (int kf = 0; kf < 4; ++kf) {
        for (int kb = 0; kb < 4; ++kb) {
            dsp->predictBi[kf][kb] = PredictBiVariantSse2(kf, kb);
            dsp->predictPairBi[kf][kb] = PredictPairBiVariantSse2(kf, kb);
        }
    }
    dsp->outputRows = OutputRowsSse2();
    dsp->deblock = {DeblockAcrossVerticalSse2, DeblockAcrossHorizontalSse2};
}

}  // namespace vdec
