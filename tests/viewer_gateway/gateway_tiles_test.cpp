// The main window's 80 gateway entries: how they are made, the two event
// handlers, and a tab's 16 channels against devsim's gateway role.
#include "gateway/gateway_device.h"
#include "gateway/gateway_fixture.h"
#include "gateway/sha256_hex.h"

#include "gatewnd/CKVXGateWnd.h"
#include "outside/ZelkControls/CFrameInfo.h"
#include "viewer/gateway/CGatewayTiles.h"
#include "viewer/gateway/GateIds.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include <map>
#include <vector>

namespace {

using gatewaytest::Bytes;
using streamtest::Spin;

// Child windows whose name starts so (the classes carry no meta-object of
// their own, so they are told apart by name).
int Named(const QWidget& window, const char* prefix) {
    int n = 0;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        n += w->objectName().startsWith(QLatin1String(prefix)) ? 1 : 0;
    }
    return n;
}

// The main window's side: server names per tab and the tab texts set.
struct FakeHost {
    std::map<int, QString> servers;
    std::map<int, QString> tabTexts;
    CGatewayTiles::Host Make() {
        CGatewayTiles::Host host;
        host.serverName = [this](int tab, QString* name) {
            auto it = servers.find(tab);
            if (it == servers.end()) {
                return false;
            }
            *name = it->second;
            return true;
        };
        host.setTabText = [this](int tab, const QString& text) { tabTexts[tab] = text; };
        return host;
    }
};

// Frame information whose reads are recorded; one place can be made to fail.
class RecordingInfo final : public IFrameInfo {
public:
    std::int32_t length = 0;
    std::int32_t value = 0;
    std::int32_t draw = 1;
    int failAt = -1;
    // Mutable because ReadPlace is const yet has to log the order of the reads.
    mutable std::vector<int> reads;
    bool ReadPlace(int place, std::int32_t* v) const override {
        // Logged before the failure check, so the failing place is the last one in the list.
        reads.push_back(place);
        if (place == failAt) {
            return false;
        }
        *v = place == 19 ? length : place == 28 ? value : place == 12 ? draw : 0;
        return true;
    }
};

// Creates the 80 entries afresh for each test under a temporary folder, with no device behind them
// unless the test starts one.
class GatewayTiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tiles = std::make_unique<CGatewayTiles>(&window, dir.path(), host.Make(),
                                                dir.filePath("settings.ini"));
        tiles->Create();
    }
    // The factory is static and would carry over into the next test, so it is cleared even where a
    // test set none.
    void TearDown() override { CZelkMonitorCtrl::SetControlFactory(nullptr); }

    QTemporaryDir dir;
    QWidget window;
    FakeHost host;
    // Last member, so it is destroyed first, while the window, the host and the folder it was
    // given still exist.
    std::unique_ptr<CGatewayTiles> tiles;
};

// Every entry is looked up twice, by object name in the window and by tab and channel in the
// tiles, and both must give the same object. Nothing is visible yet, and closing all removes the
// widgets themselves.
TEST_F(GatewayTiles, EightyHiddenControlsAndWindowsWithTheirIds) {
    for (int tab = 0; tab < gateid::kTabs; ++tab) {
        EXPECT_TRUE(tiles->Available(tab));
        for (int channel = 0; channel < gateid::kChannels; ++channel) {
            const int id = gateid::ControlId(tab, channel);
            auto* ctrl = window.findChild<CZelkMonitorCtrl*>(QStringLiteral("ctl_%1").arg(id));
            ASSERT_NE(ctrl, nullptr) << id;
            EXPECT_EQ(ctrl, tiles->MonitorCtrl(tab, channel));
            EXPECT_EQ(ctrl->ControlId(), id);
            EXPECT_FALSE(ctrl->isVisibleTo(&window));
            EXPECT_EQ(ctrl->geometry(), QRect(0, 0, 360, 243));
            ASSERT_NE(ctrl->Control(), nullptr);
            EXPECT_EQ(ctrl->Control()->Property(42), 1);
            EXPECT_EQ(ctrl->Control()->Property(40), 2);
            auto* wnd =
                window.findChild<CKVXGateWnd*>(QStringLiteral("gate_%1_%2").arg(tab).arg(channel));
            ASSERT_NE(wnd, nullptr);
            EXPECT_EQ(wnd, tiles->GateWnd(tab, channel));
            EXPECT_FALSE(wnd->isVisibleTo(&window));
            EXPECT_EQ(wnd->size(), QSize(360, 243));
            // No picture buffer before the tile has a picture to keep.
            EXPECT_FALSE(wnd->Picture().HasBuffer());
        }
    }
    // Ids 2501 to 2596 all start with 25, so one prefix covers the 80 controls.
    EXPECT_EQ(Named(window, "ctl_25"), 80);
    EXPECT_EQ(Named(window, "gate_"), 80);
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("ctl_2517")), nullptr);
    tiles->CloseAll();
    EXPECT_EQ(Named(window, "ctl_25"), 0);
    EXPECT_EQ(Named(window, "gate_"), 0);
}

