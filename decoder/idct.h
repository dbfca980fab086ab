// The integer inverse DCT of the decoder (a row pass in 32-bit sums with
// per-row scaled cosine tables, a column pass in saturating 16-bit arithmetic)
// and the put/add of a transformed block into a plane.
#pragma once

#include <cstdint>

namespace vdec {

// In place, raster order. The same transform for every block and both paths.
void IdctRef(int16_t block[64]);

// Stores the 64 samples clamped to 0..255.
void PutBlockRef(const int16_t block[64], uint8_t* dst, int stride);

// Adds the 64 samples to the prediction already in dst, clamping to 0..255.
void AddBlockRef(const int16_t block[64], uint8_t* dst, int stride);

}  // namespace vdec
