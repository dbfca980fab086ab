// Variable-length codes of the visual bitstream: macroblock type and coded
// block pattern, DC sizes, motion vector differences and the two transform
// coefficient tables with their escape modes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
// dct_dc_size from the next 32 bits of the stream, with the length of its
// code in *len; kVlcInvalid for a code of too many zeros. The codes are runs
// of zeros ended by a one, apart from the few shortest, so the zero count
// decides without a table.
inline int DcSizeOf(uint32_t w, bool chroma, int* len) {
    const int zeros = w != 0 ? __builtin_clz(w) : 32;
    if (chroma) {
        if (zeros == 0) {
            *len = 2;
            return 1 - static_cast<int>((w >> 30) & 1);  // 11: 0, 10: 1
        }
        *len = zeros + 1;
        return zeros <= 11 ? zeros + 1 : kVlcInvalid;
    }
    if (zeros == 0) {
        *len = 2;
        return 2 - static_cast<int>((w >> 30) & 1);  // 11: 1, 10: 2
    }
    if (zeros == 1) {
        *len = 3;
        return (w >> 29) & 1 ? 0 : 3;  // 011: 0, 010: 3
    }
    *len = zeros + 1;
    return zeros <= 10 ? zeros + 2 : kVlcInvalid;
}

// Motion vector magnitudes and code lengths by the next 12 bits: magnitude in
// bits 0-5, code length (sign bit included) in bits 8-11; 0 for no code.
extern const std::array<uint16_t, 4096> kMvCodes;
constexpr int kMvInvalid = 1000;

// Motion vector code -32..32, or kMvInvalid for an invalid code. One look at
// the stream: the sign bit lies in the same 32 bits as the code.
inline int ReadMvCode(BitReader& br) {
    const uint32_t w = br.Peek(32);
    const uint32_t e = kMvCodes[w >> 20];
    if (e == 0) {
        return kMvInvalid;
    }
    const int len = static_cast<int>(e >> 8);
    const int mag = static_cast<int>(e & 63);
    br.Skip(len);
    // The sign is the last bit of the code; a magnitude of 0 has none and
    // its last bit is the 1 of the code, which changes nothing here.
    const int negative = -static_cast<int>((w >> (32 - len)) & 1);
    return (mag ^ negative) - negative;
}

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
    const int bits = static_cast<int>(e & 15);  // the code and its sign
    const int level = static_cast<int>(e >> 11);
    const bool negative = ((w >> (32 - bits)) & 1) != 0;
    br.Skip(bits);
    return {static_cast<int>((e >> 4) & 1), static_cast<int>((e >> 5) & 63),
            negative ? -level : level};
}

// What the first two escape modes add, by table: the maximum level of each
// (last, run) and the maximum run of each (last, level), -1 where the table
// has no such level.
struct EscapeLimits {
    int8_t maxLevel[2][64];
    int8_t maxRun[2][32];
};
extern const EscapeLimits kEscapeIntra;
extern const EscapeLimits kEscapeInter;

