// A client's side of our control protocol (docs/servoc-protocol.md), written
// from the document and not from devsim's or Servoc's codec, so that a
// misreading the two share cannot hide. Tests that play a client by hand
// build their frames and logins with it and read the device's frames back.
#pragma once

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kxtest::control {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kHeaderSize = 12;

// A frame as read back.
struct Message {
    unsigned type = 0;
    unsigned id = 0;
    Bytes payload;
};

// The header's type, id and payload length (kHeaderSize bytes at h).
struct Header {
    unsigned type = 0;
    unsigned id = 0;
    std::size_t length = 0;
};

inline Header ReadHeader(const std::uint8_t* h) {
    return {static_cast<unsigned>(h[4] | (h[5] << 8)), static_cast<unsigned>(h[6] | (h[7] << 8)),
            static_cast<std::size_t>(h[8] | (h[9] << 8) | (h[10] << 16))};
}

// "SV", version 1, a reserved byte, then type, id and the payload's 32-bit
// length, little-endian, and the payload.
inline Bytes Frame(unsigned type, unsigned id, const Bytes& payload) {
    Bytes out = {0x53, 0x56, 1, 0};
    const auto u16 = [&out](unsigned v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    u16(type);
    u16(id);
    u16(static_cast<unsigned>(payload.size() & 0xFFFF));
    u16(static_cast<unsigned>(payload.size() >> 16));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline Bytes Hmac(const std::string& key, const Bytes& message) {
    Bytes out(32);
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
         out.data(), &size);
    return out;
}

// LOGIN (0x0002): version, mode, the client's nonce, its proof (HMAC-SHA256
// keyed by the password over "SVC1", version, mode, the device's nonce, the
// client's and the account) and the account.
inline Bytes Login(unsigned id, int version, int mode, std::span<const std::uint8_t> deviceNonce,
                   std::span<const std::uint8_t> clientNonce, const std::string& account,
                   const std::string& password) {
    Bytes message = {
        'S', 'V', 'C', '1', static_cast<std::uint8_t>(version), static_cast<std::uint8_t>(mode)};
    message.insert(message.end(), deviceNonce.begin(), deviceNonce.end());
    message.insert(message.end(), clientNonce.begin(), clientNonce.end());
    message.insert(message.end(), account.begin(), account.end());
    Bytes payload = {static_cast<std::uint8_t>(version), static_cast<std::uint8_t>(mode), 0, 0};
    payload.insert(payload.end(), clientNonce.begin(), clientNonce.end());
    const Bytes proof = Hmac(password, message);
    payload.insert(payload.end(), proof.begin(), proof.end());
    payload.push_back(static_cast<std::uint8_t>(account.size()));
    payload.insert(payload.end(), account.begin(), account.end());
    return Frame(0x0002, id, payload);
}

// The device's proof in LOGIN_OK: HMAC-SHA256 keyed by the password over
// "SVC1-DEV", the client's nonce and the device's.
inline Bytes DeviceProof(const std::string& password, std::span<const std::uint8_t> clientNonce,
                         std::span<const std::uint8_t> deviceNonce) {
    Bytes message = {'S', 'V', 'C', '1', '-', 'D', 'E', 'V'};
    message.insert(message.end(), clientNonce.begin(), clientNonce.end());
    message.insert(message.end(), deviceNonce.begin(), deviceNonce.end());
    return Hmac(password, message);
}

}  // namespace kxtest::control
