// The routines the decoder's hot loops call. x86-64 always has SSE2, so the
// packed versions are used unconditionally; the plain references stay
// callable for tests and for other targets.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include "decoder/simd/idct_sse2.h"
#include "decoder/simd/motion_sse2.h"
#else
#include "decoder/idct.h"
#include "decoder/motion.h"
#endif

namespace vdec {

inline void Idct(int16_t block[64]) {
#if defined(__SSE2__)
    IdctSse2(block);
#else
    IdctRef(block);
#endif
}

inline void PutBlock(const int16_t block[64], uint8_t* dst, int stride) {
#if defined(__SSE2__)
    PutBlockSse2(block, dst, stride);
#else
    PutBlockRef(block, dst, stride);
#endif
}

inline void AddBlock(const int16_t block[64], uint8_t* dst, int stride) {
#if defined(__SSE2__)
    AddBlockSse2(block, dst, stride);
#else
    AddBlockRef(block, dst, stride);
#endif
}

inline void PredictBlock(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int w,
                         int h, int hx, int hy, int rounding, bool avg) {
#if defined(__SSE2__)
    PredictBlockSse2(dst, dstStride, src, srcStride, w, h, hx, hy, rounding, avg);
#else
    PredictBlockRef(dst, dstStride, src, srcStride, w, h, hx, hy, rounding, avg);
#endif
}

}  // namespace vdec
