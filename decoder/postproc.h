// Deblocking of the picture to be shown, written into the post-processing picture.
#pragma once

#include <cstdint>

#include "decoder/dsp.h"
#include "decoder/output.h"

namespace vdec {

// Mask bits of the post-processing stages.
constexpr int kPpDeblockLumaH = 0x01;    // across vertical block edges, luminance
constexpr int kPpDeblockLumaV = 0x02;    // across horizontal block edges, luminance
constexpr int kPpDeblockChromaH = 0x04;  // across vertical block edges, chrominance
constexpr int kPpDeblockChromaV = 0x08;  // across horizontal block edges, chrominance
constexpr int kPpDeringLuma = 0x10;      // selects no filtering
constexpr int kPpDeringChroma = 0x20;    // selects no filtering

// Mask for a post-processing level: 0 for level 0 (post-processing off), the
// stage mask for 1..100, -1 for a level outside 0..100 (to be refused).
int PostprocMaskForLevel(int level);

// Writes the post-processing picture into dstBase with the table's deblocking
// steps: Y (w x h, stride w) at 0, Cb (w/2 x h/2, stride w/2) at w*h, Cr at
// w*h + (w*h)/4. qpStore holds the quantiser of each macroblock of the picture
// in src, row-major, qpStride entries per macroblock row. The source picture
// is never modified.
void PostProcess(const DecoderDsp& dsp, const Planes& src, uint8_t* dstBase, const uint8_t* qpStore,
                 int qpStride, int mask);

// The plain C++ deblocking steps (see DeblockFns).
void DeblockAcrossVerticalRef(uint8_t* plane, int stride, int x, int y, int rows, int qp);
void DeblockAcrossHorizontalRef(uint8_t* plane, int stride, int x, int edge, int qp);

// The post-processing picture as planes, for the output conversion.
Planes PostprocPlanes(const uint8_t* dstBase, int width, int height);

}  // namespace vdec
