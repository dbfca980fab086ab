// Variable-length codes of the visual bitstream: macroblock type and coded
// block pattern, DC sizes, motion vector differences and the two transform
// coefficient tables with their escape modes.
#pragma once

#include <array>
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

// Packed common events of the intra and inter tables, indexed by the next
// 12 bits (see vlc.cpp); 0 where the slow path must decide.
extern const std::array<uint16_t, 4096> kCoefFastIntra;
extern const std::array<uint16_t, 4096> kCoefFastInter;

// ReadCoef for the block loops: a common event costs one look at the stream
// (its sign bit lies in the same 32 bits); escapes and invalid codes take
// the full path.
inline Coef ReadCoefFast(BitReader& br, bool intra) {
    const uint32_t w = br.Peek(32);
    const uint32_t e = (intra ? kCoefFastIntra : kCoefFastInter)[w >> 20];
    if (e == 0) {
        return ReadCoef(br, intra);
    }
    const int len = static_cast<int>(e & 15);
    const int level = static_cast<int>(e >> 11);
    const bool negative = ((w >> (31 - len)) & 1) != 0;
    br.Skip(len + 1);
    return {static_cast<int>((e >> 4) & 1), static_cast<int>((e >> 5) & 63),
            negative ? -level : level};
}

// Maximum level of (last, run) and maximum run of (last, level) in a table,
// as the first and second escape modes use them.
int MaxLevel(bool intra, int last, int run);
int MaxRun(bool intra, int last, int level);

// The coefficient tables in event order, and their run/level counts.
const VlcCode* CoefCodes(bool intra);  // 102 events then the escape code
constexpr int kCoefEvents = 102;
void CoefEvent(bool intra, int index, int* last, int* run, int* level);

}  // namespace vdec
