// The discovery reply reader over any bytes: the first four input bytes are
// the sender's address, the fifth says whether the system reported the
// datagram as longer than what was read, the rest is the datagram. What it
// accepts must name its sender and a device, and every text made from it
// stays short.
#include "manager/discovery/CLanDiscovery.h"
#include "manager/discovery/DiscoveryCodec.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool ok) {
    if (!ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    const std::uint32_t source = (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
                                 (std::uint32_t{data[2]} << 8) | std::uint32_t{data[3]};
    const bool truncated = (data[4] & 1) != 0;
    const std::uint8_t* datagram = data + 5;
    const std::size_t length = size - 5;
    const auto reply = DiscoveryCodec::Parse(datagram, length, truncated, source);
    using Kind = DiscoveryCodec::Kind;
    if (reply.kind == Kind::kDropped) {
        Require(reply.drop != DiscoveryCodec::Drop::kNone);
        return 0;
    }
    Require(!truncated && length <= DiscoveryCodec::kRecordSize);
    Require(DiscoveryCodec::HasMarker(datagram, length));
    if (reply.kind == Kind::kDevice || reply.kind == Kind::kWebInfo) {
        Require(reply.device.ip == source);
        Require(!DiscoveryCodec::IsZeroMac(reply.device.mac));
        Require(DiscoveryCodec::MacText(reply.device.mac).size() == 17);
        const QString address = DiscoveryCodec::AddressText(reply.device.ip);
        Require(address.size() <= 15);
        Require(DiscoveryCodec::NameFor(reply.device.model, address, reply.kind == Kind::kWebInfo)
                    .size() <= 17);
        Require(DiscoveryCodec::ModelText(reply.device.model).size() == 4);
    }
    if (reply.kind == Kind::kWebInfo) {
        Require(reply.record.size() == static_cast<int>(DiscoveryCodec::kRecordSize));
    }
    // The same bytes as a gateway's text: never longer than asked, never a
    // control character.
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(datagram), static_cast<qsizetype>(length));
    const QString clean = CLanDiscovery::CleanGatewayText(text, 24);
    Require(clean.size() <= 24);
    for (const QChar c : clean) {
        Require(c.category() != QChar::Other_Control);
    }
    return 0;
}
