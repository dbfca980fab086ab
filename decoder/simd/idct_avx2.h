// AVX2 inverse DCT: the first pass two rows a step, the column pass and the
// put/add as in SSE2 (in the shorter three-operand encoding). Bit-exact with
// the plain versions in decoder/idct.h for every input.
#pragma once

#include <cstdint>

namespace vdec {

void IdctAvx2(int16_t block[64]);
void IdctRowsAvx2(int16_t block[64], int rows);
void IdctPutAvx2(int16_t block[64], int rows, uint8_t* dst, int stride);
void IdctAddAvx2(int16_t block[64], int rows, uint8_t* dst, int stride);

}  // namespace vdec
