// Feeds a device's byte stream to the monitor control's reader in chunks
// whose size the first byte picks, and each whole frame to the decoder; a
// message that decodes is written again and must give the same payload.
#include "outside/ZelkControls/GateCodec.h"
#include "outside/ZelkControls/GateReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t chunk = data[0] * 64u + 1u;
    ++data;
    --size;
    zelk::GateReader reader;
    for (std::size_t at = 0; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        reader.Append(data + at, n);
        for (;;) {
            zelk::GateHeader header;
            const std::uint8_t* payload = nullptr;
            const auto status = reader.Next(&header, &payload);
            if (status != zelk::GateReader::Status::Frame) {
                break;
            }
            if (header.length > zelk::kGateMaxPayload) {
                std::abort();
            }
            // A copy of exactly the payload, so ASan sees any read past it.
            const std::vector<std::uint8_t> copy(payload, payload + header.length);
            zelk::GateMessage message;
            if (zelk::GateCodec::Decode(header.type, copy.data(), copy.size(), &message) !=
                zelk::GateDecodeStatus::Ok) {
                continue;
            }
            std::vector<std::uint8_t> again;
            if (!zelk::GateCodec::Encode(message, header.requestId, &again) ||
                again.size() != zelk::kGateHeaderSize + copy.size() ||
                !std::equal(copy.begin(), copy.end(), again.begin() + zelk::kGateHeaderSize)) {
                std::abort();
            }
        }
        if (reader.Buffered() > zelk::kGateHeaderSize + zelk::kGateMaxPayload + chunk) {
            std::abort();
        }
    }
    return 0;
}
