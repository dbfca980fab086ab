// The monitor control against devsim's gateway role: the control and the
// device were written apart from one protocol document, so each checks the
// other. What the control does shows up in devsim's trace; what the device
// sends, as the control's events.
#include "gateway_device.h"
#include "gateway_fixture.h"
#include "sha256_hex.h"

#include "outside/ZelkControls/CZelkMonitor.h"
#include "outside/Zentrel/Zentrel.h"

#include <gtest/gtest.h>

namespace {

using gatewaytest::EventLog;
using gatewaytest::GatewayDevice;
using streamtest::Spin;

// Drives a monitor control against a running devsim and compares two views of the same exchange:
// the states and frames gathered in an EventLog, and the lines devsim traced. Each test starts its
// own device with this one account, connects, and spins until the awaited event is in or the time
// runs out. A spin that times out does not fail by itself, so the checks after it decide. Channels
// are mostly started from the logged-in handler, and delivered frames go through DecodeInto to see
// whether they hold a readable picture.
constexpr const char* kAccount = "molva:57193846";

// Opens and closes a handle for each frame, so no decoder state carries over from one call to the
// next. The pixels are reset to zero first, and the result code is returned rather than checked,
// because the fault test expects some frames to fail.
int DecodeInto(const std::vector<std::uint8_t>& frame, std::vector<std::uint8_t>* pixels) {
    ZENTREL_INPUT_HEADER in{};
    in.header = {48, 360, 243, 1, 24, ZENTREL_FOURCC_ADV1, static_cast<std::uint32_t>(frame.size()),
                 0,  0,   0,   0};
    ZENTREL_BITMAPINFOHEADER out{40, 360, 243, 1, 24, ZENTREL_BI_RGB, 0, 0, 0, 0, 0};
    pixels->assign(ZENTREL_PICTURE_BYTES, 0);
    ZENTREL_HANDLE h = decompress601_open();
    ZENTREL_REQUEST r{1, 0, 0, &in, frame.data(), &out, pixels->data()};
    const int result = decompress601_ex(h, &r);
    decompress601_close(h);
    return result;
}

TEST(MonitorDevsim, LogsInStartsTheChannelAndDeliversTheFixturesPictures) {
    GatewayDevice device;
    ASSERT_TRUE(device.Start({"--gateway-account", kAccount}));
    CZelkMonitor control;
    EventLog log;
    control.SetEvents(&log);
    control.SetProperty(CZelkMonitor::kPropertyHeadless, 1);
    control.SetProperty(CZelkMonitor::kPropertyDelivery, 2);
    EXPECT_EQ(control.SetFrameQueueDepth(100), 0);
    // The host starts the channel from its state-1 handler, as the viewer does.
    log.onState = [&](long state) {
        if (state == CZelkMonitor::kStateLoggedIn) {
            control.StartChannel(1, 2, 10);
        }
    };
    // The cast to short keeps the port's value: GatewayDevice picks at most 999 * 20 + 17 = 19997,
    // below 32767.
    control.Connect("127.0.0.1", static_cast<short>(device.Port()), "molva", "57193846");
    Spin(30000, [&] { return log.frames.size() >= 3; });
    // The whole list is compared, so a second state arriving while the frames came in would fail
    // here too.
    ASSERT_EQ(log.states, std::vector<long>{CZelkMonitor::kStateLoggedIn});
    ASSERT_GE(log.frames.size(), 3u);
    EXPECT_EQ(device.CountTrace("gw LOGIN ch=1 account=molva ok"), 1);
    EXPECT_EQ(device.CountTrace("gw START ch=1 kind=2 rate=10"), 1);

    // The first frame is the fixture's first picture, whole.
    const auto& first = log.frames[0];
    EXPECT_EQ(first.draw, 1);
    EXPECT_EQ(first.value, 1);
    EXPECT_EQ(static_cast<std::size_t>(first.length), first.data.size());
    std::vector<std::uint8_t> pixels;
    ASSERT_EQ(DecodeInto(first.data, &pixels), ZENTREL_OK);
    const auto rgb = gatewaytest::TopDownRgb(pixels.data());
    EXPECT_EQ(gatewaytest::Sha256Hex(rgb.data(), rgb.size()), gatewaytest::kFirstPictureSha256);
    // The second frame must hold the second picture, which shows that the start of the stream
    // arrives in order with nothing skipped.
    ASSERT_EQ(DecodeInto(log.frames[1].data, &pixels), ZENTREL_OK);
    const auto rgb2 = gatewaytest::TopDownRgb(pixels.data());
    EXPECT_EQ(gatewaytest::Sha256Hex(rgb2.data(), rgb2.size()), gatewaytest::kSecondPictureSha256);

    // The login's secret never reaches the trace.
    for (const auto& line : device.Process().TraceLines()) {
        EXPECT_EQ(line.find("57193846"), std::string::npos) << line;
    }

    control.Disconnect();
    // Checked without spinning: the control must count as logged out as soon as Disconnect
    // returns. The device's BYE line comes from another process and has to be waited for.
    EXPECT_FALSE(control.IsLoggedIn());
    Spin(30000, [&] { return device.CountTrace("gw BYE ch=1") == 1; });
    EXPECT_EQ(device.CountTrace("gw BYE ch=1"), 1);
    // Nothing more comes after a disconnect, not even a state.
    const std::size_t frames = log.frames.size();
    // With no condition to end it early, this gives late events time to show up; an absence can't
    // be awaited.
    Spin(300);
    EXPECT_EQ(log.frames.size(), frames);
    EXPECT_EQ(log.states.size(), 1u);
}

TEST(MonitorDevsim, WrongPasswordOrAccountIsRefusedWithoutPictures) {
    GatewayDevice device;
    ASSERT_TRUE(device.Start({"--gateway-account", kAccount}));
    struct Case {
        const char* id;
        const char* password;
    };
    // One case has a known account with a wrong password, the other an unknown account with a
    // valid password. Both must end in the same state and detail, so the host isn't told which
    // part was wrong.
    for (const Case c : {Case{"molva", "wrong"}, Case{"nobody", "57193846"}}) {
        SCOPED_TRACE(c.id);
        CZelkMonitor control;
        EventLog log;
        control.SetEvents(&log);
        // Asked for before Connect, so the channel number is already known at login: the trace
        // shows ch=3. The START itself must not go out after a refusal.
        control.StartChannel(3, 2, 10);
        control.Connect("127.0.0.1", static_cast<short>(device.Port()), c.id, c.password);
        Spin(30000, [&] { return !log.states.empty(); });
        Spin(300);
        EXPECT_EQ(log.states, std::vector<long>{CZelkMonitor::kStateRefused});
        EXPECT_EQ(log.details, std::vector<long>{1});
        EXPECT_TRUE(log.frames.empty());
        EXPECT_FALSE(control.IsLoggedIn());
    }
    // The control logs in with the channel its host asked for.
    EXPECT_EQ(device.CountTrace("gw LOGIN ch=3 account=molva fail=1"), 1);
    EXPECT_EQ(device.CountTrace("gw LOGIN ch=3 account=nobody fail=1"), 1);
    EXPECT_EQ(device.CountTrace("gw START"), 0);
}

TEST(MonitorDevsim, FaultsReachTheHostAsTheyWereSent) {
    GatewayDevice device;
    ASSERT_TRUE(device.Start({"--gateway-account", kAccount, "--gateway-nodraw-every", "2",
                              "--gateway-garbage-every", "3"}));
    CZelkMonitor control;
    EventLog log;
    control.SetEvents(&log);
    log.onState = [&](long state) {
        if (state == CZelkMonitor::kStateLoggedIn) {
            control.StartChannel(2, 2, 30);
        }
    };
    control.Connect("127.0.0.1", static_cast<short>(device.Port()), "molva", "57193846");
    Spin(30000, [&] { return log.frames.size() >= 6; });
    ASSERT_GE(log.frames.size(), 6u);
    std::vector<std::uint8_t> pixels;
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Sequence numbers count from 1, and the two faults are independent. Frame 2 has draw flag
        // 0 but still decodes, frame 3 has flag 1 but doesn't, and frame 6 has both faults.
        const int sequence = static_cast<int>(i) + 1;
        EXPECT_EQ(log.frames[i].draw, sequence % 2 == 0 ? 0 : 1);
        const int result = DecodeInto(log.frames[i].data, &pixels);
        if (sequence % 3 == 0) {
            EXPECT_NE(result, ZENTREL_OK);
        } else {
            EXPECT_EQ(result, ZENTREL_OK);
        }
    }
}

