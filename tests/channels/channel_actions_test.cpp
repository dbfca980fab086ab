// The ten channel actions and the main window's commands on fake tiles and
// fake sessions: what reaches the tile, the session's windows, the panel
// area and the main window's buttons.
#include "channels/channel_fakes.h"
#include "viewer/channels/CChannelActions.h"
#include "viewer/channels/CChannelPanelState.h"

#include <gtest/gtest.h>

#include <map>

using channeltest::FakeTile;
using channeltest::World;

namespace {

// Sets a CChannelActions among fakes that note what reaches them, so a test chooses a tile, sends
// a code or command and compares the notes. The hooks and the panel's sources look up selectedLive
// and selectedGate at the moment of the call, so a test changes the selection by assigning those
// pointers. Tile calls are noted by the tiles, pane swaps and menu refreshes in panes, prints and
// button bitmaps in members of their own. Notes add up over a rig's life, so the table tests take
// a fresh rig for each case.
struct Rig {
    // The hooks capture this, so a rig must stay where it was built. They are made before the
    // counters and strings further down are initialised, which holds as long as none of them is
    // called during construction.
    Rig() : panel(PanelSources(), nullptr), actions(MakeHooks(), &panel) {
        panel.Init();
        live.state.m_nSessionIndex = 0;
        live.state.m_bHasVideo = 1;
        world.Server(0, 7, "8001");
        // The hook is set after Init, so anything Init itself reports is not counted and a test
        // starts from zero.
        panel.SetChangedHook([this] { ++panelChanges; });
    }
    CChannelPanelState::Sources PanelSources() {
        CChannelPanelState::Sources s;
        s.selectedLive = [this] { return selectedLive; };
        s.selectedGate = [this] { return selectedGate; };
        s.currentSession = [this] { return &world.Session(0); };
        return s;
    }
    CChannelActions::Hooks MakeHooks() {
        CChannelActions::Hooks h;
        h.selectedLive = [this] { return selectedLive; };
        h.selectedGate = [this] { return selectedGate; };
        h.currentSession = [this] { return &world.Session(0); };
        // Each call adds a sign, the pane's name and a space, which is why the expected texts end
        // in a space. The pane's value is the index into names, so the enum has to keep the order
        // channel, ptz, menu.
        h.showPane = [this](CChannelActions::Pane pane, bool show) {
            static const char* names[] = {"channel", "ptz", "menu"};
            panes += std::string(show ? "+" : "-") + names[static_cast<int>(pane)] + " ";
        };
        h.refreshCameraMenu = [this] { panes += "refresh-menu "; };
        h.print = [this] { ++prints; };
        // The three bitmap numbers are joined with slashes in the order they arrive, and a later
        // call for the same button replaces the earlier text.
        h.setButtonBitmaps = [this](int id, unsigned n, unsigned s, unsigned d) {
            bitmaps[id] = std::to_string(n) + "/" + std::to_string(s) + "/" + std::to_string(d);
        };
        return h;
    }

    World world;
    FakeTile live{true};
    FakeTile gate{false};
    IChannelTile* selectedLive = &live;
    IChannelTile* selectedGate = nullptr;
    // Declared before actions, which is given its address, so the panel is still there when
    // actions is destroyed.
    CChannelPanelState panel;
    CChannelActions actions;
    int panelChanges = 0;
    int prints = 0;
    std::string panes;
    std::map<int, std::string> bitmaps;
};

}  // namespace

