// The decoder's hot routines as one table of function pointers. Each instance
// fills its own table once, at initialisation: the plain C++ versions first,
// then the packed versions of every instruction set that was built in and that
// the CPU runs, each set overriding the entries it has. The table lives in the
// instance's state, so instances never share anything that changes.
//
// Adding an instruction set: write its routines under decoder/simd, one
// InitDsp<Set> that stores them in the table, a CPU flag, and a row in the
// list of sets (dsp.cpp).
#pragma once

#include <cstdint>
#include <span>

namespace vdec {

// Inverse DCT in place, raster order.
using IdctFn = void (*)(int16_t block[64]);
// IdctFn for a block whose rows from `rows` (1..8) on are all zero; the
// result is that of the full transform.
using IdctRowsFn = void (*)(int16_t block[64], int rows);
// Stores (put) or adds (add) the 64 samples of a transformed block into a
// plane, clamping to 0..255.
using BlockFn = void (*)(const int16_t block[64], uint8_t* dst, int stride);
// The inverse transform of a coefficient block straight into a plane: put
// (intra) or add (inter) with clamping, as the transform and then BlockFn.
// `rows` as a block decoder returns it: 0 when block[0] is the only non-zero
// coefficient, else the number of leading rows that hold any. The block is
// scratch afterwards.
using IdctBlockFn = void (*)(int16_t block[64], int rows, uint8_t* dst, int stride);
// w x h half-sample prediction from src, which holds (w + hx) x (h + hy)
// readable samples; the half-sample position and the averaging into dst are
// those of the table slot the routine sits in.
using PredictBlockFn = void (*)(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride,
                                int w, int h, int rounding);
// The 8-wide prediction of both chroma planes at once (same vector, same
// strides): U from srcU into dstU and V from srcV into dstV, 8 x h each.
using PredictPairFn = void (*)(uint8_t* dstU, uint8_t* dstV, int dstStride, const uint8_t* srcU,
                               const uint8_t* srcV, int srcStride, int h, int rounding);
// Forward and backward prediction of a 16 x h luminance block averaged into
// dst, (f + b + 1) >> 1, each at the half-sample position of its table slot
// predictBi[kf][kb] and with rounding type 0 (the only one B pictures use).
using PredictBiFn = void (*)(uint8_t* dst, int dstStride, const uint8_t* srcF, const uint8_t* srcB,
                             int srcStride, int h);
// PredictBiFn for the 8-wide blocks of both chroma planes.
using PredictPairBiFn = void (*)(uint8_t* dstU, uint8_t* dstV, int dstStride, const uint8_t* srcUF,
                                 const uint8_t* srcVF, const uint8_t* srcUB, const uint8_t* srcVB,
                                 int srcStride, int h);
// Converts one picture row of `width` pixels (even); u and v hold width/2 samples.
using OutputRowFn = void (*)(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                             int width);
// Filters across the vertical block edge at column x, for `rows` (1..4) rows
// from row y of a plane.
using DeblockAcrossVerticalFn = void (*)(uint8_t* plane, int stride, int x, int y, int rows,
                                         int qp);
// Filters across the horizontal block edge at row `edge`, for columns x..x+7.
using DeblockAcrossHorizontalFn = void (*)(uint8_t* plane, int stride, int x, int edge, int qp);

// The row converters, one per packed pixel layout.
struct OutputRows {
    OutputRowFn yuy2, uyvy, rgb32, rgb24, rgb555, rgb565;
};

struct DeblockFns {
    DeblockAcrossVerticalFn acrossVertical;
    DeblockAcrossHorizontalFn acrossHorizontal;
};

struct DecoderDsp {
    IdctFn idct;
    // The same transform for sparse blocks: only the leading rows that hold
    // coefficients, and blocks whose only coefficient is block[0].
    IdctRowsFn idctRows;
    IdctFn idctDc;
    BlockFn putBlock;
    BlockFn addBlock;
    // The transform fused with the put and the add, so the samples go from
    // registers into the picture.
    IdctBlockFn idctPut;
    IdctBlockFn idctAdd;
    // [avg][hx + 2 * hy]: one routine per half-sample position, plain and
    // averaging, so no flag is looked at inside a block.
    PredictBlockFn predict[2][4];
    // The chroma pairs, in the same slots.
    PredictPairFn predictPair[2][4];
    // Both directions of a B macroblock in one pass, [kf][kb] with k = hx + 2 * hy.
    PredictBiFn predictBi[4][4];
    PredictPairBiFn predictPairBi[4][4];
    OutputRows outputRows;
    DeblockFns deblock;
};

// CPU features, one bit per instruction set that has an init function.
constexpr uint32_t kCpuSse2 = 1u << 0;
constexpr uint32_t kCpuAvx2 = 1u << 1;

struct DspIsa {
    const char* name;               // as KX_DECODER_ISA names it
    uint32_t cpuFlags;              // features the set needs; 0 for plain C++
    void (*init)(DecoderDsp* dsp);  // stores the set's routines over the others
};

// Every entry, in plain C++.
void InitDspC(DecoderDsp* dsp);
// The packed entries; only in x86 builds with KX_DECODER_SIMD.
void InitDspSse2(DecoderDsp* dsp);
// The 256-bit entries over the SSE2 ones: the 16-wide predictors.
void InitDspAvx2(DecoderDsp* dsp);
// The 256-bit transforms (two rows a step); part of InitDspAvx2.
void InitIdctAvx2(DecoderDsp* dsp);
// The 256-bit packed-YUV row converters (32 pixels a step); part of InitDspAvx2.
void InitOutputAvx2(DecoderDsp* dsp);

// The sets built into the library, plain C++ first, then oldest to newest.
std::span<const DspIsa> DspIsas();

// The features of this CPU that a built-in set needs, limited to the sets up
// to and including the one named `limit` ("c" keeps plain C++ only). A null
// or unknown name sets no limit.
uint32_t DspCpuFlags(const char* limit);

// Plain C++, then every built-in set whose features are all in cpuFlags.
void InitDsp(DecoderDsp* dsp, uint32_t cpuFlags);

// The table INIT gives an instance: this CPU's sets, limited by the
// environment variable KX_DECODER_ISA (so a test run can force plain C++).
DecoderDsp InstanceDsp();

}  // namespace vdec