TEST(MonitorDevsim, NoDeviceOrABadAddressIsALostLink) {
    // A port where nothing listens: the connection is refused at once.
    GatewayDevice device;
    ASSERT_TRUE(device.Start({"--gateway-account", kAccount}));
    // GatewayDevice's ports all have the form 20n + 17, so the next number up is never one that
    // another GatewayDevice picks.
    const int closedPort = device.Port() + 1;
    for (const char* address : {"127.0.0.1", "gateway.example", ""}) {
        SCOPED_TRACE(address);
        CZelkMonitor control;
        EventLog log;
        control.SetEvents(&log);
        control.Connect(address, static_cast<short>(closedPort), "molva", "57193846");
        Spin(30000, [&] { return !log.states.empty(); });
        EXPECT_EQ(log.states, std::vector<long>{CZelkMonitor::kStateLost});
    }
    // An empty account cannot be sent.
    CZelkMonitor control;
    EventLog log;
    control.SetEvents(&log);
    // This uses the port where the device does listen, so the empty account is the only reason
    // left for the lost link.
    control.Connect("127.0.0.1", static_cast<short>(device.Port()), "", "x");
    Spin(30000, [&] { return !log.states.empty(); });
    EXPECT_EQ(log.states, std::vector<long>{CZelkMonitor::kStateLost});
    EXPECT_NE(control.SetFrameQueueDepth(0), 0);
    EXPECT_NE(control.SetFrameQueueDepth(1001), 0);
}