TEST(ChannelActions, EachCodeOnALiveTile) {
    struct Case {
        int code, flag;
        bool keyFrames, recording, paused, inverted;
        const char* tileCalls;
        const char* panes;
        int prints;
        bool refreshed;
    };
    // Codes 2, 3, 6 and 10 are toggles that go by the tile's state: code 2 sends 1 to a tile
    // already on key frames only, otherwise 2. Codes 4 and 5 go by the flag, where 1 opens their
    // pane and 0 brings the channel pane back. In 0x103 the low byte is 3, so it starts a
    // recording. Snapshot and print leave the tile's state alone and expect no refresh.
    const Case cases[] = {
        {2, 0, false, false, false, false, "code 2", "", 0, true},
        {2, 0, true, false, false, false, "code 1", "", 0, true},
        {3, 0, false, false, false, false, "record start", "", 0, true},
        {3, 0, false, true, false, false, "record end, select", "", 0, true},
        {4, 1, false, false, false, false, "", "-channel +ptz ", 0, false},
        {4, 0, false, false, false, false, "", "-ptz +channel ", 0, false},
        {5, 1, false, false, false, false, "", "-channel +menu refresh-menu ", 0, false},
        {5, 0, false, false, false, false, "", "-menu +channel ", 0, false},
        {6, 0, false, false, false, false, "pause", "", 0, true},
        {6, 0, false, false, true, false, "run", "", 0, true},
        {7, 0, false, false, false, false, "size", "", 0, true},
        {8, 0, false, false, false, false, "jpeg", "", 0, false},
        {9, 0, false, false, false, false, "", "", 1, false},
        {10, 0, false, false, false, false, "invert", "", 0, true},
        {10, 0, false, false, false, true, "upright", "", 0, true},
        // Only the low byte counts; unknown codes do nothing.
        {0x103, 0, false, false, false, false, "record start", "", 0, true},
        {11, 0, false, false, false, false, "", "", 0, false},
        {0, 0, false, false, false, false, "", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " flag " << c.flag);
        Rig rig;
        // The state is set before the action because the toggles read it when they run.
        rig.live.state.m_bIFrameOnly = c.keyFrames ? 1 : 0;
        rig.live.state.m_bRecordOn = c.recording ? 1 : 0;
        rig.live.state.m_bPause = c.paused ? 1 : 0;
        rig.live.inverted = c.inverted;
        rig.actions.ChannelAction(c.code, c.flag);
        EXPECT_EQ(rig.live.Calls(), c.tileCalls);
        EXPECT_EQ(rig.panes, c.panes);
        EXPECT_EQ(rig.prints, c.prints);
        // Only whether the panel reported a change is compared, not how often.
        EXPECT_EQ(rig.panelChanges > 0, c.refreshed);
        // A fresh panel remembers no tile, so the null expected here shows that the action did not
        // touch it.
        EXPECT_EQ(rig.panel.RememberedLive(), c.refreshed ? &rig.live : nullptr);
    }
}

TEST(ChannelActions, AGatewayTileTakesPauseSnapshotPrintInvertAndPanels) {
    // Code n is found at n - 1, so "pause" at position 5 belongs to code 6. Codes 4, 5 and 9 are
    // blank because they act on the panes or the printer, not on the tile.
    const char* expected[] = {"", "", "", "", "", "pause", "", "jpeg", "", "invert"};
    for (int code = 1; code <= 10; ++code) {
        Rig rig;
        // The live selection is cleared so that the gateway tile is the only one the hooks can
        // find.
        rig.selectedLive = nullptr;
        rig.selectedGate = &rig.gate;
        rig.actions.ChannelAction(code, 1);
        EXPECT_EQ(rig.gate.Calls(), expected[code - 1]) << code;
        if (code == 4) {
            EXPECT_EQ(rig.panes, "-channel +ptz ");
        }
        if (code == 9) {
            EXPECT_EQ(rig.prints, 1);
        }
    }
}

TEST(ChannelActions, WithoutATileOnlyTheWayBackToTheChannelPanelWorks) {
    Rig rig;
    // The rig starts without a gateway tile, so clearing the live one leaves nothing selected.
    rig.selectedLive = nullptr;
    for (int code = 1; code <= 10; ++code) {
        // One rig serves all ten codes here, since the checks below expect nothing to have been
        // noted at all.
        rig.actions.ChannelAction(code, 1);
    }
    EXPECT_EQ(rig.prints, 0);
    EXPECT_EQ(rig.panes, "");
    // The PTZ panel's close key after the selection went.
    rig.actions.ChannelAction(4, 0);
    // The same code with flag 1 did nothing in the loop. Flag 0 works without a tile, so an open
    // pane can still be left after its tile has gone.
    EXPECT_EQ(rig.panes, "-ptz +channel ");
}

TEST(ChannelActions, TheDevicePanelsOwnerSwapsThePanelsWhenItIsThere) {
    Rig rig;
    std::vector<std::pair<int, int>> swaps;
    // A second actions object takes the rig's hooks plus devicePanel and shares the rig's panel.
    // Its showPane still writes to rig.panes, so the empty text at the end proves the panes were
    // not swapped there as well.
    CChannelActions::Hooks h = rig.MakeHooks();
    h.devicePanel = [&](int action, int flag) { swaps.push_back({action, flag}); };
    CChannelActions actions(std::move(h), &rig.panel);
    actions.ChannelAction(4, 1);
    // The owner receives 5, not 0x105: the code is cut to its low byte before it is passed on.
    actions.ChannelAction(0x105, 1);
    actions.ChannelAction(5, 0);
    rig.selectedLive = nullptr;
    // Without a tile the request to open is dropped and the one to close goes through, so five
    // calls leave four swaps.
    actions.ChannelAction(4, 1);
    actions.ChannelAction(4, 0);
    EXPECT_EQ(swaps, (std::vector<std::pair<int, int>>{{4, 1}, {5, 1}, {5, 0}, {4, 0}}));
    EXPECT_EQ(rig.panes, "");
}

