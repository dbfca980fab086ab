/*
 * Builds the table of routine pointers for an instance's transforms, predictors, row converters
 * and edge filters. InstanceDsp takes the limit from the environment, DspCpuFlags combines it with
 * the detected CPU into a feature mask, and InitDsp runs the init functions that mask permits, in
 * list order. An entry that a later set does not store keeps the earlier routine.
 */
#include "decoder/dsp.h"

#include <cstdlib>
#include <cstring>

#include "decoder/idct.h"
#include "decoder/motion.h"
#include "decoder/output.h"
#include "decoder/postproc.h"

namespace vdec {
namespace {

// Row order matters: InitDsp lets later rows overwrite earlier ones, and DspCpuFlags gathers flags
// from the top down to the named row.
constexpr DspIsa kIsas[] = {
    {"c", 0, InitDspC},
#if defined(KX_DECODER_SIMD_X86)
    {"sse2", kCpuSse2, InitDspSse2},
    {"avx2", kCpuSse2 | kCpuAvx2, InitDspAvx2},
#endif
};

uint32_t DetectCpu() {
    uint32_t flags = 0;
#if defined(KX_DECODER_SIMD_X86)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2")) {
        flags |= kCpuSse2;
    }
    if (__builtin_cpu_supports("avx2")) {
        flags |= kCpuAvx2;
    }
#endif
    return flags;
}

}  // namespace

void InitDspC(DecoderDsp* dsp) {
    dsp->idct = IdctRef;
    dsp->idctRows = IdctRowsRef;
    dsp->idctDc = IdctDcRef;
    dsp->putBlock = PutBlockRef;
    dsp->addBlock = AddBlockRef;
    dsp->idctPut = IdctPutRef;
    dsp->idctAdd = IdctAddRef;
    for (int avg = 0; avg < 2; ++avg) {
        for (int k = 0; k < 4; ++k) {
            // Bit 0 of k is hx and bit 1 is hy, so slot 3 interpolates in both directions.
            dsp->predict[avg][k] = PredictVariantRef(k & 1, k >> 1, avg != 0);
            dsp->predictPair[avg][k] = PredictPairVariantRef(k & 1, k >> 1, avg != 0);
        }
    }
    for (int kf = 0; kf < 4; ++kf) {
        for (int kb = 0; kb < 4; ++kb) {
            dsp->predictBi[kf][kb] = PredictBiVariantRef(kf, kb);
            dsp->predictPairBi[kf][kb] = PredictPairBiVariantRef(kf, kb);
        }
    }
    dsp->outputRows = OutputRowsRef();
    dsp->deblock = {DeblockAcrossVerticalRef, DeblockAcrossHorizontalRef};
}

std::span<const DspIsa> DspIsas() {
    return kIsas;
}

uint32_t DspCpuFlags(const char* limit) {
    const uint32_t cpu = DetectCpu();
    if (limit == nullptr) {
        return cpu;
    }
    uint32_t allowed = 0;
    for (const DspIsa& isa : kIsas) {
        allowed |= isa.cpuFlags;
        if (std::strcmp(isa.name, limit) == 0) {
            // With limit "sse2" on a CPU reporting both features, allowed is 1 and 3 & 1 gives 1;
            // InitDsp then skips the avx2 row, which needs 3.
            return cpu & allowed;
        }
    }
    return cpu;
}

void InitDsp(DecoderDsp* dsp, uint32_t cpuFlags) {
    for (const DspIsa& isa : kIsas) {
        if ((isa.cpuFlags & cpuFlags) == isa.cpuFlags) {
            isa.init(dsp);
        }
    }
}

DecoderDsp InstanceDsp() {
    DecoderDsp dsp{};
    InitDsp(&dsp, DspCpuFlags(std::getenv("KX_DECODER_ISA")));
    return dsp;
}

}  // namespace vdec
