// The command line of the LAN discovery responder: the devices it plays,
// the administrator account that guards their settings, the faults it
// injects and the only network whose senders it answers.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace devsim {

struct LanDevice {
    std::uint16_t model = 0;
    std::array<std::uint8_t, 6> mac{};
    std::uint32_t ip = 0;  // host order
    std::uint16_t port = 0;
    std::uint8_t swr = 0;
    std::string webFile;  // 224 bytes to answer with as its web-information record
};

// A gateway that answers the discovery control's query.
struct LanGateway {
    std::string product;
    std::string mac;  // as text
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
};

struct LanOptions {
    std::vector<LanDevice> devices;
    std::vector<LanGateway> gateways;
    bool hasAdmin = false;
    std::string adminId;
    std::string adminPassword;
    // short, long, marker, spoof, zero-mac, ack
    std::set<std::string> faults;
    std::uint32_t subnet = 0xC0000200;  // 192.0.2.0
    int prefix = 24;

    bool Enabled() const { return !devices.empty() || !gateways.empty(); }
    bool InSubnet(std::uint32_t ip) const;
};

// As ParseGatewayOption: takes arg (with its value) when it is a LAN option.
bool ParseLanOption(const std::string& arg, const std::string& value, LanOptions* options,
                    bool* known, std::string* error);

std::string LanIpText(std::uint32_t ip);
std::string LanMacText(const std::array<std::uint8_t, 6>& mac);

}  // namespace devsim
