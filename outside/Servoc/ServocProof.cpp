/*
 * Computes and compares the proofs exchanged at login. Both proof functions join a fixed label and
 * the two nonces into one message and pass it to a shared HMAC helper keyed with the password.
 * RandomNonce supplies fresh nonces, and SameProof checks a received proof against a locally
 * computed one. No state is kept between calls.
 */
#include "outside/Servoc/ServocProof.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace servoc {

namespace {

Proof Hmac(const QByteArray& key, const QByteArray& message) {
    Proof out{};
    unsigned size = 0;
    // An empty key is a valid HMAC key; OpenSSL wants a non-null pointer.
    static const unsigned char kEmpty = 0;
    const unsigned char* k =
        key.isEmpty() ? &kEmpty : reinterpret_cast<const unsigned char*>(key.constData());
    // SHA-256 yields 32 bytes, exactly the size of Proof, so the returned size needs no check.
    HMAC(EVP_sha256(), k, static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.constData()),
         static_cast<std::size_t>(message.size()), out.data(), &size);
    return out;
}

void AppendNonce(QByteArray* message, const Nonce& nonce) {
    message->append(reinterpret_cast<const char*>(nonce.data()),
                    static_cast<qsizetype>(nonce.size()));
}

}  // namespace

Proof ClientProof(const QByteArray& password, std::uint8_t version, std::uint8_t mode,
                  const Nonce& deviceNonce, const Nonce& clientNonce, const QByteArray& account) {
    QByteArray message("SVC1");
    message.append(static_cast<char>(version));
    message.append(static_cast<char>(mode));
    AppendNonce(&message, deviceNonce);
    AppendNonce(&message, clientNonce);
    // The account goes last as the only part of variable length, so no length prefix is needed.
    message.append(account);
    return Hmac(password, message);
}

Proof DeviceProof(const QByteArray& password, const Nonce& clientNonce, const Nonce& deviceNonce) {
    // A different label and the reversed nonce order keep a client proof from passing as a device
    // proof.
    QByteArray message("SVC1-DEV");
    AppendNonce(&message, clientNonce);
    AppendNonce(&message, deviceNonce);
    return Hmac(password, message);
}

bool RandomNonce(Nonce* out) {
    return RAND_bytes(out->data(), static_cast<int>(out->size())) == 1;
}

bool SameProof(const Proof& a, const Proof& b) {
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace servoc
