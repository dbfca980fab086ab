// Decodes one payload of the type the first two input bytes give. Whatever
// decodes must encode again, and decode to the same message: the decoder
// never accepts a value the encoder would refuse to send.
#include "fuzz/quiet_qt.h"
#include "outside/Servoc/MessageCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const auto type = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    servoc::Message message;
    if (servoc::MessageCodec::Decode(type, data + 2, size - 2, &message) !=
        servoc::DecodeStatus::Ok) {
        return 0;
    }
    if (servoc::TypeOf(message) != type) {
        std::abort();
    }
    std::vector<std::uint8_t> payload;
    if (!servoc::MessageCodec::Encode(message, &payload)) {
        std::abort();
    }
    servoc::Message again;
    if (servoc::MessageCodec::Decode(type, payload.data(), payload.size(), &again) !=
            servoc::DecodeStatus::Ok ||
        !(again == message)) {
        std::abort();
    }
    return 0;
}
