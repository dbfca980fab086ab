// The login's challenge-response: both sides prove they know the password
// with an HMAC-SHA256 over both nonces, so the password never crosses the
// wire.
#pragma once

#include "outside/Servoc/ServocMessages.h"

#include <QByteArray>

#include <cstdint>

namespace servoc {

// HMAC-SHA256(password, "SVC1" | version | mode | device nonce | client nonce
// | account), password and account as UTF-8 bytes.
Proof ClientProof(const QByteArray& password, std::uint8_t version, std::uint8_t mode,
                  const Nonce& deviceNonce, const Nonce& clientNonce, const QByteArray& account);

// HMAC-SHA256(password, "SVC1-DEV" | client nonce | device nonce).
Proof DeviceProof(const QByteArray& password, const Nonce& clientNonce, const Nonce& deviceNonce);

// A fresh nonce from the system's cryptographic random source; false when
// the source failed (the login must not go on with a predictable nonce).
bool RandomNonce(Nonce* out);

// Compares two proofs in constant time.
bool SameProof(const Proof& a, const Proof& b);

}  // namespace servoc
