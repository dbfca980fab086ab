// SSE2 twins of the inverse DCT and the block put/add; bit-exact with the
// plain versions in decoder/idct.h for every input.
#pragma once

#include <cstdint>

namespace vdec {

void IdctSse2(int16_t block[64]);
void IdctRowsSse2(int16_t block[64], int rows);
void IdctDcSse2(int16_t block[64]);
void PutBlockSse2(const int16_t block[64], uint8_t* dst, int stride);
void AddBlockSse2(const int16_t block[64], uint8_t* dst, int stride);
void IdctPutSse2(int16_t block[64], int rows, uint8_t* dst, int stride);
void IdctAddSse2(int16_t block[64], int rows, uint8_t* dst, int stride);

}  // namespace vdec
