// The gateway search datagrams of the discovery control
// (docs/lan-discovery.md, "Gateway search"): the query it broadcasts and
// the reader of a device's answer, which is trusted only when the address
// it names is the one it came from.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace zelk {

struct GatewayReply {
    enum Kind { kDropped, kGateway, kOtherKind };
    Kind kind = kDropped;
    QString product;
    QString mac;
    std::uint32_t ip = 0;  // host order
    int port = 0;
    QString info1;
    QString info2;
};

constexpr std::size_t kGatewayQuerySize = 10;
constexpr std::size_t kGatewayReplySize = 194;

QByteArray GatewayQuery();
GatewayReply ParseGatewayReply(const std::uint8_t* data, std::size_t length, std::uint32_t source);

}  // namespace zelk
