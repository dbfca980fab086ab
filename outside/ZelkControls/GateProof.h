// The gateway login's challenge-response: both sides prove they know the
// password with an HMAC-SHA256 over both nonces, so the password never
// crosses the wire.
#pragma once

#include "outside/ZelkControls/GateMessages.h"

#include <cstdint>
#include <string>

namespace zelk {

// HMAC-SHA256(password, "GWY1" | channel | device nonce | client nonce |
// account), password and account as UTF-8 bytes.
GateProof GateClientProof(const std::string& password, std::uint8_t channel,
                          const GateNonce& deviceNonce, const GateNonce& clientNonce,
                          const std::string& account);

// HMAC-SHA256(password, "GWY1-DEV" | channel | client nonce | device nonce).
GateProof GateDeviceProof(const std::string& password, std::uint8_t channel,
                          const GateNonce& clientNonce, const GateNonce& deviceNonce);

// A nonce from the system's cryptographic source; false when it failed.
bool GateRandomNonce(GateNonce* out);

// Compares in constant time.
bool GateSameProof(const GateProof& a, const GateProof& b);

}  // namespace zelk
