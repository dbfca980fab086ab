// AVX2 twins of the packed-YUV row converters (YUY2, UYVY), 32 pixels a
// step; bit-exact with OutputRowsRef(). The RGB layouts keep their SSE2 rows.
#pragma once

#include <cstdint>

namespace vdec {

void RowYuy2Avx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int width);
void RowUyvyAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int width);

}  // namespace vdec
