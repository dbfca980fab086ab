// The discovery control's reader of gateway answers over any bytes: the
// first four input bytes are the sender's address, the rest the datagram.
// What it takes names its sender, and no text is longer than its field.
#include "outside/ZelkControls/DiscoveryReply.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const std::uint32_t source = (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
                                 (std::uint32_t{data[2]} << 8) | std::uint32_t{data[3]};
    const auto r = zelk::ParseGatewayReply(data + 4, size - 4, source);
    if (r.kind == zelk::GatewayReply::kGateway &&
        (r.ip != source || r.product.size() > 32 || r.mac.size() > 18 || r.info1.size() > 64 ||
         r.info2.size() > 64 || r.port < 0 || r.port > 65535)) {
        std::abort();
    }
    return 0;
}
