/*
 * Turns an 8x8 block of coefficients into samples in place, then clamps them into a plane or adds
 * them to what the plane holds. Row runs over the rows first and Column over the columns second;
 * the order is fixed, because the row tables carry scale factors and the row rounders carry the
 * rounding that Column relies on. TransformRows picks a full or shortened row pass from the
 * caller's `rows`, and the shortcuts match IdctRef only if the coefficients they skip really are
 * zero.
 */
#include "decoder/idct.h"

#include <algorithm>

namespace vdec {
namespace {

constexpr int kTan1 = 13036;     // tan(pi/16) in 1.16
constexpr int kTan2 = 27146;     // tan(pi/8) in 1.16
// tan(3pi/16) is about 43790 in 1.16, too big for int16_t, so 65536 is taken off here and Column
// adds the operand back after the multiply.
constexpr int kTan3m1 = -21746;  // tan(3pi/16) - 1 in 1.16
constexpr int kCos4 = 23170;     // cos(pi/4) in 1.15

int16_t Sat(int x) {
    return static_cast<int16_t>(std::clamp(x, -32768, 32767));
}
int16_t AddS(int a, int b) {
    return Sat(a + b);
}
int16_t SubS(int a, int b) {
    return Sat(a - b);
}
// With 16-bit operands the product fits in 32 bits. The shift rounds down, so -1 times kTan1 gives
// -1, not 0.
int16_t MulHi(int a, int b) {
    return static_cast<int16_t>((a * b) >> 16);
}

// 32-bit sums that wrap like packed multiply-add arithmetic does, so the
// packed version matches even for inputs no stream produces.
int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// The a sums hold the even inputs and the b sums the odd ones; outputs i and 7 - i are a + b and a
// - b. The rounder sits only in the a sums, so it enters each output once. In row 0, x[0] = 8
// alone gives (16384 * 8 + 65536) >> 11 = 96 in all eight places.
void Row(int16_t* x, const IdctRowScale& t, int rounder) {
    const int64_t a0 = int64_t{t.c4} * x[0] + t.c2 * x[2] + t.c4 * x[4] + t.c6 * x[6] + rounder;
    const int64_t a1 = int64_t{t.c4} * x[0] + t.c6 * x[2] - t.c4 * x[4] - t.c2 * x[6] + rounder;
    const int64_t a2 = int64_t{t.c4} * x[0] - t.c6 * x[2] - t.c4 * x[4] + t.c2 * x[6] + rounder;
    const int64_t a3 = int64_t{t.c4} * x[0] - t.c2 * x[2] + t.c4 * x[4] - t.c6 * x[6] + rounder;
    const int64_t b0 = int64_t{t.c1} * x[1] + t.c3 * x[3] + t.c5 * x[5] + t.c7 * x[7];
    const int64_t b1 = int64_t{t.c3} * x[1] - t.c7 * x[3] - t.c1 * x[5] - t.c5 * x[7];
    const int64_t b2 = int64_t{t.c5} * x[1] - t.c1 * x[3] + t.c7 * x[5] + t.c3 * x[7];
    const int64_t b3 = int64_t{t.c7} * x[1] - t.c5 * x[3] + t.c3 * x[5] - t.c1 * x[7];
    x[0] = Sat(Wrap(a0 + b0) >> 11);
    x[1] = Sat(Wrap(a1 + b1) >> 11);
    x[2] = Sat(Wrap(a2 + b2) >> 11);
    x[3] = Sat(Wrap(a3 + b3) >> 11);
    x[4] = Sat(Wrap(a3 - b3) >> 11);
    x[5] = Sat(Wrap(a2 - b2) >> 11);
    x[6] = Sat(Wrap(a1 - b1) >> 11);
    x[7] = Sat(Wrap(a0 - b0) >> 11);
}

// Works on one column with a step of 8, reading all inputs before any write.
void Column(int16_t* c) {
    const int x0 = c[0], x1 = c[8], x2 = c[16], x3 = c[24];
    const int x4 = c[32], x5 = c[40], x6 = c[48], x7 = c[56];

    const int tm35 = SubS(AddS(MulHi(x3, kTan3m1), x3), x5);
    const int tp35 = AddS(AddS(MulHi(x5, kTan3m1), x3), x5);
    const int tp17 = AddS(MulHi(x7, kTan1), x1);
    const int tm17 = SubS(MulHi(x1, kTan1), x7);
    const int b0 = AddS(tp17, tp35);
    const int b3 = SubS(tm17, tm35);
    const int t1 = SubS(tp17, tp35);
    const int t2 = AddS(tm17, tm35);
    // MulHi by a 1.15 constant yields half the product, so h1 and h2 are doubled below: a sum of
    // 100 gives 35, then 70.
    const int16_t h1 = MulHi(AddS(t1, t2), kCos4);
    const int16_t h2 = MulHi(SubS(t1, t2), kCos4);
    const int b1 = AddS(h1, h1);
    const int b2 = AddS(h2, h2);

    const int tm26 = SubS(MulHi(x2, kTan2), x6);
    const int tp26 = AddS(MulHi(x6, kTan2), x2);
    const int tp04 = AddS(x0, x4);
    const int tm04 = SubS(x0, x4);
    const int a0 = AddS(tp04, tp26);
    const int a3 = SubS(tp04, tp26);
    const int a1 = AddS(tm04, tm26);
    const int a2 = SubS(tm04, tm26);

    // No rounding is added before these shifts: row 0's rounder already put 32, half of 64, into
    // c[0].
    c[0] = static_cast<int16_t>(AddS(a0, b0) >> 6);
    c[56] = static_cast<int16_t>(SubS(a0, b0) >> 6);
    c[8] = static_cast<int16_t>(AddS(a1, b1) >> 6);
    c[48] = static_cast<int16_t>(SubS(a1, b1) >> 6);
    c[16] = static_cast<int16_t>(AddS(a2, b2) >> 6);
    c[40] = static_cast<int16_t>(SubS(a2, b2) >> 6);
    c[24] = static_cast<int16_t>(AddS(a3, b3) >> 6);
    c[32] = static_cast<int16_t>(SubS(a3, b3) >> 6);
}

uint8_t Clip(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

void IdctRef(int16_t block[64]) {
    for (int r = 0; r < 8; ++r) {
        Row(block + 8 * r, kIdctRowScales[r], kIdctRowRounders[r]);
    }
    for (int c = 0; c < 8; ++c) {
        Column(block + c);
    }
}

int16_t IdctZeroRow(int r) {
    return Sat(kIdctRowRounders[r] >> 11);
}

void IdctRowsRef(int16_t block[64], int rows) {
    for (int r = 0; r < 8; ++r) {
        if (r < rows) {
            Row(block + 8 * r, kIdctRowScales[r], kIdctRowRounders[r]);
        } else {
            // The skipped rows must get their rounder's constant, since leaving zeros would change
            // the column sums.
            std::fill(block + 8 * r, block + 8 * r + 8, IdctZeroRow(r));
        }
    }
    for (int c = 0; c < 8; ++c) {
        Column(block + c);
    }
}

void IdctDcRef(int16_t block[64]) {
    // Rows 1 and 2 take their rounders to 1 from zero input; the others stay 0.
    for (int r = 0; r < 3; ++r) {
        Row(block + 8 * r, kIdctRowScales[r], kIdctRowRounders[r]);
    }
    // Each of the three rows is now constant across its width, so column 0 stands for all eight.
    Column(block);
    for (int r = 0; r < 8; ++r) {
        const int16_t v = block[8 * r];
        for (int c = 1; c < 8; ++c) {
            block[8 * r + c] = v;
        }
    }
}

void PutBlockRef(const int16_t block[64], uint8_t* dst, int stride) {
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            dst[x] = Clip(block[8 * y + x]);
        }
        dst += stride;
    }
}

void AddBlockRef(const int16_t block[64], uint8_t* dst, int stride) {
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The sum is formed in int, so 250 + 20 clamps to 255 and does not wrap.
            dst[x] = Clip(dst[x] + block[8 * y + x]);
        }
        dst += stride;
    }
}

namespace {

void TransformRows(int16_t block[64], int rows) {
    // Zero means only block[0] may be non-zero, not that the block is empty.
    if (rows == 0) {
        IdctDcRef(block);
    } else if (rows < 8) {
        IdctRowsRef(block, rows);
    } else {
        IdctRef(block);
    }
}

}  // namespace

void IdctPutRef(int16_t block[64], int rows, uint8_t* dst, int stride) {
    TransformRows(block, rows);
    PutBlockRef(block, dst, stride);
}

void IdctAddRef(int16_t block[64], int rows, uint8_t* dst, int stride) {
    TransformRows(block, rows);
    AddBlockRef(block, dst, stride);
}

}  // namespace vdec
