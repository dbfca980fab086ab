// Most-significant-bit-first reader over one compressed frame. Every read is
// bounded by the frame length: bits past the end read as 0, which ends the
// macroblock loop as a start code would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vdec {

inline uint64_t FromBigEndian(uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(v);
#else
    return v;
#endif
}

struct BitReader {
    const uint8_t* data = nullptr;
    size_t length = 0;  // bytes
    size_t pos = 0;     // bits from data[0]

    void Reset(const uint8_t* d, size_t len) {
        data = d;
        length = len;
        pos = 0;
    }

    // Up to 32 bits at any bit offset, without moving.
    uint32_t Peek(int n) const {
        if (n <= 0) {
            return 0;
        }
        const size_t byte = pos >> 3;
        uint64_t word = 0;
        if (byte + 8 <= length) {
            std::memcpy(&word, data + byte, 8);
            word = FromBigEndian(word);
        } else {
            for (size_t i = 0; i < 8; ++i) {
                word <<= 8;
                if (byte + i < length) {
                    word |= data[byte + i];
                }
            }
        }
        word <<= (pos & 7);
        return static_cast<uint32_t>(word >> (64 - n));
    }

    void Skip(int n) { pos += static_cast<size_t>(n); }

    uint32_t Read(int n) {
        const uint32_t v = Peek(n);
        Skip(n);
        return v;
    }

    bool Bit() { return Read(1) != 0; }

    void Marker() { Skip(1); }

    bool Aligned() const { return (pos & 7) == 0; }

    // Moves to the next byte boundary; stays when already on one.
    void Align() { pos = (pos + 7) & ~size_t{7}; }

    size_t BitsLeft() const {
        const size_t total = length * 8;
        return pos >= total ? 0 : total - pos;
    }

    bool AtEnd() const { return pos >= length * 8; }

    // The next n bits after the stuffing that may stand before a start code:
    // a 0x7F byte when aligned, else a 0 bit and 1 bits up to the boundary.
    // Bits that are not stuffing give all ones, which no start code matches.
    uint32_t PeekAfterStuffing(int n) const {
        BitReader copy = *this;
        if (copy.Aligned()) {
            if (copy.Peek(8) == 0x7F) {
                copy.Skip(8);
            }
        } else {
            const int k = 8 - static_cast<int>(pos & 7);
            if (copy.Peek(k) != (1u << (k - 1)) - 1) {
                return 0xFFFFFFFFu >> (32 - n);
            }
            copy.Skip(k);
        }
        return copy.Peek(n);
    }
};

}  // namespace vdec