// Reads the coefficient events of one block: `event(run, level, last)` for
// each (level signed, never 0; a run that passes the block is the caller's to
// catch), until the last one or until `event` returns false. Events are taken
// from a 64-bit window of the stream that is loaded once for several codes,
// escapes included (the longest, the fixed-length one, is 30 bits); invalid
// codes and the last bytes of the frame go through ReadCoef. Returns false on
// an invalid code.
//
// ReadCoefEventsMapped hands `event` mapped levels instead: the magnitude of
// a common event from `table` goes through `mapMag` before its sign is put
// back, an escaped level through `map` (e.g. both dequantise).
template <bool kIntra, typename Entry, typename MapMag, typename Map, typename Event>
inline bool ReadCoefEventsMapped(BitReader& br, const Entry* table, MapMag&& mapMag, Map&& map,
                                 Event&& event) {
    const EscapeLimits& limits = kIntra ? kEscapeIntra : kEscapeInter;
    uint64_t win = 0;
    int avail = 0;  // valid bits at the top of win
    // The stream position just past the window: the reader stands at
    // end - avail, so the common event updates one count, not two.
    size_t end = br.pos;
    // Loads the window at the reader's position; false at the end of the frame.
    auto load = [&]() {
        const size_t pos = end - static_cast<size_t>(avail);
        const size_t byte = pos >> 3;
        if (byte + 8 > br.length) {
            return false;
        }
        uint64_t w;
        std::memcpy(&w, br.data + byte, 8);
        win = FromBigEndian(w) << (pos & 7);
        avail = 64 - static_cast<int>(pos & 7);
        end = (byte + 8) * 8;
        return true;
    };
    auto here = [&]() { return end - static_cast<size_t>(avail); };
    for (;;) {
        if (avail < 13 && !load()) {
            break;  // the end of the frame: the bounded reads below
        }
        const uint32_t e = table[win >> 52];
        int run;
        int level;
        bool last;
        if (e != 0) {
            // The code and its sign, as the table holds it: the window's
            // shift waits on nothing but the table load.
            const int bits = static_cast<int>(e & 15);
            // The sign is a coin toss for the branch predictor: applied
            // without a branch, from the window shifted up to it, beside the
            // shift of the window itself.
            const int negative = static_cast<int>(static_cast<int64_t>(win << (bits - 1)) >> 63);
            win <<= bits;
            avail -= bits;
            level = (mapMag(static_cast<int>(e >> 11)) ^ negative) - negative;
            run = static_cast<int>((e >> 5) & 63);
            last = (e & 16) != 0;
        } else if ((avail >= 30 || load()) && (win >> 57) == 3) {
            // The escape code, then 0 for a level past the table's maximum,
            // 10 for a run past it, 11 for the fixed-length event.
            int used;
            const int mode = static_cast<int>((win >> 55) & 3);
            if (mode < 3) {
                const int skip = mode < 2 ? 8 : 9;
                const uint64_t w = win << skip;
                const uint32_t e2 = table[w >> 52];
                if (e2 == 0) {
                    br.pos = here();
                    return false;  // an escape in an escape, or no code
                }
                const int bits = static_cast<int>(e2 & 15);
                const int lastBit = static_cast<int>((e2 >> 4) & 1);
                run = static_cast<int>((e2 >> 5) & 63);
                int mag = static_cast<int>(e2 >> 11);
                if (mode < 2) {
                    mag += limits.maxLevel[lastBit][run];
                } else {
                    run += limits.maxRun[lastBit][mag] + 1;
                }
                const int negative = -static_cast<int>((w >> (64 - bits)) & 1);
                level = (mag ^ negative) - negative;
                last = lastBit != 0;
                used = skip + bits;
            } else {
                // last, 6-bit run, marker, 12-bit level, marker
                last = ((win >> 54) & 1) != 0;
                run = static_cast<int>((win >> 48) & 63);
                level = static_cast<int>((win >> 35) & 0xFFF);
                if (level == 0) {
                    br.pos = here();
                    return false;
                }
                level -= (level & 0x800) << 1;
                used = 30;
            }
            level = map(level);
            win <<= used;
            avail -= used;
        } else {
            br.pos = here();
            const Coef c = ReadCoef(br, kIntra);
            if (c.level == 0) {
                return false;
            }
            end = br.pos;
            avail = 0;
            run = c.run;
            level = map(c.level);
            last = c.last != 0;
        }
        if (!event(run, level, last) || last) {
            br.pos = here();
            return true;
        }
    }
    br.pos = here();
    for (;;) {
        const Coef c = ReadCoefFast(br, kIntra);
        if (c.level == 0) {
            return false;
        }
        if (!event(c.run, map(c.level), c.last != 0) || c.last) {
            return true;
        }
    }
}

template <bool kIntra, typename Event>
inline bool ReadCoefEvents(BitReader& br, Event&& event) {
    return ReadCoefEventsMapped<kIntra>(
        br, (kIntra ? kCoefFastIntra : kCoefFastInter).data(), [](int mag) { return mag; },
        [](int level) { return level; }, event);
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
