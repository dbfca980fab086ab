// Deblocking steps of the post-processing: plain references and SSE2 twins,
// bit-exact with each other.
#pragma once

#include <cstdint>

#include "decoder/output.h"

namespace vdec {

// Filters across the vertical block edge at column x, for `rows` (1..4) rows
// from row y of a plane.
using DeblockAcrossVerticalFn = void (*)(uint8_t* plane, int stride, int x, int y, int rows,
                                         int qp);
// Filters across the horizontal block edge at row `edge`, for columns x..x+7.
using DeblockAcrossHorizontalFn = void (*)(uint8_t* plane, int stride, int x, int edge, int qp);

struct DeblockFns {
    DeblockAcrossVerticalFn acrossVertical;
    DeblockAcrossHorizontalFn acrossHorizontal;
};

void DeblockAcrossVerticalRef(uint8_t* plane, int stride, int x, int y, int rows, int qp);
void DeblockAcrossHorizontalRef(uint8_t* plane, int stride, int x, int edge, int qp);
void DeblockAcrossVerticalSse2(uint8_t* plane, int stride, int x, int y, int rows, int qp);
void DeblockAcrossHorizontalSse2(uint8_t* plane, int stride, int x, int edge, int qp);

// The post-processing walk with the given steps; PostProcess uses the SSE2 ones.
void PostProcessWith(const DeblockFns& fns, const Planes& src, uint8_t* dstBase,
                     const uint8_t* qpStore, int qpStride, int mask);
void PostProcessRef(const Planes& src, uint8_t* dstBase, const uint8_t* qpStore, int qpStride,
                    int mask);
void PostProcessSse2(const Planes& src, uint8_t* dstBase, const uint8_t* qpStore, int qpStride,
                     int mask);

}  // namespace vdec