TEST(MonitorDevsim, ManyConnectAndDisconnectCyclesLeaveNothingBehind) {
    GatewayDevice device;
    ASSERT_TRUE(device.Start({"--gateway-account", kAccount}));
    CZelkMonitor control;
    EventLog log;
    control.SetEvents(&log);
    log.onState = [&](long state) {
        if (state == CZelkMonitor::kStateLoggedIn) {
            control.StartChannel(1, 2, 30);
        }
    };
    for (int i = 0; i < 100; ++i) {
        // The log is shared by all the cycles, so the wait has to be for one state more than
        // before; a plain "not empty" would be met at once from the second cycle on.
        const std::size_t states = log.states.size();
        control.Connect("127.0.0.1", static_cast<short>(device.Port()), "molva", "57193846");
        Spin(30000, [&] { return log.states.size() > states; });
        ASSERT_EQ(log.states.back(), CZelkMonitor::kStateLoggedIn);
        // Disconnects without waiting for a frame. StartChannel was already called inside the
        // state handler, which is why a START is still expected for each cycle.
        control.Disconnect();
    }
    // devsim traces from its own process and can lag behind the loop, so the counts are taken only
    // after the hundredth BYE.
    Spin(30000, [&] { return device.CountTrace("gw BYE") == 100; });
    EXPECT_EQ(device.CountTrace("gw LOGIN ch=1 account=molva ok"), 100);
    EXPECT_EQ(device.CountTrace("gw BYE ch=1"), 100);
    // One START per connection: a new connection does not repeat the last.
    EXPECT_EQ(device.CountTrace("gw START ch=1 kind=2 rate=30"), 100);
}

}  // namespace
