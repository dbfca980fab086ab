// Feeds a client's byte stream to devsim's gateway codec in chunks whose
// size the first byte picks: every request comes out read within its
// payload, and after a bad header nothing more comes out.
#include "tools/devsim/GatewayCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t chunk = data[0] + 1u;
    ++data;
    --size;
    devsim::gw::GatewayCodec codec;
    bool bad = false;
    for (std::size_t at = 0; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        codec.Feed(data + at, n);
        for (;;) {
            devsim::gw::Request r;
            const auto status = codec.Next(&r);
            if (status == devsim::gw::GatewayCodec::Status::NeedMore) {
                break;
            }
            if (status == devsim::gw::GatewayCodec::Status::BadFrame) {
                bad = true;
                break;
            }
            if (bad) {
                std::abort();
            }
            if (r.kind == devsim::gw::Request::Kind::Login &&
                (r.channel < 1 || r.channel > 16 || r.account.empty() || r.account.size() > 255)) {
                std::abort();
            }
            if (r.kind == devsim::gw::Request::Kind::Start && (r.rate < 1 || r.rate > 30)) {
                std::abort();
            }
        }
    }
    return 0;
}
