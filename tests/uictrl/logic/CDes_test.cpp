/*
 * Checks a DES block cipher at two levels. Encryption and Decryption work on raw 8-byte blocks and
 * are held against published vectors and against OpenSSL on random input. StrCryption wraps them
 * for text: mode 1 enciphers up to eight characters into a 16-character hex form, mode 0 turns
 * that form back into eight bytes. The text tests build their expected values from the block
 * calls, so they rely on the block tests passing.
 */
#include "uictrl/CDes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace {

// Reads two digits per byte, first pair into b[0], so "1334..." gives 0x13, 0x34. The string must
// hold at least 16 characters, as its length is not checked; a pair that does not start with a hex
// digit makes stoul throw.
BIT64 Hex(const char* hex) {
    BIT64 v;
    for (int i = 0; i < 8; ++i) {
        v.b[i] = static_cast<std::uint8_t>(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
    }
    return v;
}

// Writes upper-case digits with leading zeros, so results compare directly with the strings in the
// vector table.
std::string ToHex(const BIT64& v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t byte : v.b) {
        s += kDigits[byte >> 4];
        s += kDigits[byte & 0xF];
    }
    return s;
}

struct Kat {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published known-answer vectors: the FIPS 46 worked example, entries of the
// NIST SP 800-17 variable-plaintext,
// variable-key, permutation and substitution tables.
const Kat kKats[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
    {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
};

TEST(CDes, KnownAnswerVectorsBothWays) {
    CDes des;
    for (const Kat& k : kKats) {
        BIT64 out;
        des.Encryption(Hex(k.key), Hex(k.plain), &out);
        EXPECT_EQ(ToHex(out), k.cipher) << k.key << " " << k.plain;
        des.Decryption(Hex(k.key), Hex(k.cipher), &out);
        EXPECT_EQ(ToHex(out), k.plain) << k.key << " " << k.cipher;
    }
}

TEST(CDes, ParityBitsOfTheKeyPlayNoPart) {
    CDes des;
    BIT64 a;
    BIT64 b;
    des.Encryption(Hex("133457799BBCDFF1"), Hex("0123456789ABCDEF"), &a);
    // This key differs from the one above only in the lowest bit of six bytes, such as 0x13
    // against 0x12 and 0x57 against 0x56. DES skips that bit in every key byte, so both runs must
    // give the same cipher.
    des.Encryption(Hex("123456789ABCDEF0"), Hex("0123456789ABCDEF"), &b);
    EXPECT_EQ(ToHex(a), ToHex(b));
}

// Reference cipher built on OpenSSL. It owns the two providers and the fetched algorithm, and
// Ready must be true before Encrypt is called.
class OpenSslDes {
public:
    OpenSslDes() {
        // Single DES lives in the legacy provider, which is not loaded by default. Loading any
        // provider explicitly turns off the automatic loading of the default one, so that is
        // requested too. Both loads have to come before the fetch.
        legacy_ = OSSL_PROVIDER_load(nullptr, "legacy");
        default_ = OSSL_PROVIDER_load(nullptr, "default");
        cipher_ = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
    }
    ~OpenSslDes() {
        // The cipher comes from a provider, so it is released before the providers are unloaded.
        EVP_CIPHER_free(cipher_);
        if (legacy_ != nullptr) {
            OSSL_PROVIDER_unload(legacy_);
        }
        if (default_ != nullptr) {
            OSSL_PROVIDER_unload(default_);
        }
    }
    bool Ready() const { return cipher_ != nullptr; }

    BIT64 Encrypt(const BIT64& key, const BIT64& data) const {
        BIT64 out;
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int len = 0;
        EVP_EncryptInit_ex(ctx, cipher_, nullptr, key.b, nullptr);
        // The input is exactly one block. Without padding the update call delivers all eight
        // bytes, so no final call is needed and nothing is written past out.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_EncryptUpdate(ctx, out.b, &len, data.b, 8);
        EVP_CIPHER_CTX_free(ctx);
        return out;
    }

private:
    OSSL_PROVIDER* legacy_ = nullptr;
    OSSL_PROVIDER* default_ = nullptr;
    EVP_CIPHER* cipher_ = nullptr;
};

TEST(CDes, ThousandRandomBlocksMatchOpenSsl) {
    OpenSslDes ref;
    ASSERT_TRUE(ref.Ready()) << "OpenSSL legacy provider with DES-ECB is not available";
    // The fixed seed repeats the same blocks on every run, so a reported block number can be
    // reproduced.
    std::mt19937_64 rng(20261217);
    CDes des;
    for (int i = 0; i < 1000; ++i) {
        BIT64 key;
        BIT64 data;
        for (int j = 0; j < 8; ++j) {
            // Key bytes are fully random, parity bits included, since neither side takes them into
            // account.
            key.b[j] = static_cast<std::uint8_t>(rng());
            data.b[j] = static_cast<std::uint8_t>(rng());
        }
        BIT64 ours;
        des.Encryption(key, data, &ours);
        ASSERT_EQ(ToHex(ours), ToHex(ref.Encrypt(key, data))) << "block " << i;
        BIT64 back;
        des.Decryption(key, ours, &back);
        ASSERT_EQ(ToHex(back), ToHex(data)) << "block " << i;
    }
}

// The stored text form: each cipher byte as "%2x".
std::string Format2x(const BIT64& v) {
    std::string s;
    // Room for two digits and the terminator.
    char buf[3];
    for (std::uint8_t byte : v.b) {
        // The width pads with a space, not a zero: 0x0A becomes " a" and 0x00 becomes " 0".
        std::snprintf(buf, sizeof buf, "%2x", byte);
        s += buf;
    }
    return s;
}

TEST(CDesStrCryption, EncipherFormatMatchesPrintfAndPadsWithZeros) {
    CDes des;
    struct Case {
        std::string key;
        std::string text;
        const char* keyBlock;   // key bytes as DES sees them
        const char* dataBlock;  // text bytes as DES sees them
    };
    // Short keys and texts are filled with zero bytes to eight, longer ones cut after eight:
    // "abcdefghijkl" enciphers as "abcdefgh", the bytes 61 to 68.
    const Case cases[] = {
        {"quvak", "pelto", "717576616B000000", "70656C746F000000"},
        {"quvak", "", "717576616B000000", "0000000000000000"},
        {"quvak", "abcdefghijkl", "717576616B000000", "6162636465666768"},
        {"abcdefghi", "x", "6162636465666768", "7800000000000000"},
        {"", "x", "0000000000000000", "7800000000000000"},
    };
    for (const Case& c : cases) {
        BIT64 out;
        des.Encryption(Hex(c.keyBlock), Hex(c.dataBlock), &out);
        const std::string got = des.StrCryption(c.key, c.text, 1);
        EXPECT_EQ(got.size(), 16u);
        EXPECT_EQ(got, Format2x(out)) << c.key << "/" << c.text;
    }
}

TEST(CDesStrCryption, SpaceForLeadingZeroAndItsRoundTrip) {
    // Search a text whose cipher has bytes below 0x10: the stored form then
    // holds a space, never a '0', and still deciphers.
    CDes des;
    int seen = 0;
    // A random byte is below 0x10 once in 16, so about 40 percent of eight-byte ciphers contain
    // one. 200 candidates leave ample room to find five.
    for (int i = 0; i < 200 && seen < 5; ++i) {
        const std::string text = "pw" + std::to_string(i);
        const std::string stored = des.StrCryption("quvak", text, 1);
        bool small = false;
        for (int b = 0; b < 8; ++b) {
            if (stored[2 * b] == ' ') {
                small = true;
                // Only the first character of a pair can be a space; even a zero byte still prints
                // its last digit.
                EXPECT_NE(stored[2 * b + 1], ' ');
            }
            EXPECT_NE(stored.substr(2 * b, 2).front(), '0') << stored;
        }
        if (small) {
            ++seen;
            std::string expected = text;
            // Deciphering returns the whole block, so the zero bytes that filled up the short text
            // are part of the result.
            expected.resize(8, '\0');
            EXPECT_EQ(des.StrCryption("quvak", stored, 0), expected) << "[" << stored << "]";
        }
    }
    // Without this the test would pass even if no cipher with a small byte had turned up.
    EXPECT_GE(seen, 5);
}

TEST(CDesStrCryption, DecipherTable) {
    CDes des;
    const std::string stored = des.StrCryption("quvak", "pelto", 1);
    std::string upper = stored;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The explicit length keeps the three zero bytes; built from the literal alone, the string
    // would end after "pelto".
    const std::string pelto("pelto\0\0\0", 8);
    struct Case {
        std::string key;
        std::string text;
        std::string expected;
    };
    // Hex digits are accepted in either case, but the text must be exactly 16 characters long: 15,
    // 17 or none give an empty string.
    const Case cases[] = {
        {"quvak", stored, pelto},
        {"quvak", upper, pelto},
        {"quvak", stored.substr(0, 15), ""},
        {"quvak", stored + "0", ""},
        {"quvak", "", ""},
        // A key of nine characters acts as its first eight.
        {"quvakXYZ", des.StrCryption("quvakXYZ!", "pelto", 1), pelto},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(des.StrCryption(c.key, c.text, 0), c.expected) << "[" << c.text << "]";
    }
    EXPECT_EQ(des.StrCryption("", des.StrCryption("", "abcdefgh", 1), 0), "abcdefgh");
}

TEST(CDesStrCryption, DecipheringToEmbeddedZeroBytesKeepsAllEight) {
    // Cipher text whose plain block is "ab\0cd\0\0e": the result is still
    // eight characters, zero bytes in place.
    CDes des;
    const std::string plain("ab\0cd\0\0e", 8);
    BIT64 data;
    for (int i = 0; i < 8; ++i) {
        data.b[i] = static_cast<std::uint8_t>(plain[static_cast<std::size_t>(i)]);
    }
    BIT64 cipher;
    des.Encryption(Hex("717576616B000000"), data, &cipher);
    const std::string got = des.StrCryption("quvak", Format2x(cipher), 0);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got, plain);
    // Enciphering the text form stops at nothing: only the first 8 bytes count.
    EXPECT_EQ(des.StrCryption("quvak", plain + "zz", 1), Format2x(cipher));
}

TEST(CDesStrCryption, AnyCharactersAreReadNoneRejected) {
    // Non-hex characters are read by the same arithmetic, never refused.
    CDes des;
    const std::string got = des.StrCryption("quvak", "zzzzzzzzzzzzzzzz", 0);
    EXPECT_EQ(got.size(), 8u);
    BIT64 data;
    for (auto& byte : data.b) {
        // Digits are valued as letter distance from 'a' plus 10, so 'z' counts 35. A pair gives 16
        // * 35 + 35 = 595, and the low eight bits leave 83.
        byte = static_cast<std::uint8_t>((16 * 35 + 35) & 0xFF);
    }
    BIT64 out;
    des.Decryption(Hex("717576616B000000"), data, &out);
    EXPECT_EQ(got, std::string(reinterpret_cast<const char*>(out.b), 8));
}

}  // namespace
