// SSE2 twins of the deblocking steps of the post-processing; bit-exact with
// the plain ones in decoder/postproc.h.
#pragma once

#include <cstdint>

namespace vdec {

void DeblockAcrossVerticalSse2(uint8_t* plane, int stride, int x, int y, int rows, int qp);
void DeblockAcrossHorizontalSse2(uint8_t* plane, int stride, int x, int edge, int qp);

}  // namespace vdec