TEST_F(GatewayTiles, StateOneRenamesTheTabAndStartsTheChannelOnTheSameControl) {
    host.servers[3] = QStringLiteral("Gate East");
    // 2563 is tab 3, channel 2 (2501 + 3 * 20 + 2). Channels count from 0 in the tiles but from 1
    // at the control, hence LoginChannel 3 below.
    tiles->OnMonitorState(2563, 1, 0);
    ASSERT_EQ(host.tabTexts.count(3), 1u);
    EXPECT_EQ(host.tabTexts[3], QStringLiteral("Gate East"));
    // The control now logs in (and asks) for channel 3.
    EXPECT_EQ(tiles->MonitorCtrl(3, 2)->Control()->LoginChannel(), 3);
    // The neighbour keeps 1, the value a control has before its own state 1 arrives.
    EXPECT_EQ(tiles->MonitorCtrl(3, 3)->Control()->LoginChannel(), 1);

    // Other states, ids of no entry, and tabs without a server change nothing.
    host.tabTexts.clear();
    tiles->OnMonitorState(2563, 2, 0);
    tiles->OnMonitorState(2563, 3, 0);
    tiles->OnMonitorState(2517, 1, 0);
    tiles->OnMonitorState(2501, 1, 0);  // tab 0 has no server
    EXPECT_TRUE(host.tabTexts.empty());
    EXPECT_EQ(tiles->MonitorCtrl(0, 0)->Control()->LoginChannel(), 1);
}

// The order of the reads is checked as well as the drawing: place 12 comes eleventh, and a nonzero
// flag ends the reading there and draws. With 0 another ten places are read and no picture is
// kept.
TEST_F(GatewayTiles, FramesAreReadInOrderAndOnlyDrawnWithTheFlag) {
    const Bytes frame = gatewaytest::Ztv(1, gatewaytest::FixturePictures()[0]);
    CKVXGateWnd* wnd = tiles->GateWnd(3, 2);
    wnd->CHConnect(2);

    RecordingInfo noDraw;
    noDraw.length = static_cast<std::int32_t>(frame.size());
    noDraw.draw = 0;
    tiles->OnMonitorFrame(2563, &noDraw, frame.data());
    EXPECT_EQ(noDraw.reads, (std::vector<int>{19, 20, 21, 23, 22, 24, 25, 26, 27, 28, 12,
                                              11, 17, 16, 9,  10, 7,  13, 8,  14, 15}));
    EXPECT_FALSE(wnd->Picture().HasPicture());

    RecordingInfo failing;
    failing.length = noDraw.length;
    // A read that fails at the fourth place stops the rest, so the draw flag at place 12 is not
    // reached and nothing is drawn.
    failing.failAt = 23;
    tiles->OnMonitorFrame(2563, &failing, frame.data());
    EXPECT_EQ(failing.reads, (std::vector<int>{19, 20, 21, 23}));
    EXPECT_FALSE(wnd->Picture().HasPicture());
    tiles->OnMonitorFrame(2563, nullptr, frame.data());
    EXPECT_FALSE(wnd->Picture().HasPicture());

    RecordingInfo draw;
    draw.length = noDraw.length;
    draw.value = 1;
    tiles->OnMonitorFrame(2563, &draw, frame.data());
    EXPECT_EQ(draw.reads, (std::vector<int>{19, 20, 21, 23, 22, 24, 25, 26, 27, 28, 12}));
    ASSERT_TRUE(wnd->Picture().HasPicture());
    Bytes rows(gatewaytest::kPictureBytes);
    wnd->CopyFrameImage(rows.data());
    // Only the tile of that id drew.
    EXPECT_FALSE(tiles->GateWnd(3, 3)->Picture().HasPicture());
    EXPECT_FALSE(tiles->GateWnd(2, 2)->Picture().HasPicture());
}

