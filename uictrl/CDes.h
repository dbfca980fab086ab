// The suite's string cipher: single-block DES (electronic codebook) and the
// 16-character text form in which the programs keep the program password.
#pragma once

#include "uictrl/UtrixExport.h"

#include <cstdint>
#include <string>

// One 64-bit DES block or key as 8 bytes in order: byte 0 carries bits 1 to 8
// of the standard's numbering, most significant bit first.
struct BIT64 {
    std::uint8_t b[8] = {};

    // The two 32-bit halves as the block's bytes read in memory order.
    std::uint32_t Word(int i) const;
    static BIT64 FromBytes(const std::uint8_t* bytes);
};

class UTRIX_API CDes {
public:
    CDes() = default;
    CDes(const CDes&) {}
    CDes& operator=(const CDes&) { return *this; }
    virtual ~CDes();

    void Encryption(BIT64 key, BIT64 data, BIT64* out) const;
    void Decryption(BIT64 key, BIT64 data, BIT64* out) const;

    // mode != 0 enciphers the first 8 bytes of text into 16 characters, each
    // cipher byte written as "%2x"; mode == 0 deciphers exactly 16 characters
    // (either case) into 8 bytes, zero bytes kept, or gives "" for any other
    // length. Strings are byte strings (the host's multi-byte text).
    std::string StrCryption(std::string key, std::string text, int mode) const;

protected:
    static void IP(BIT64* block);
    static void FP(BIT64* block);
    static void MakeKey(BIT64 key, BIT64 subkeys[16]);
    static void RoundFunction(BIT64 subkey, BIT64* block);

private:
    void Crypt(BIT64 key, BIT64 data, BIT64* out, bool decrypt) const;
};
