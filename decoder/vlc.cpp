/*
 * Turns the next bits of the stream into macroblock types, block patterns, DC sizes and
 * coefficient events by direct table lookup, with the tables built from short code lists by
 * constexpr functions. Coefficient events are generated from the number of levels at each run, and
 * the position in that sequence is what joins an event to its code. ReadCoef is the full path: the
 * inline readers of the header use the packed tables defined here and fall back on it where an
 * entry is 0. The tables are constant, so the only state that changes is the position of the
 * BitReader.
 */
#include "decoder/vlc.h"

#include <array>
#include <cstddef>

namespace vdec {
namespace {

// One code of a list. The bits are right-aligned, so the length is needed to keep leading zeros:
// 0b0011 of length 4 is another code than 0b11 of length 2.
struct Entry {
    uint16_t code;
    uint8_t len;
    int16_t sym;
};

// Indexed by the next `Bits` bits of the stream. A length of 0, which every slot starts with,
// marks a pattern that begins with no code.
template <int Bits>
struct Lut {
    std::array<int16_t, (1 << Bits)> sym{};
    std::array<uint8_t, (1 << Bits)> len{};
};

// Fills every index that starts with a code, so that one read finds it whatever bits follow. With
// 9 bits, the code 001 has shift 6 and first 64, and takes slots 64 to 127. No code may be longer
// than `Bits`, and none may be the start of another, or the later entry would overwrite slots of
// the earlier one.
template <int Bits, size_t N>
constexpr Lut<Bits> BuildLut(const std::array<Entry, N>& entries) {
    Lut<Bits> lut{};
    for (const Entry& e : entries) {
        const int shift = Bits - e.len;
        const int first = e.code << shift;
        for (int i = 0; i < (1 << shift); ++i) {
            lut.sym[first + i] = e.sym;
            lut.len[first + i] = e.len;
        }
    }
    return lut;
}

// Looks at `Bits` bits but consumes just the length of the code found. An invalid pattern leaves
// the reader where it was. Symbols can be negative themselves (kVlcStuffing), and those are
// consumed like any other.
template <int Bits>
int Lookup(const Lut<Bits>& lut, BitReader& br) {
    const uint32_t v = br.Peek(Bits);
    const int len = lut.len[v];
    if (len == 0) {
        return kVlcInvalid;
    }
    br.Skip(len);
    return lut.sym[v];
}

// mb_type * 4 + cbpc
constexpr std::array<Entry, 9> kMcbpcIntra = {{
    {0b1, 1, 12},
    {0b001, 3, 13},
    {0b010, 3, 14},
    {0b011, 3, 15},
    {0b0001, 4, 16},
    {0b000001, 6, 17},
    {0b000010, 6, 18},
    {0b000011, 6, 19},
    {0b000000001, 9, kVlcStuffing},
}};

// Same packing as the intra list, over all five types: symbol 13 is type 3 with cbpc 1.
constexpr std::array<Entry, 21> kMcbpcInter = {{
    {0b1, 1, 0},          {0b0011, 4, 1},       {0b0010, 4, 2},
    {0b000101, 6, 3},     {0b011, 3, 4},        {0b0000111, 7, 5},
    {0b0000110, 7, 6},    {0b000000101, 9, 7},  {0b010, 3, 8},
    {0b0000101, 7, 9},    {0b0000100, 7, 10},   {0b00000101, 8, 11},
    {0b00011, 5, 12},     {0b00000100, 8, 13},  {0b00000011, 8, 14},
    {0b0000011, 7, 15},   {0b000100, 6, 16},    {0b000000100, 9, 17},
    {0b000000011, 9, 18}, {0b000000010, 9, 19}, {0b000000001, 9, kVlcStuffing},
}};

// The patterns 000000 and 000001 begin with none of these codes, so they come back as kVlcInvalid.
constexpr std::array<Entry, 16> kCbpy = {{
    {0b0011, 4, 0},
    {0b00101, 5, 1},
    {0b00100, 5, 2},
    {0b1001, 4, 3},
    {0b00011, 5, 4},
    {0b0111, 4, 5},
    {0b000010, 6, 6},
    {0b1011, 4, 7},
    {0b00010, 5, 8},
    {0b000011, 6, 9},
    {0b0101, 4, 10},
    {0b1010, 4, 11},
    {0b0100, 4, 12},
    {0b1000, 4, 13},
    {0b0110, 4, 14},
    {0b11, 2, 15},
}};

// Magnitudes; a sign bit follows every code but the one of 0.
constexpr std::array<Entry, 33> kMv = {{
    {0b1, 1, 0},
    {0b01, 2, 1},
    {0b001, 3, 2},
    {0b0001, 4, 3},
    {0b000011, 6, 4},
    {0b0000101, 7, 5},
    {0b0000100, 7, 6},
    {0b0000011, 7, 7},
    {0b000001011, 9, 8},
    {0b000001010, 9, 9},
    {0b000001001, 9, 10},
    {0b0000010001, 10, 11},
    {0b0000010000, 10, 12},
    {0b0000001111, 10, 13},
    {0b0000001110, 10, 14},
    {0b0000001101, 10, 15},
    {0b0000001100, 10, 16},
    {0b0000001011, 10, 17},
    {0b0000001010, 10, 18},
    {0b0000001001, 10, 19},
    {0b0000001000, 10, 20},
    {0b0000000111, 10, 21},
    {0b0000000110, 10, 22},
    {0b0000000101, 10, 23},
    {0b0000000100, 10, 24},
    {0b00000000111, 11, 25},
    {0b00000000110, 11, 26},
    {0b00000000101, 11, 27},
    {0b00000000100, 11, 28},
    {0b00000000011, 11, 29},
    {0b00000000010, 11, 30},
    {0b000000000011, 12, 31},
    {0b000000000010, 12, 32},
}};

// Coefficient codes (without the sign bit) in event order; the last is the escape.
constexpr VlcCode kIntraCodes[kCoefEvents + 1] = {
    {0x2, 2},   {0x6, 3},   {0xf, 4},   {0xd, 5},   {0xc, 5},   {0x15, 6},  {0x13, 6},  {0x12, 6},
    {0x17, 7},  {0x1f, 8},  {0x1e, 8},  {0x1d, 8},  {0x25, 9},  {0x24, 9},  {0x23, 9},  {0x21, 9},
    {0x21, 10}, {0x20, 10}, {0xf, 10},  {0xe, 10},  {0x7, 11},  {0x6, 11},  {0x20, 11}, {0x21, 11},
    {0x50, 12}, {0x51, 12}, {0x52, 12}, {0xe, 4},   {0x14, 6},  {0x16, 7},  {0x1c, 8},  {0x20, 9},
    {0x1f, 9},  {0xd, 10},  {0x22, 11}, {0x53, 12}, {0x55, 12}, {0xb, 5},   {0x15, 7},  {0x1e, 9},
    {0xc, 10},  {0x56, 12}, {0x11, 6},  {0x1b, 8},  {0x1d, 9},  {0xb, 10},  {0x10, 6},  {0x22, 9},
    {0xa, 10},  {0xd, 6},   {0x1c, 9},  {0x8, 10},  {0x12, 7},  {0x1b, 9},  {0x54, 12}, {0x14, 7},
    {0x1a, 9},  {0x57, 12}, {0x19, 8},  {0x9, 10},  {0x18, 8},  {0x23, 11}, {0x17, 8},  {0x19, 9},
    {0x18, 9},  {0x7, 10},  {0x58, 12}, {0x7, 4},   {0xc, 6},   {0x16, 8},  {0x17, 9},  {0x6, 10},
    {0x5, 11},  {0x4, 11},  {0x59, 12}, {0xf, 6},   {0x16, 9},  {0x5, 10},  {0xe, 6},   {0x4, 10},
    {0x11, 7},  {0x24, 11}, {0x10, 7},  {0x25, 11}, {0x13, 7},  {0x5a, 12}, {0x15, 8},  {0x5b, 12},
    {0x14, 8},  {0x13, 8},  {0x1a, 8},  {0x15, 9},  {0x14, 9},  {0x13, 9},  {0x12, 9},  {0x11, 9},
    {0x26, 11}, {0x27, 11}, {0x5c, 12}, {0x5d, 12}, {0x5e, 12}, {0x5f, 12}, {0x3, 7},
};

// The position in the list is the event number, so the order must stay that of BuildEvents: last 0
// before last 1, then by run, then by level. Both lists end with the same 7-bit escape, which
// ReadCoefEventsMapped tests for directly.
constexpr VlcCode kInterCodes[kCoefEvents + 1] = {
    {0x2, 2},   {0xf, 4},   {0x15, 6},  {0x17, 7},  {0x1f, 8},  {0x25, 9},  {0x24, 9},  {0x21, 10},
    {0x20, 10}, {0x7, 11},  {0x6, 11},  {0x20, 11}, {0x6, 3},   {0x14, 6},  {0x1e, 8},  {0xf, 10},
    {0x21, 11}, {0x50, 12}, {0xe, 4},   {0x1d, 8},  {0xe, 10},  {0x51, 12}, {0xd, 5},   {0x23, 9},
    {0xd, 10},  {0xc, 5},   {0x22, 9},  {0x52, 12}, {0xb, 5},   {0xc, 10},  {0x53, 12}, {0x13, 6},
    {0xb, 10},  {0x54, 12}, {0x12, 6},  {0xa, 10},  {0x11, 6},  {0x9, 10},  {0x10, 6},  {0x8, 10},
    {0x16, 7},  {0x55, 12}, {0x15, 7},  {0x14, 7},  {0x1c, 8},  {0x1b, 8},  {0x21, 9},  {0x20, 9},
    {0x1f, 9},  {0x1e, 9},  {0x1d, 9},  {0x1c, 9},  {0x1b, 9},  {0x1a, 9},  {0x22, 11}, {0x23, 11},
    {0x56, 12}, {0x57, 12}, {0x7, 4},   {0x19, 9},  {0x5, 11},  {0xf, 6},   {0x4, 11},  {0xe, 6},
    {0xd, 6},   {0xc, 6},   {0x13, 7},  {0x12, 7},  {0x11, 7},  {0x10, 7},  {0x1a, 8},  {0x19, 8},
    {0x18, 8},  {0x17, 8},  {0x16, 8},  {0x15, 8},  {0x14, 8},  {0x13, 8},  {0x18, 9},  {0x17, 9},
    {0x16, 9},  {0x15, 9},  {0x14, 9},  {0x13, 9},  {0x12, 9},  {0x11, 9},  {0x7, 10},  {0x6, 10},
    {0x5, 10},  {0x4, 10},  {0x24, 11}, {0x25, 11}, {0x26, 11}, {0x27, 11}, {0x58, 12}, {0x59, 12},
    {0x5a, 12}, {0x5b, 12}, {0x5c, 12}, {0x5d, 12}, {0x5e, 12}, {0x5f, 12}, {0x3, 7},
};

// Number of levels for each run, last 0 then last 1.
constexpr int kIntraLevels0[] = {27, 10, 5, 4, 3, 3, 3, 3, 2, 2, 1, 1, 1, 1, 1};
constexpr int kIntraLevels1[] = {8, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// The index is the run, so the array length sets the longest run that has a code: 26 here, 40 for
// last 1. The counts add up to 58 and 44, together the 102 of kCoefEvents.
constexpr int kInterLevels0[] = {12, 6, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1,
                                 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr int kInterLevels1[] = {3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The level is a magnitude, as the sign follows the code in the stream.
struct Event {
    int8_t last;
    int8_t run;
    int8_t level;
};

// Lists the events in the order of the code lists. In the intra table run 0 takes indices 0 to 26,
// so index 27 is run 1, level 1, whose code is {0xe, 4}. Counts adding up to more than kCoefEvents
// would index past the array and stop the build; a smaller sum would leave zero events at the end.
template <size_t N0, size_t N1>
constexpr std::array<Event, kCoefEvents> BuildEvents(const int (&l0)[N0], const int (&l1)[N1]) {
    std::array<Event, kCoefEvents> ev{};
    size_t i = 0;
    for (size_t run = 0; run < N0; ++run) {
        for (int lev = 1; lev <= l0[run]; ++lev) {
            ev[i++] = {0, static_cast<int8_t>(run), static_cast<int8_t>(lev)};
        }
    }
    for (size_t run = 0; run < N1; ++run) {
        for (int lev = 1; lev <= l1[run]; ++lev) {
            ev[i++] = {1, static_cast<int8_t>(run), static_cast<int8_t>(lev)};
        }
    }
    return ev;
}

constexpr auto kIntraEvents = BuildEvents(kIntraLevels0, kIntraLevels1);
constexpr auto kInterEvents = BuildEvents(kInterLevels0, kInterLevels1);

// Uses the index as the symbol, so the escape gets kCoefEvents, one past the last event, and a
// single comparison tells it apart.
constexpr std::array<Entry, kCoefEvents + 1> CoefEntries(const VlcCode (&codes)[kCoefEvents + 1]) {
    std::array<Entry, kCoefEvents + 1> e{};
    for (int i = 0; i <= kCoefEvents; ++i) {
        e[i] = {codes[i].code, codes[i].len, static_cast<int16_t>(i)};
    }
    return e;
}

// Each width is the length of the longest code in its list; a longer code would need a wider
// table.
constexpr auto kMcbpcIntraLut = BuildLut<9>(kMcbpcIntra);
constexpr auto kMcbpcInterLut = BuildLut<9>(kMcbpcInter);
constexpr auto kCbpyLut = BuildLut<6>(kCbpy);
constexpr auto kIntraLut = BuildLut<12>(CoefEntries(kIntraCodes));
constexpr auto kInterLut = BuildLut<12>(CoefEntries(kInterCodes));

// Packed entries of the common events: the length of the code and its sign
// bit in bits 0-3 (what the reader skips, with no add on its way), last in
// bit 4, run in bits 5-10, level in bits 11-15; 0 for escapes and invalid
// codes.
template <size_t N>
constexpr std::array<uint16_t, 4096> BuildFastCoef(const Lut<12>& lut,
                                                   const std::array<Event, N>& events) {
    std::array<uint16_t, 4096> fast{};
    for (size_t v = 0; v < fast.size(); ++v) {
        const int len = lut.len[v];
        const int idx = lut.sym[v];
        // The escape has index N and is left at 0 here, which sends it to the slow path along with
        // the invalid patterns.
        if (len == 0 || idx < 0 || idx >= static_cast<int>(N)) {
            continue;
        }
        const Event& e = events[static_cast<size_t>(idx)];
        // The largest values fit their fields: 13 bits of code and sign, run 40, level 27. A 4-bit
        // code for last 0, run 1, level 1 gives 5 + 32 + 2048 = 2085. The length is never 0, so no
        // real event packs to 0.
        fast[v] = static_cast<uint16_t>((len + 1) | (e.last << 4) | (e.run << 5) | (e.level << 11));
    }
    return fast;
}

}  // namespace

extern const std::array<uint16_t, 4096> kCoefFastIntra = BuildFastCoef(kIntraLut, kIntraEvents);
extern const std::array<uint16_t, 4096> kCoefFastInter = BuildFastCoef(kInterLut, kInterEvents);

namespace {

constexpr std::array<uint16_t, 4096> BuildMvCodes() {
    std::array<uint16_t, 4096> t{};
    for (const Entry& e : kMv) {
        // Every code but the one of 0 is followed by its sign bit.
        const int len = e.len + (e.sym != 0 ? 1 : 0);
        // The shift leaves out the sign bit, so both signs share an entry. Magnitude 1 (code 01)
        // fills 1024 to 2047 with 1 | (3 << 8) = 769. After a 12-bit code the sign lies outside
        // the index, and the reader must take it from the stream word.
        const int shift = 12 - e.len;
        for (int i = 0; i < (1 << shift); ++i) {
            t[static_cast<size_t>((e.code << shift) + i)] =
                static_cast<uint16_t>(e.sym | (len << 8));
        }
    }
    return t;
}

// Tabulates what MaxLevel and MaxRun compute, for every run and level that the fields of a packed
// event can hold, so the block loop needs no bounds checks or scans.
template <size_t N0, size_t N1>
constexpr EscapeLimits BuildLimits(const int (&l0)[N0], const int (&l1)[N1]) {
    EscapeLimits lim{};
    for (int last = 0; last < 2; ++last) {
        for (int run = 0; run < 64; ++run) {
            const int n = last ? (run < static_cast<int>(N1) ? l1[run] : 0)
                               : (run < static_cast<int>(N0) ? l0[run] : 0);
            lim.maxLevel[last][run] = static_cast<int8_t>(n);
        }
        for (int level = 0; level < 32; ++level) {
            // The last match wins, so this ends as the largest run. For intra, last 0, level 3 it
            // is 7, as run 8 has only two levels; level 28 stays at -1.
            int best = -1;
            for (int run = 0; run < static_cast<int>(last ? N1 : N0); ++run) {
                if ((last ? l1[run] : l0[run]) >= level) {
                    best = run;
                }
            }
            lim.maxRun[last][level] = static_cast<int8_t>(best);
        }
    }
    return lim;
}

}  // namespace

extern const std::array<uint16_t, 4096> kMvCodes = BuildMvCodes();
extern const EscapeLimits kEscapeIntra = BuildLimits(kIntraLevels0, kIntraLevels1);
extern const EscapeLimits kEscapeInter = BuildLimits(kInterLevels0, kInterLevels1);

namespace {

// A run outside the table has no levels and gives 0.
template <size_t N>
constexpr int LevelsAt(const int (&l)[N], int run) {
    return run >= 0 && run < static_cast<int>(N) ? l[run] : 0;
}

template <size_t N>
constexpr int RunFor(const int (&l)[N], int level) {
    int best = -1;
    for (size_t run = 0; run < N; ++run) {
        if (l[run] >= level) {
            best = static_cast<int>(run);
        }
    }
    return best;
}

}  // namespace

// Stuffing is consumed before it is reported, so the caller can simply read again; after
// kVlcInvalid the position has not moved.
int ReadMcbpcIntra(BitReader& br) {
    return Lookup(kMcbpcIntraLut, br);
}
int ReadMcbpcInter(BitReader& br) {
    return Lookup(kMcbpcInterLut, br);
}
int ReadCbpy(BitReader& br) {
    return Lookup(kCbpyLut, br);
}

// The length is used only for a valid size, so an invalid code consumes nothing.
int ReadDcSize(BitReader& br, bool chroma) {
    int len;
    const int size = DcSizeOf(br.Peek(32), chroma, &len);
    if (size >= 0) {
        br.Skip(len);
    }
    return size;
}

int MaxLevel(bool intra, int last, int run) {
    if (intra) {
        return last ? LevelsAt(kIntraLevels1, run) : LevelsAt(kIntraLevels0, run);
    }
    return last ? LevelsAt(kInterLevels1, run) : LevelsAt(kInterLevels0, run);
}

int MaxRun(bool intra, int last, int level) {
    if (intra) {
        return last ? RunFor(kIntraLevels1, level) : RunFor(kIntraLevels0, level);
    }
    return last ? RunFor(kInterLevels1, level) : RunFor(kInterLevels0, level);
}

const VlcCode* CoefCodes(bool intra) {
    return intra ? kIntraCodes : kInterCodes;
}

// `index` must be 0 to 101, as the escape at the end of CoefCodes has no event. The level is given
// without sign, from 1 up.
void CoefEvent(bool intra, int index, int* last, int* run, int* level) {
    const Event& e = intra ? kIntraEvents[index] : kInterEvents[index];
    *last = e.last;
    *run = e.run;
    *level = e.level;
}

// Level 0 is the failure signal, and callers must test it rather than `last`. After a failure
// inside an escape the bits already read stay consumed.
Coef ReadCoef(BitReader& br, bool intra) {
    const auto& lut = intra ? kIntraLut : kInterLut;
    const auto& events = intra ? kIntraEvents : kInterEvents;
    int idx = Lookup(lut, br);
    if (idx < 0) {
        return {1, 0, 0};
    }
    if (idx < kCoefEvents) {
        const Event& e = events[idx];
        return {e.last, e.run, br.Bit() ? -e.level : e.level};
    }
    // Escape: mode 1 adds the table's maximum level, mode 2 its maximum run
    // plus one, mode 3 carries the event in fixed-length fields.
    if (!br.Bit()) {
        idx = Lookup(lut, br);
        // Unlike the first lookup, an escape is refused here, since escapes do not nest.
        if (idx < 0 || idx >= kCoefEvents) {
            return {1, 0, 0};
        }
        const Event& e = events[idx];
        // Continues just past the table: for intra, last 0, run 0 the maximum is 27, so a coded
        // level 1 means 28.
        const int level = e.level + MaxLevel(intra, e.last, e.run);
        return {e.last, e.run, br.Bit() ? -level : level};
    }
    if (!br.Bit()) {
        idx = Lookup(lut, br);
        if (idx < 0 || idx >= kCoefEvents) {
            return {1, 0, 0};
        }
        const Event& e = events[idx];
        // For intra, last 0, level 3 the longest run is 7, so a coded run 0 means 8, the first run
        // without a code for that level.
        const int run = e.run + MaxRun(intra, e.last, e.level) + 1;
        return {e.last, run, br.Bit() ? -e.level : e.level};
    }
    const int last = static_cast<int>(br.Read(1));
    const int run = static_cast<int>(br.Read(6));
    br.Marker();
    int level = static_cast<int>(br.Read(12));
    br.Marker();
    // The 12 bits are two's complement: 4095 becomes -1 and 2048 becomes -2048. A coded 0 passes
    // through and so reads as an invalid code to the callers.
    if (level >= 2048) {
        level -= 4096;
    }
    return {last, run, level};
}

}  // namespace vdec