TEST(ChannelActions, MainWindowButtonsTakeTheirStateBitmaps) {
    Rig rig;
    // The bitmap follows the state after the press. The first press pauses, so the first number
    // equals the second, 530. The next press runs the tile again and the first number becomes 533.
    rig.actions.OnCommand(1201);
    EXPECT_EQ(rig.bitmaps[1201], "530/530/534");
    rig.actions.OnCommand(1201);
    EXPECT_EQ(rig.bitmaps[1201], "533/530/534");
    // The double-size flag is set by hand before each press: set gives 521 as the first number,
    // clear gives 522.
    rig.live.state.m_bDoubleSize = 1;
    rig.actions.OnCommand(1202);
    EXPECT_EQ(rig.bitmaps[1202], "521/521/523");
    rig.live.state.m_bDoubleSize = 0;
    rig.actions.OnCommand(1202);
    EXPECT_EQ(rig.bitmaps[1202], "522/521/523");
    rig.actions.OnCommand(1205);
    EXPECT_EQ(rig.bitmaps[1205], "518/518/520");
    // Compared before 1203 and 1204 are pressed, so the list holds just the five presses above, in
    // order.
    EXPECT_EQ(rig.live.Calls(), "pause, run, size, size, invert");
    rig.actions.OnCommand(1203);
    rig.actions.OnCommand(1204);
    EXPECT_EQ(rig.prints, 1);
    EXPECT_EQ(rig.live.calls.back(), "jpeg");
    // A gateway tile's invert flag decides 1205 when no live tile is chosen.
    rig.selectedLive = nullptr;
    // The live tile was left inverted by the earlier press of 1205. The second press below still
    // gives 519, which can only come from the gateway tile's own flag.
    rig.selectedGate = &rig.gate;
    rig.actions.OnCommand(1205);
    EXPECT_EQ(rig.bitmaps[1205], "518/518/520");
    rig.actions.OnCommand(1205);
    EXPECT_EQ(rig.bitmaps[1205], "519/518/520");
    EXPECT_TRUE(CChannelActions::IsCommand(1200));
    // A number that is not one of these commands is reported back as not handled.
    EXPECT_FALSE(rig.actions.OnCommand(1026));
}

TEST(ChannelActions, SessionTogglesReachEveryWindowOfTheTab) {
    Rig rig;
    CServerSession& s = rig.world.Session(0);
    // Windows 0 and 15 of the tab are the two looked at, and both must have received the same
    // codes.
    auto* w0 = rig.world.factory.At(0, 0);
    auto* w15 = rig.world.factory.At(0, 15);
    // 1272: key frames only, then all frames. 1012: line off, then on.
    rig.actions.OnCommand(1272);
    EXPECT_EQ(s.m_bKeyFrameOnly, 1);
    rig.actions.OnCommand(1272);
    EXPECT_EQ(s.m_bKeyFrameOnly, 0);
    rig.actions.OnCommand(1012);
    EXPECT_EQ(s.m_bLineOff, 1);
    rig.actions.OnCommand(1012);
    EXPECT_EQ(s.m_bLineOff, 0);
    // The first two codes come from 1272, 2 for key frames only and 1 for all frames. The last two
    // come from 1012, 4 for line off and 3 for on.
    EXPECT_EQ(w0->codes, (std::vector<int>{2, 1, 4, 3}));
    EXPECT_EQ(w15->codes, w0->codes);

    // 1021 records the tab, then ends, only while it is live.
    rig.actions.OnCommand(1021);
    EXPECT_EQ(s.m_bRecord, 1);
    EXPECT_EQ(rig.bitmaps[1021], "272/272/270");
    rig.actions.OnCommand(1021);
    EXPECT_EQ(s.m_bRecord, 0);
    EXPECT_EQ(rig.bitmaps[1021], "271/272/270");
    EXPECT_EQ(w0->codes.back(), 7);
    // During playback 1021 must do nothing. The number of codes is compared because the last one
    // is already 7 and would look the same after another end.
    s.m_byState = CServerSession::kRecordPlayback;
    const std::size_t before = w0->codes.size();
    rig.actions.OnCommand(1021);
    EXPECT_EQ(w0->codes.size(), before);
    EXPECT_EQ(s.m_bRecord, 0);
}
