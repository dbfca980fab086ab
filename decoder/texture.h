// Blocks of transform coefficients: intra DC and AC prediction, coefficient
// events, both inverse quantisers.
#pragma once

#include <cstdint>

#include "decoder/bitreader.h"
#include "decoder/state.h"

namespace vdec {

int DcScaler(int qp, bool chroma);

// What the six blocks of an intra macroblock share, worked out once for the
// macroblock: which neighbouring macroblocks they may predict from, with
// their quantisers, and the DC coding of this quantiser.
struct IntraMb {
    int mbx;
    int mby;
    int qp;
    bool acPred;
    bool dcVlc;      // DC differences coded apart from the AC events
    uint8_t usable;  // kIntraLeft | kIntraUpLeft | kIntraUp, plus kIntraSelf
    int qpLeft;      // quantiser of the left macroblock, when usable
    int qpUp;        // quantiser of the upper macroblock, when usable
    int scaler[2];   // DC scaler of luminance and of chrominance
};
constexpr uint8_t kIntraLeft = 1;
constexpr uint8_t kIntraUpLeft = 2;
constexpr uint8_t kIntraUp = 4;
constexpr uint8_t kIntraSelf = 8;

IntraMb PrepareIntraMb(const DecoderState& s, int mbx, int mby, int qp, bool acPred);

// Decodes intra block `block` (0..3 luminance, 4 Cb, 5 Cr) of macroblock
// `mb` into `out` (raster order, dequantised, ready for the inverse
// transform). `coded` says whether AC coefficients follow. Returns -1 on an
// invalid code or a run past 63, 0 when out[0] is the only coefficient that
// can be non-zero, otherwise the number of leading rows (1..8) outside which
// every coefficient is zero (intra blocks say 8).
int DecodeIntraBlock(BitReader& br, DecoderState& s, const Tables& t, const IntraMb& mb, int block,
                     bool coded, int16_t out[64]);

// Decodes one inter block into `out` (raster order, dequantised). Returns -1
// for damaged data, else what DecodeIntraBlock returns: 0 when only out[0]
// can be non-zero, else the number of leading rows that hold coefficients.
// `scaled` holds the H.263 dequantised levels of the last quantiser.
int DecodeInterBlock(BitReader& br, const DecoderState& s, const Tables& t, int qp,
                     ScaledLevels& scaled, int16_t out[64]);

}  // namespace vdec
