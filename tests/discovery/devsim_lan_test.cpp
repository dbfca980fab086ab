// devsim's LAN responder, written apart from the manager's codec: its
// records read back through the manager's reader as the device meant them,
// and its command line refuses what it cannot play.
#include "manager/discovery/DiscoveryCodec.h"
#include "outside/ZelkControls/DiscoveryReply.h"
#include "tools/devsim/LanOptions.h"
#include "tools/devsim/LanRole.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Applies the options in order and stops at the first one refused, returning what was filled in
// until then. Callers must therefore look at the error text, not the result. An option that is not
// recognised may come without a text, so one is put in; a text the parser gave is kept.
devsim::LanOptions Parse(std::initializer_list<std::pair<const char*, const char*>> args,
                         std::string* error) {
    devsim::LanOptions o;
    for (const auto& [arg, value] : args) {
        bool known = false;
        if (!devsim::ParseLanOption(arg, value, &o, &known, error) || !known) {
            if (error->empty()) {
                *error = "unknown";
            }
            return o;
        }
    }
    return o;
}

TEST(DevsimLan, RecordsReadBackThroughTheManagersReader) {
    std::string error;
    const devsim::LanOptions o =
        Parse({{"--lan-device", "model=2002,mac=00:1a:2b:3c:4d:5e,ip=192.0.2.11,port=4100,swr=1"},
               {"--lan-gateway", "MXL-2710,00:1A:2B:3C:4D:12,192.0.2.12,8404"}},
              &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(o.devices.size(), 1u);
    const devsim::LanDevice& d = o.devices[0];
    const std::uint32_t ip = 0xC000020B;

    // The source address handed to the reader has to equal the one in the record, or the record is
    // dropped as spoofed. The model is read as hexadecimal, and the MAC, given in small letters,
    // comes back in capitals.
    const auto rec = devsim::LanRole::DeviceRecord(d);
    auto r = DiscoveryCodec::Parse(rec.data(), rec.size(), false, ip);
    ASSERT_EQ(r.kind, DiscoveryCodec::Kind::kDevice);
    EXPECT_EQ(r.device.model, 0x2002);
    EXPECT_EQ(DiscoveryCodec::MacText(r.device.mac), QStringLiteral("00:1A:2B:3C:4D:5E"));
    EXPECT_EQ(r.device.ip, ip);
    EXPECT_EQ(r.device.port, 4100);
    EXPECT_EQ(r.device.swr, 1);

    // The reader takes a web record at exactly 224 bytes, so the base has that size. Its filler
    // value shows which bytes WebRecord leaves alone, as at 200, and which it clears, as at 27.
    std::vector<std::uint8_t> base(224, 0x5A);
    const auto web = devsim::LanRole::WebRecord(d, base);
    r = DiscoveryCodec::Parse(web.data(), web.size(), false, ip);
    ASSERT_EQ(r.kind, DiscoveryCodec::Kind::kWebInfo);
    EXPECT_EQ(r.device.model, 0x2002);
    EXPECT_EQ(r.device.port, 4100);
    EXPECT_EQ(r.record.at(200), 0x5A);  // the rest of the block as given
    EXPECT_EQ(r.record.at(27), 0);      // never an administrator account

    const auto gw = devsim::LanRole::GatewayReply(o.gateways[0]);
    const auto g = zelk::ParseGatewayReply(gw.data(), gw.size(), 0xC000020C);
    ASSERT_EQ(g.kind, zelk::GatewayReply::kGateway);
    EXPECT_EQ(g.product, QStringLiteral("MXL-2710"));
    EXPECT_EQ(g.mac, QStringLiteral("00:1A:2B:3C:4D:12"));
    EXPECT_EQ(g.port, 8404);
}

TEST(DevsimLan, CommandLineRefusesWhatItCannotPlay) {
    // The rows are otherwise well formed, so the one flaw must cause the refusal: a MAC of five
    // parts, an address of three, no port, an swr above 1, a prefix longer than 32 bits.
    const std::pair<const char*, const char*> bad[] = {
        {"--lan-device", "model=8001,mac=00:1A:2B:3C:4D,ip=192.0.2.10,port=4000"},
        {"--lan-device", "model=8001,mac=00:1A:2B:3C:4D:10,ip=192.0.2,port=4000"},
        {"--lan-device", "model=8001,mac=00:1A:2B:3C:4D:10,ip=192.0.2.10"},
        {"--lan-device", "model=8001,mac=00:1A:2B:3C:4D:10,ip=192.0.2.10,port=4000,swr=2"},
        {"--lan-admin", "nopassword"},
        {"--lan-fault", "slow"},
        {"--lan-subnet", "192.0.2.0/33"},
        {"--lan-gateway", "MXL-2710,00:1A:2B:3C:4D:12,192.0.2.12"},
    };
    for (const auto& [arg, value] : bad) {
        std::string error;
        Parse({{arg, value}}, &error);
        EXPECT_FALSE(error.empty()) << arg << " " << value;
    }
    std::string error;
    devsim::LanOptions o = Parse({{"--lan-subnet", "10.1.0.0/16"}}, &error);
    EXPECT_TRUE(error.empty());
    // A /16 compares the upper two octets: 0A01 matches whatever follows, 0A02 does not. The
    // default range is narrower, since C00002FE is inside and C0000302, one higher in the third
    // octet, is outside.
    EXPECT_TRUE(o.InSubnet(0x0A01FF01));
    EXPECT_FALSE(o.InSubnet(0x0A02FF01));
    EXPECT_TRUE(devsim::LanOptions().InSubnet(0xC00002FE));
    EXPECT_FALSE(devsim::LanOptions().InSubnet(0xC0000302));
}

}  // namespace
