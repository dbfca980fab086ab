/*
 * Builds the two login proofs, each an HMAC-SHA256 keyed with the password over a label, the
 * channel and both nonces. Each side can compute the other's expected proof from the same inputs
 * and check it with GateSameProof. Both nonces must be known before either proof can be made.
 */
#include "outside/ZelkControls/GateProof.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace zelk {

namespace {

GateProof Hmac(const std::string& key, const std::string& message) {
    GateProof out{};
    unsigned size = 0;
    // An empty key is a valid HMAC key; OpenSSL wants a non-null pointer.
    static const unsigned char kEmpty = 0;
    const unsigned char* k =
        key.empty() ? &kEmpty : reinterpret_cast<const unsigned char*>(key.data());
    HMAC(EVP_sha256(), k, static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), out.data(), &size);
    return out;
}

void AppendNonce(std::string* message, const GateNonce& nonce) {
    message->append(reinterpret_cast<const char*>(nonce.data()), nonce.size());
}

}  // namespace

GateProof GateClientProof(const std::string& password, std::uint8_t channel,
                          const GateNonce& deviceNonce, const GateNonce& clientNonce,
                          const std::string& account) {
    std::string message("GWY1");
    message.push_back(static_cast<char>(channel));
    AppendNonce(&message, deviceNonce);
    AppendNonce(&message, clientNonce);
    // The account goes last as the only part of varying length, so it needs no length of its own:
    // 5 bytes of it make a message of 4 + 1 + 16 + 16 + 5 = 42.
    message += account;
    return Hmac(password, message);
}

GateProof GateDeviceProof(const std::string& password, std::uint8_t channel,
                          const GateNonce& clientNonce, const GateNonce& deviceNonce) {
    // A different label and the swapped nonces keep a client proof from serving as a device proof.
    std::string message("GWY1-DEV");
    message.push_back(static_cast<char>(channel));
    AppendNonce(&message, clientNonce);
    AppendNonce(&message, deviceNonce);
    return Hmac(password, message);
}

bool GateRandomNonce(GateNonce* out) {
    return RAND_bytes(out->data(), static_cast<int>(out->size())) == 1;
}

bool GateSameProof(const GateProof& a, const GateProof& b) {
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace zelk
