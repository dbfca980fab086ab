// devsim's gateway options: what each takes, and what it refuses.
#include "tools/devsim/GatewayOptions.h"
#include "tools/devsim/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts argument lists through devsim's option parser and checks the fields it fills in or its
// refusal. Parse adds the program name in front, so the tests list options alone, and the argv
// pointers refer into its own by-value copy of the strings. They are good only until the call
// returns.
bool Parse(std::vector<std::string> args, devsim::Options* o, std::string* error) {
    args.insert(args.begin(), "devsim");
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    return devsim::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(GatewayOptions, TakesTheRoleAndItsFaults) {
    devsim::Options o;
    std::string error;
    ASSERT_TRUE(
        Parse({"--gateway-port", "9100", "--gateway-account", "molva:57:19:38", "--gateway-account",
               "guest:", "--gateway-fixture", "/x/pics.mjpeg", "--gateway-nodraw-every", "4",
               "--gateway-garbage-every", "7", "--gateway-idle-ms", "500", "--base-port", "7100"},
              &o, &error))
        << error;
    EXPECT_EQ(o.gateway.port, 9100);
    ASSERT_EQ(o.gateway.accounts.size(), 2u);
    EXPECT_EQ(o.gateway.accounts[0].id, "molva");
    // The account splits at its first colon, so later colons stay in the password. "guest:" gives
    // an empty password and is accepted, while a missing colon or an empty id is refused below.
    EXPECT_EQ(o.gateway.accounts[0].password, "57:19:38");
    EXPECT_EQ(o.gateway.accounts[1].id, "guest");
    EXPECT_EQ(o.gateway.accounts[1].password, "");
    EXPECT_EQ(devsim::GatewayFixturePath(o.gateway), "/x/pics.mjpeg");
    EXPECT_EQ(o.gateway.nodrawEvery, 4);
    EXPECT_EQ(o.gateway.garbageEvery, 7);
    EXPECT_EQ(o.gateway.idleMs, 500);
    EXPECT_EQ(o.basePort, 7100);

    devsim::Options none;
    ASSERT_TRUE(Parse({}, &none, &error));
    // Without the option the port stays 0, a value the option itself refuses.
    EXPECT_EQ(none.gateway.port, 0);
    EXPECT_NE(devsim::GatewayFixturePath(none.gateway).find("testsrc-360x243.mjpeg"),
              std::string::npos);

    // 0 and 65536 lie just outside the port range; the last list lacks its value.
    const std::vector<std::vector<std::string>> bad = {
        {"--gateway-port", "0"},      {"--gateway-port", "65536"},
        {"--gateway-port", "x"},      {"--gateway-account", "nopassword"},
        {"--gateway-account", ":pw"}, {"--gateway-nodraw-every", "-1"},
        {"--gateway-idle-ms", "99"},  {"--gateway-port"},
    };
    for (const auto& args : bad) {
        devsim::Options b;
        EXPECT_FALSE(Parse(args, &b, &error)) << args[0];
    }
}

}  // namespace
