// The integer inverse DCT of the decoder (a row pass in 32-bit sums with
// per-row scaled cosine tables, a column pass in saturating 16-bit arithmetic)
// and the put/add of a transformed block into a plane.
#pragma once

#include <cstdint>

namespace vdec {

// The row pass's constants, shared by the plain and the SIMD transforms: for
// the row scale S of row r, S * sqrt(2) * cos(k * pi / 16) for k = 1..7 (S
// itself for k = 4), and the rounder added to that row's 32-bit sums.
struct IdctRowScale {
    int16_t c1, c2, c3, c4, c5, c6, c7;
};
inline constexpr IdctRowScale kIdctScale04 = {22725, 21407, 19266, 16384, 12873, 8867, 4520};
inline constexpr IdctRowScale kIdctScale17 = {31521, 29692, 26722, 22725, 17855, 12299, 6270};
inline constexpr IdctRowScale kIdctScale26 = {29692, 27969, 25172, 21407, 16819, 11585, 5906};
inline constexpr IdctRowScale kIdctScale35 = {26722, 25172, 22654, 19266, 15137, 10426, 5315};
inline constexpr IdctRowScale kIdctRowScales[8] = {kIdctScale04, kIdctScale17, kIdctScale26,
                                                   kIdctScale35, kIdctScale04, kIdctScale35,
                                                   kIdctScale26, kIdctScale17};
inline constexpr int kIdctRowRounders[8] = {65536, 3597, 2260, 1203, 0, 120, 512, 512};

// In place, raster order. The same transform for every block and both paths.
void IdctRef(int16_t block[64]);

// IdctRef for a block whose only non-zero coefficient is block[0]: every
// column comes out the same, so one column is transformed and copied.
void IdctDcRef(int16_t block[64]);

// IdctRef for a block whose rows from `rows` (1..8) on are zero: the first
// pass of a zero row gives its rounder's constant, so only the leading rows
// are transformed.
void IdctRowsRef(int16_t block[64], int rows);

// The first pass of an all-zero row r: every sample is this constant (the
// row's rounder scaled down). Rows 1 and 2 give 1, row 0 gives 32.
int16_t IdctZeroRow(int r);

// Zeroes a coefficient block with plain 16-byte stores. (A memset of this
// size becomes a string instruction whose start-up costs more than the
// stores; the block is cleared once or twice for every coded block.)
inline void ClearBlock(int16_t block[64]) {
    // Written out, not as a loop: a loop of zero stores is turned back into
    // the string instruction.
    using Words = int16_t __attribute__((vector_size(16), aligned(2)));
    auto* w = reinterpret_cast<Words*>(block);
    w[0] = Words{};
    w[1] = Words{};
    w[2] = Words{};
    w[3] = Words{};
    w[4] = Words{};
    w[5] = Words{};
    w[6] = Words{};
    w[7] = Words{};
}

// Stores the 64 samples clamped to 0..255.
void PutBlockRef(const int16_t block[64], uint8_t* dst, int stride);

// Adds the 64 samples to the prediction already in dst, clamping to 0..255.
void AddBlockRef(const int16_t block[64], uint8_t* dst, int stride);

// The transform `rows` selects (0: IdctDcRef, 1..7: IdctRowsRef, 8: IdctRef),
// then the put or the add; the block holds the transformed samples after.
void IdctPutRef(int16_t block[64], int rows, uint8_t* dst, int stride);
void IdctAddRef(int16_t block[64], int rows, uint8_t* dst, int stride);

}  // namespace vdec
