#include "outside/ZelkControls/DiscoveryReply.h"

#include <cstring>

namespace zelk {

namespace {

constexpr char kMarker[8] = {'Q', 'O', 'G', 'A', 'T', 'E', '0', '1'};
constexpr std::uint8_t kQuery = 0x01;
constexpr std::uint8_t kGateway = 0x81;
constexpr std::uint8_t kOther = 0x82;

// A NUL-padded UTF-8 field: up to the first NUL, never past its size.
QString Text(const std::uint8_t* p, std::size_t size) {
    std::size_t n = 0;
    while (n < size && p[n] != 0) {
        ++n;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
}

}  // namespace

QByteArray GatewayQuery() {
    QByteArray out(static_cast<int>(kGatewayQuerySize), '\0');
    std::memcpy(out.data(), kMarker, sizeof kMarker);
    out[8] = static_cast<char>(kQuery);
    return out;
}

GatewayReply ParseGatewayReply(const std::uint8_t* data, std::size_t length, std::uint32_t source) {
    GatewayReply r;
    if (data == nullptr || length < 10 || std::memcmp(data, kMarker, sizeof kMarker) != 0) {
        return r;
    }
    if (data[8] == kOther) {
        r.kind = GatewayReply::kOtherKind;
        return r;
    }
    if (data[8] != kGateway || length != kGatewayReplySize) {
        return r;
    }
    r.ip = (std::uint32_t{data[60]} << 24) | (std::uint32_t{data[61]} << 16) |
           (std::uint32_t{data[62]} << 8) | std::uint32_t{data[63]};
    // The host connects to the address a reply names: only the device
    // itself may name it.
    if (r.ip != source) {
        return r;
    }
    r.product = Text(data + 10, 32);
    r.mac = Text(data + 42, 18);
    r.port = data[64] | (data[65] << 8);
    r.info1 = Text(data + 66, 64);
    r.info2 = Text(data + 130, 64);
    r.kind = GatewayReply::kGateway;
    return r;
}

}  // namespace zelk
