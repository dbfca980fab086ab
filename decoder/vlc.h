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
    if (br.length >= 8) {
        // The window is topped up by whole bytes before every event, without
        // a branch: a refill branch taken every few events is a poor guess
        // for the predictor. `next` is the byte just past the window's
        // counted bits, so the reader stands at next * 8 - avail; the bits
        // below the count are stream bits too, which a top-up ORs again.
        const uint8_t* const data = br.data;
        const uint8_t* const last = data + (br.length - 8);  // the last load's start
        uint64_t win = 0;
        const uint8_t* next = data;
        int avail = 0;  // counted bits at the top of win, 26..62 before a top-up
        // Starts the window at a bit position; past `last` it leaves next
        // beyond it (and avail to match), so the loop hands over to the
        // bounded reads.
        auto start = [&](size_t pos) {
            const size_t byte = pos >> 3;
            if (byte > br.length - 8) {
                next = last + 1;
                avail = static_cast<int>(static_cast<ptrdiff_t>((br.length - 7) * 8) -
                                         static_cast<ptrdiff_t>(pos));
                return;
            }
            uint64_t w;
            std::memcpy(&w, data + byte, 8);
            win = FromBigEndian(w) << (pos & 7);
            next = data + byte + 7;
            avail = 56 - static_cast<int>(pos & 7);
        };
        auto here = [&]() {
            return static_cast<size_t>(next - data) * 8 - static_cast<size_t>(avail);
        };
        start(br.pos);
        while (next <= last) {
            uint64_t w;
            std::memcpy(&w, next, 8);
            // The event is looked up in the window before its top-up: the
            // code and its sign lie in the counted bits, so the lookup does
            // not wait on the load.
            const uint32_t e = table[win >> 52];
            const uint64_t full = win | (FromBigEndian(w) >> avail);
            const uint8_t* const fullNext = next + (static_cast<unsigned>(63 - avail) >> 3);
            const int fullAvail = avail | 56;
            int run;
            int level;
            bool lastEvent;
            if (e != 0) {
                // The code and its sign, as the table holds it.
                const int bits = static_cast<int>(e & 15);
                // The sign is a coin toss for the branch predictor: applied
                // without a branch, from the window shifted up to it.
                const int negative =
                    static_cast<int>(static_cast<int64_t>(win << (bits - 1)) >> 63);
                win = full << bits;
                next = fullNext;
                avail = fullAvail - bits;
                level = (mapMag(static_cast<int>(e >> 11)) ^ negative) - negative;
                run = static_cast<int>((e >> 5) & 63);
                lastEvent = (e & 16) != 0;
            } else if ((full >> 57) == 3) {
                // The escape code, then 0 for a level past the table's maximum,
                // 10 for a run past it, 11 for the fixed-length event; the
                // topped-up window holds the longest (30 bits).
                int used;
                const int mode = static_cast<int>((full >> 55) & 3);
                if (mode < 3) {
                    const int skip = mode < 2 ? 8 : 9;
                    const uint64_t ws = full << skip;
                    const uint32_t e2 = table[ws >> 52];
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
                    const int negative = -static_cast<int>((ws >> (64 - bits)) & 1);
                    level = (mag ^ negative) - negative;
                    lastEvent = lastBit != 0;
                    used = skip + bits;
                } else {
                    // last, 6-bit run, marker, 12-bit level, marker
                    lastEvent = ((full >> 54) & 1) != 0;
                    run = static_cast<int>((full >> 48) & 63);
                    level = static_cast<int>((full >> 35) & 0xFFF);
                    if (level == 0) {
                        br.pos = here();
                        return false;
                    }
                    level -= (level & 0x800) << 1;
                    used = 30;
                }
                level = map(level);
                win = full << used;
                next = fullNext;
                avail = fullAvail - used;
            } else {
                br.pos = here();
                const Coef c = ReadCoef(br, kIntra);
                if (c.level == 0) {
                    return false;
                }
                start(br.pos);
                run = c.run;
                level = map(c.level);
                lastEvent = c.last != 0;
            }
            if (!event(run, level, lastEvent) || lastEvent) {
                br.pos = here();
                return true;
            }
        }
        br.pos = here();
    }
    // The last bytes of the frame: reads bounded by its length.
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
