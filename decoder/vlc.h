// Variable-length codes of the visual bitstream: macroblock type and coded
// block pattern, DC sizes, motion vector differences and the two transform
// coefficient tables with their escape modes.
#pragma once

#include <cstdint>

#include "decoder/bitreader.h"

namespace vdec {

constexpr int kVlcInvalid = -1;
constexpr int kVlcStuffing = -2;

// Entries of the source tables, exposed for the table consistency tests.
struct VlcCode {
    uint16_t code;
    uint8_t len;
};

// I-VOP mcbpc: returns mb_type * 4 + cbpc, kVlcStuffing, or kVlcInvalid.
int ReadMcbpcIntra(BitReader& br);
// P-VOP mcbpc: returns mb_type * 4 + cbpc, kVlcStuffing, or kVlcInvalid.
int ReadMcbpcInter(BitReader& br);
// cbpy as coded for intra macroblocks (0..15), or kVlcInvalid.
int ReadCbpy(BitReader& br);
// dct_dc_size of a luminance (chroma false) or chrominance block, or kVlcInvalid.
int ReadDcSize(BitReader& br, bool chroma);
// Motion vector code -32..32, or a value outside that range for an invalid code.
int ReadMvCode(BitReader& br);
constexpr int kMvInvalid = 1000;

struct Coef {
    int last;
    int run;
    int level;  // signed; 0 for an invalid code
};
// One coefficient event with the three escape modes applied.
Coef ReadCoef(BitReader& br, bool intra);

// Maximum level of (last, run) and maximum run of (last, level) in a table,
// as the first and second escape modes use them.
int MaxLevel(bool intra, int last, int run);
int MaxRun(bool intra, int last, int level);

// The coefficient tables in event order, and their run/level counts.
const VlcCode* CoefCodes(bool intra);  // 102 events then the escape code
constexpr int kCoefEvents = 102;
void CoefEvent(bool intra, int index, int* last, int* run, int* level);

}  // namespace vdec
