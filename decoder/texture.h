// Blocks of transform coefficients: intra DC and AC prediction, coefficient
// events, both inverse quantisers.
#pragma once

#include <cstdint>

#include "decoder/bitreader.h"
#include "decoder/state.h"

namespace vdec {

int DcScaler(int qp, bool chroma);

// Where an intra block sits and what it predicts from.
struct IntraBlockPos {
    int mbx;
    int mby;
    int block;  // 0..3 luminance, 4 Cb, 5 Cr
};

// Decodes one intra block of the current macroblock into `out` (raster order,
// dequantised, ready for the inverse transform). `coded` says whether AC
// coefficients follow. Returns -1 on an invalid code or a run past 63, 0 when
// out[0] is the only coefficient that can be non-zero, otherwise the number of
// leading rows (1..8) outside which every coefficient is zero (intra blocks
// say 8).
int DecodeIntraBlock(BitReader& br, DecoderState& s, const Tables& t, const IntraBlockPos& pos,
                     int qp, bool coded, bool acPred, int16_t out[64]);

// Decodes one inter block into `out` (raster order, dequantised). Returns -1
// for damaged data, else what DecodeIntraBlock returns: 0 when only out[0]
// can be non-zero, else the number of leading rows that hold coefficients.
// `scaled` holds the H.263 dequantised levels of the last quantiser.
int DecodeInterBlock(BitReader& br, const DecoderState& s, const Tables& t, int qp,
                     ScaledLevels& scaled, int16_t out[64]);

}  // namespace vdec
