// DES after FIPS PUB 46-3. Bits are numbered as in the standard: bit 1 is the
// most significant bit of byte 0. The work is done on 64-bit integers and only
// the interface speaks in BIT64 byte blocks.
#include "uictrl/CDes.h"

#include <cstring>

namespace {

// Each entry is a 1-based source position. kIP[0] = 58 makes output bit 1 come from input bit 58,
// the second-highest bit of byte 7.
constexpr std::uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                  62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                  57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                  61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// The inverse of kIP: kIP moves bit 58 to place 1, and kFP[57] = 1 moves it back. The two tables
// must stay a matching pair.
constexpr std::uint8_t kFP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                  38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                  36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                  34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

// Widens 32 bits to 48 by using the edge bits of each group of four twice. The first six entries
// are bits 32 and 1 to 5, so neighbouring S-boxes share input bits.
constexpr std::uint8_t kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                 12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr std::uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                 2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// Positions 8, 16 and so on up to 64 are absent, so the lowest bit of each key byte has no effect
// on the subkeys.
constexpr std::uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                   10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                   63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                   14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

// The first 24 entries are all 28 or less and the last 24 all above, so each subkey takes half its
// bits from c and half from d in MakeKey.
constexpr std::uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                   26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                   51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The shifts add up to 28, a full turn, so c and d are back at their starting values after the
// last round.
constexpr std::uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Each box is four rows of sixteen laid end to end, indexed as row * 16 + column.
constexpr std::uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Byte 0 ends up in the top eight bits on any host, so bit 1 of the standard is the integer's
// highest bit.
std::uint64_t Load(const BIT64& v) {
    std::uint64_t x = 0;
    for (std::uint8_t byte : v.b) {
        x = (x << 8) | byte;
    }
    return x;
}

// Writes from the low end, byte 7 first, which makes it the exact inverse of Load.
void Store(std::uint64_t x, BIT64* v) {
    for (int i = 7; i >= 0; --i) {
        v->b[i] = static_cast<std::uint8_t>(x & 0xFF);
        x >>= 8;
    }
}

// Output bit i (1-based from the top of an outBits-wide value) is input bit
// table[i] (1-based from the top of an inBits-wide value).
std::uint64_t Permute(std::uint64_t in, int inBits, const std::uint8_t* table, int outBits) {
    std::uint64_t out = 0;
    for (int i = 0; i < outBits; ++i) {
        // Position 1 of a 64-bit input shifts by 63 and so picks the top bit. Entries must lie
        // between 1 and inBits, or the shift count would be out of range.
        out = (out << 1) | ((in >> (inBits - table[i])) & 1U);
    }
    return out;
}

// v must already fit in 28 bits. The mask drops what moves past bit 27 after it has re-entered at
// the bottom: 0x8000001 rotated by 1 gives 3.
std::uint32_t Rotate28(std::uint32_t v, int n) {
    return ((v << n) | (v >> (28 - n))) & 0x0FFFFFFFU;
}

// Expects the subkey right-aligned in k48, so that it lines up with the 48 bits from kE.
std::uint32_t CipherFunction(std::uint32_t r, std::uint64_t k48) {
    const std::uint64_t x = Permute(r, 32, kE, 48) ^ k48;
    std::uint32_t s = 0;
    for (int box = 0; box < 8; ++box) {
        // Box 0 takes the top six bits (shift 42) and box 7 the lowest six (shift 0).
        const unsigned six = static_cast<unsigned>((x >> (42 - 6 * box)) & 0x3F);
        // The two outer bits choose the row and the four inner bits the column: 101101 gives row
        // 3, column 6.
        const unsigned row = ((six >> 4) & 2U) | (six & 1U);
        const unsigned col = (six >> 1) & 0xFU;
        s = (s << 4) | kS[box][row * 16 + col];
    }
    return static_cast<std::uint32_t>(Permute(s, 32, kP, 32));
}

// Handles lower-case letters only, so StrCryption folds case before calling.
int HexValue(char c) {
    // The space that "%2x" writes for a leading zero is worth -16 here, and
    // 16 x -16 drops out modulo 256, so the pair still reads as its one digit.
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

// Keys and texts share this rule: bytes past the eighth are ignored and short strings are filled
// with zero bytes, so "abc" becomes 61 62 63 followed by five zeros.
BIT64 BlockFrom(const std::string& s) {
    BIT64 v;
    for (std::size_t i = 0; i < 8 && i < s.size(); ++i) {
        v.b[i] = static_cast<std::uint8_t>(s[i]);
    }
    return v;
}

}  // namespace

// Only the lowest bit of i counts, so the read stays inside the block. The value depends on host
// byte order: bytes 01 02 03 04 read as 0x04030201 on a little-endian machine, unlike Load.
std::uint32_t BIT64::Word(int i) const {
    std::uint32_t w = 0;
    std::memcpy(&w, b + 4 * (i & 1), sizeof w);
    return w;
}

// The caller must supply eight readable bytes; no alignment is needed.
BIT64 BIT64::FromBytes(const std::uint8_t* bytes) {
    BIT64 v;
    std::memcpy(v.b, bytes, sizeof v.b);
    return v;
}

CDes::~CDes() = default;

void CDes::IP(BIT64* block) {
    Store(Permute(Load(*block), 64, kIP, 64), block);
}

void CDes::FP(BIT64* block) {
    Store(Permute(Load(*block), 64, kFP, 64), block);
}

void CDes::MakeKey(BIT64 key, BIT64 subkeys[16]) {
    const std::uint64_t cd = Permute(Load(key), 64, kPC1, 56);
    std::uint32_t c = static_cast<std::uint32_t>(cd >> 28) & 0x0FFFFFFFU;
    std::uint32_t d = static_cast<std::uint32_t>(cd) & 0x0FFFFFFFU;
    // The rotations accumulate, so each subkey builds on the one before and the loop must run
    // forwards even when deciphering.
    for (int i = 0; i < 16; ++i) {
        c = Rotate28(c, kShifts[i]);
        d = Rotate28(d, kShifts[i]);
        const std::uint64_t joined = (static_cast<std::uint64_t>(c) << 28) | d;
        // The 48 subkey bits sit at the top of the block, bytes 0 to 5.
        Store(Permute(joined, 56, kPC2, 48) << 16, &subkeys[i]);
    }
}

// Changes only the left half; Crypt swaps the halves between rounds. The shift by 16 undoes the
// placement MakeKey gave the subkey.
void CDes::RoundFunction(BIT64 subkey, BIT64* block) {
    const std::uint64_t v = Load(*block);
    const std::uint32_t l = static_cast<std::uint32_t>(v >> 32);
    const std::uint32_t r = static_cast<std::uint32_t>(v);
    const std::uint32_t nl = l ^ CipherFunction(r, Load(subkey) >> 16);
    Store((static_cast<std::uint64_t>(nl) << 32) | r, block);
}

// key and data are taken by value, so out may point at the caller's own data block.
void CDes::Crypt(BIT64 key, BIT64 data, BIT64* out, bool decrypt) const {
    BIT64 subkeys[16];
    MakeKey(key, subkeys);
    BIT64 block = data;
    IP(&block);
    for (int i = 0; i < 16; ++i) {
        // Deciphering is the same network with the subkeys in reverse order, from 15 down to 0.
        RoundFunction(subkeys[decrypt ? 15 - i : i], &block);
        const std::uint64_t v = Load(block);
        Store((v << 32) | (v >> 32), &block);
    }
    // Undoes the swap of the sixteenth round. Without it the halves would enter FP crossed and the
    // reversed subkeys would no longer undo the enciphering.
    const std::uint64_t v = Load(block);
    Store((v << 32) | (v >> 32), &block);
    FP(&block);
    *out = block;
}

void CDes::Encryption(BIT64 key, BIT64 data, BIT64* out) const {
    Crypt(key, data, out, false);
}

void CDes::Decryption(BIT64 key, BIT64 data, BIT64* out) const {
    Crypt(key, data, out, true);
}

std::string CDes::StrCryption(std::string key, std::string text, int mode) const {
    const BIT64 keyBlock = BlockFrom(key);
    BIT64 out;
    if (mode != 0) {
        Encryption(keyBlock, BlockFrom(text), &out);
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string result;
        for (std::uint8_t byte : out.b) {
            // Byte 0x05 becomes " 5" and 0xA3 becomes "a3", so the result is 16 characters
            // whatever the cipher bytes are.
            result += byte < 0x10 ? ' ' : kDigits[byte >> 4];
            result += kDigits[byte & 0xF];
        }
        return result;
    }
    // A successful deciphering returns eight bytes, so the empty string is an unambiguous sign of
    // a wrong length.
    if (text.size() != 16) {
        return {};
    }
    BIT64 data;
    for (int i = 0; i < 8; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        const int hi = HexValue(lower(text[2 * i]));
        const int lo = HexValue(lower(text[2 * i + 1]));
        // For " 5" the sum is 16 * -16 + 5 = -251, and the mask turns that into 5.
        data.b[i] = static_cast<std::uint8_t>((16 * hi + lo) & 0xFF);
    }
    Decryption(keyBlock, data, &out);
    // The explicit length keeps zero bytes, so a text shorter than eight bytes comes back with its
    // zero padding attached.
    return std::string(reinterpret_cast<const char*>(out.b), 8);
}
