// The LAN discovery responder (docs/lan-discovery.md): listens on UDP 40001
// for the manager's broadcasts and answers each find with the records of
// the devices it plays, each sent from that device's own address, and each
// settings datagram with taken (0x22) or refused (0x24); and the discovery
// control's gateway query on UDP 8404 for the gateways. It answers only
// senders inside its subnet. The datagrams are built here from the
// document, apart from the manager's codec.
#pragma once

#include "tools/devsim/DeviceRole.h"
#include "tools/devsim/LanOptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

class LanRole final : public DeviceRole {
public:
    static constexpr std::uint16_t kDevicePort = 40001;
    static constexpr std::uint16_t kGatewayPort = 8404;

    explicit LanRole(LanOptions options);
    ~LanRole() override;

    // Reads the web-information files; false with a message.
    bool Load(std::string* error);
    bool Start(EventLoop& loop, Trace& trace, std::string* error) override;
    void Describe(std::ostream& out) const override;

    // The datagrams, for the tests of this role.
    static std::vector<std::uint8_t> DeviceRecord(const LanDevice& d);
    static std::vector<std::uint8_t> WebRecord(const LanDevice& d,
                                               const std::vector<std::uint8_t>& base);
    static std::vector<std::uint8_t> GatewayReply(const LanGateway& g);

private:
    void OnDatagram();
    void OnGatewayQuery();
    void Answer(std::size_t device, std::vector<std::uint8_t> bytes, std::uint32_t toIp,
                std::uint16_t toPort);

    LanOptions m_options;
    std::vector<std::vector<std::uint8_t>> m_web;  // per device: its web record base
    std::vector<int> m_deviceFds;                  // per device: bound to its address
    int m_listenFd = -1;
    std::vector<int> m_gatewayFds;  // per gateway: bound to its address
    int m_gatewayListenFd = -1;
    Trace* m_trace = nullptr;
};

}  // namespace devsim