TEST(GatewayTilesWithoutControl, EntriesWithoutAControlLeaveTheTabUnavailable) {
    QTemporaryDir dir;
    QWidget window;
    FakeHost host;
    // A factory that yields null simulates a control that cannot be made. It is needed just during
    // Create, and clearing it right after keeps it from reaching later tests.
    CZelkMonitorCtrl::SetControlFactory([] { return std::unique_ptr<CZelkMonitor>(); });
    CGatewayTiles tiles(&window, dir.path(), host.Make(), dir.filePath("settings.ini"));
    tiles.Create();
    CZelkMonitorCtrl::SetControlFactory(nullptr);
    for (int tab = 0; tab < gateid::kTabs; ++tab) {
        EXPECT_FALSE(tiles.Available(tab));
    }
    EXPECT_EQ(Named(window, "ctl_25"), 0);
    // The windows do not depend on the controls, so all 80 are still made.
    EXPECT_EQ(Named(window, "gate_"), 80);
    // Calls on the missing controls do nothing.
    tiles.ConnectMonitor(0, 0, QStringLiteral("127.0.0.1"), 1, QStringLiteral("a"),
                         QStringLiteral("b"));
    tiles.OnMonitorState(2501, 1, 0);
    tiles.CloseGateWindow(0, 0);
    EXPECT_FALSE(tiles.Available(-1));
    EXPECT_FALSE(tiles.Available(5));
}

TEST_F(GatewayTiles, ATabsSixteenChannelsAgainstDevsim) {
    gatewaytest::GatewayDevice device;
    ASSERT_TRUE(device.Start({"--gateway-account", "molva:57193846"}));
    host.servers[0] = QStringLiteral("Gateway 1");
    for (int k = 0; k < 16; ++k) {
        tiles->ConnectMonitor(0, k, QStringLiteral("127.0.0.1"),
                              static_cast<std::uint16_t>(device.Port()), QStringLiteral("molva"),
                              QStringLiteral("57193846"));
        tiles->ConnectGateWindow(0, k);
    }
    CKVXGateWnd* first = tiles->GateWnd(0, 0);
    // The picture and the START lines arrive independently, so both are awaited. The result of the
    // wait is not used; the expectations after it decide.
    Spin(30000,
         [&] { return first->Picture().HasPicture() && device.CountTrace("gw START") == 16; });
    EXPECT_EQ(host.tabTexts[0], QStringLiteral("Gateway 1"));
    // All sixteen log in as channel 1, because a control gets its own channel from OnMonitorState
    // once state 1 arrives; START then carries the real one.
    EXPECT_EQ(device.CountTrace("gw LOGIN ch=1 account=molva ok"), 16);
    for (int ch = 1; ch <= 16; ++ch) {
        // The text after the number matters: without it ch=1 would also match ch=10 to ch=16.
        EXPECT_EQ(device.CountTrace("gw START ch=" + std::to_string(ch) + " kind=2 rate=10 "), 1)
            << ch;
    }
    ASSERT_TRUE(first->Picture().HasPicture());
    Bytes rows(gatewaytest::kPictureBytes);
    first->CopyFrameImage(rows.data());
    // Top-down blue-green-red; djpeg gives red-green-blue.
    for (std::size_t i = 0; i < rows.size(); i += 3) {
        std::swap(rows[i], rows[i + 2]);
    }
    const std::string sha = gatewaytest::Sha256Hex(rows.data(), rows.size());
    // By the time all channels have started, the tile may have gone on to the second picture, so
    // either hash will do.
    EXPECT_TRUE(sha == gatewaytest::kFirstPictureSha256 || sha == gatewaytest::kSecondPictureSha256)
        << sha;

    for (int k = 0; k < 16; ++k) {
        tiles->CloseGateWindow(0, k);
    }
    // The BYE lines come from the device's side, so they have to be awaited before counting.
    Spin(30000, [&] { return device.CountTrace("gw BYE") == 16; });
    EXPECT_EQ(device.CountTrace("gw BYE"), 16);
    // The closed tab's tiles gave their picture buffers back.
    for (int k = 0; k < 16; ++k) {
        EXPECT_FALSE(tiles->GateWnd(0, k)->Picture().HasBuffer()) << k;
        EXPECT_FALSE(tiles->GateWnd(0, k)->Picture().HasDecoder()) << k;
    }
}

}  // namespace
