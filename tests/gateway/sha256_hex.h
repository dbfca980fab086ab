// SHA-256 of a byte range as lower-case hex, for comparing pictures with
// what an independent tool made.
#pragma once

#include <openssl/sha.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace gatewaytest {

inline std::string Sha256Hex(const std::uint8_t* data, std::size_t size) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(data, size, digest);
    std::string out;
    char two[3];
    for (unsigned char b : digest) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

}  // namespace gatewaytest
