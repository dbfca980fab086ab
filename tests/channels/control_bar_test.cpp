// The control bar without a display: its places for a bar width, its faces,
// the event blinking on a timer ticked by hand, and its buttons driving a
// session with fake windows and fake Servoc calls through the main window's
// commands (relay, pause, channel selection).
#include "common/db/CUiStringTable.h"
#include "db/db_test_util.h"
#include "outside/Servoc/CInfoServer.h"
#include "session/session_fakes.h"
#include "support/manual_tick_timer.h"
#include "viewer/channels/CControlBarCommands.h"
#include "viewer/channels/CControlBarModel.h"
#include "viewer/channels/ControlBarGeometry.h"
#include "viewer/channels/IControlBar.h"
#include "viewer/session/CServerSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kxbar;
using sessiontest::FakeCalls;
using sessiontest::FakeWindowFactory;

namespace {

// --- places ---

struct WidthCase {
    int width;
    Rect timeBar;
    // Left edge of button 1706; the other five follow from it in steps of 36.
    int stopX;
};

TEST(ControlBarPlaces, TimeBarAndPlaybackButtonsFollowTheBarWidth) {
    // Widths without a place of their own, such as 700, 800 and 900, keep the time bar at home and
    // the buttons at 184.
    const WidthCase cases[] = {
        {1000, kTimeBarHome, 184},        // exactly 1000: nothing moves
        {1280, {669, 14, 602, 30}, 208},  // 1525 x ... screens
        {779, {468, 14, 302, 30}, 190},   // a 1024 x 768 screen
        {950, {489, 14, 452, 30}, 178},  {1050, {439, 14, 602, 30}, 168},
        {1100, {489, 14, 602, 30}, 208}, {700, kTimeBarHome, 184},
        {800, kTimeBarHome, 184},        {900, kTimeBarHome, 184},
    };
    for (const WidthCase& c : cases) {
        // A new bar for each width: a width that moves nothing leaves the previous place standing,
        // so a shared bar would carry one case into the next. The timer comes first because the
        // bar holds on to it.
        platform::ManualTickTimer timer;
        CControlBarModel bar(nullptr, timer);
        bar.Init();
        bar.SetBarWidth(c.width);
        EXPECT_EQ(bar.At(kTimeBar).place, c.timeBar) << c.width;
        EXPECT_EQ(bar.At(kBackground).place, (Rect{0, 0, c.width, 53})) << c.width;
        for (int k = 0; k < kPlayButtons; ++k) {
            // With stopX 184 the buttons run from 184 to 184 + 5 * 36 = 364.
            EXPECT_EQ(bar.At(kFirstPlay + k).place, (Rect{c.stopX + 36 * k, 13, 34, 33}))
                << c.width << " button " << kFirstPlay + k;
        }
    }
}

TEST(ControlBarPlaces, FixedButtonsSitWhereTheTableSays) {
    // Stops the test on a short table, because the lines below index up to 45.
    ASSERT_EQ(Buttons().size(), 46u);
    // In order: channels, captions, relays, speeds, playback.
    EXPECT_EQ(Buttons()[0].id, 1611);
    // The position in the table is not the id minus a base: 16 captions start at 16, relays at 32,
    // speeds at 36 and playback at 40.
    EXPECT_EQ(Buttons()[16].id, 1681);
    EXPECT_EQ(Buttons()[32].id, 1627);
    EXPECT_EQ(Buttons()[36].id, 1701);
    EXPECT_EQ(Buttons()[40].id, 1706);
    EXPECT_EQ(Buttons()[45].id, 1711);
    EXPECT_EQ(Button(1611)->place, (Rect{76, 12, 20, 20}));
    // Channel buttons are 27 apart: 76 + 15 * 27 = 481.
    EXPECT_EQ(Button(1626)->place, (Rect{481, 12, 20, 20}));
    EXPECT_EQ(Button(1696)->place, (Rect{484, 37, 13, 11}));
    EXPECT_EQ(Button(1630)->place, (Rect{728, 11, 35, 35}));
    EXPECT_EQ(Button(1704)->place, (Rect{110, 15, 28, 28}));
    EXPECT_EQ(Button(1681)->look, (Look{392, 392, 388, 0}));
    EXPECT_EQ(Button(1696)->look, (Look{410, 410, 394, 0}));
    EXPECT_EQ(Button(1629)->look, (Look{436, 436, 0, 437}));
    // Step buttons have no roll-over.
    EXPECT_EQ(PlayLook(1707, false), (Look{303, 304, 495, 0}));
    EXPECT_EQ(PlayLook(1710, true), (Look{300, 300, 491, 0}));
    // A lit playback button has the same first two bitmaps, 302 and 302, so it looks pressed while
    // at rest; unlit, 1709 starts with 301.
    EXPECT_EQ(PlayLook(1709, true), (Look{302, 302, 493, 302}));
}

TEST(ControlBarPlaces, MarkerSpansTheTenMinutesAtAnyWidth) {
    struct Case {
        int second, width, column;
    };
    // The column is second * width / 600, cut to an integer: 599 * 602 / 600 gives 600 and 60 *
    // 302 / 600 gives 30. Past the end it is held at width - 1. A negative second or a bar without
    // width gives -1, no marker.
    const Case cases[] = {
        {0, 602, 0},     {60, 602, 60},   {300, 602, 301}, {599, 602, 600},
        {60, 452, 45},   {300, 452, 226}, {599, 452, 451}, {60, 302, 30},
        {599, 302, 301}, {900, 302, 301},  // beyond the file: the last column
        {-1, 602, -1},   {10, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MarkerColumn(c.second, c.width), c.column) << c.second << " at " << c.width;
    }
}

// --- faces and channels ---

class BarTest : public ::testing::Test {
protected:
    // The timer member is declared before the bar, so it already exists when the bar receives it
    // here. The owner is null, since these tests press no buttons.
    BarTest() : bar(nullptr, timer) { bar.Init(); }

    bool Enabled(int id) const { return bar.At(id).enabled; }
    bool Visible(int id) const { return bar.At(id).visible; }
    unsigned Normal(int id) const { return bar.At(id).look.normal; }
    // Returns offsets from the first id, not ids: {2, 3} for 1706 means 1708 and 1709.
    std::vector<int> EnabledIn(int first, int count) const {
        std::vector<int> on;
        for (int id = first; id < first + count; ++id) {
            if (Enabled(id)) {
                on.push_back(id - first);
            }
        }
        return on;
    }

    platform::ManualTickTimer timer;
    CControlBarModel bar;
};

TEST_F(BarTest, StartsInTheLiveFaceWithChannelsOffAndSpeedOneLit) {
    // Checks the first and last control of each live group; the loop after it does the same for
    // the playback face.
    for (int id : {1131, 1132, 1611, 1626, 1681, 1696, 1627, 1630}) {
        EXPECT_TRUE(Visible(id)) << id;
    }
    for (int id : {1011, 1701, 1704, 1706, 1711}) {
        EXPECT_FALSE(Visible(id)) << id;
    }
    // Being visible and being enabled are separate: the live face shows its buttons before any
    // channel may be pressed.
    EXPECT_TRUE(EnabledIn(1611, 16).empty());
    EXPECT_TRUE(EnabledIn(1681, 16).empty());
    EXPECT_TRUE(EnabledIn(1627, 4).empty());
    EXPECT_EQ(bar.Speed(), 1);
    EXPECT_EQ(bar.At(1701).look, (Look{425, 425, 0, 425}));
    EXPECT_EQ(Normal(1702), 421u);
    // Mode 0 means that no playback button is lit.
    EXPECT_EQ(bar.PlayMode(), 0);
    EXPECT_FALSE(timer.IsRunning());
}

TEST_F(BarTest, PlaybackFaceHidesTheChannelsAndEnablesStepAndHaltByFlag) {
    // Lights forward play first, so that the change of face has something to put out.
    bar.SetPlayMode(4);
    bar.SetLiveMode(0, 0);
    for (int id : {1131, 1132, 1611, 1681, 1627}) {
        EXPECT_FALSE(Visible(id)) << id;
    }
    for (int id : {1011, 1701, 1704, 1706, 1711}) {
        EXPECT_TRUE(Visible(id)) << id;
    }
    EXPECT_EQ(bar.PlayMode(), 0);
    EXPECT_EQ(Normal(1709), 301u) << "the lit button returns to its normal look";
    // Offsets 2 and 3 are backward and forward play. They stay enabled whatever the flag says; the
    // flag governs the two steps, stop and pause.
    EXPECT_EQ(EnabledIn(1706, 6), (std::vector<int>{2, 3}));
    bar.SetLiveMode(0, 1);
    EXPECT_EQ(EnabledIn(1706, 6).size(), 6u);
    bar.EnablePlayButtons(0);
    // EnablePlayButtons changes the flag alone and leaves the face as it is.
    EXPECT_EQ(EnabledIn(1706, 6), (std::vector<int>{2, 3}));
    bar.SetLiveMode(1, 0);
    EXPECT_TRUE(Visible(1611));
    EXPECT_FALSE(Visible(1011));
}

TEST_F(BarTest, PagesMasksAndCountsEnableChannelsAndCaptions) {
    bar.EnableChannelButtons(1, 8);
    EXPECT_EQ(EnabledIn(1611, 16), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The relays are switched on together with the channels.
    EXPECT_EQ(EnabledIn(1627, 4).size(), 4u);

    // The page holds places 4 to 7, but the server has 6 channels, so only captions 4 and 5 are
    // enabled.
    bar.ShowPage(4, 4, 6);
    EXPECT_EQ(bar.ChannelCount(), 6);
    EXPECT_EQ(EnabledIn(1681, 16), (std::vector<int>{4, 5}));

    // A virtual server's places 0, 2, 4, 5 and 7, page 4-7.
    bar.SetChannelMask(4, 4, 0x00B5);
    // 0x00B5 is 1011 0101 in binary, which sets bits 0, 2, 4, 5 and 7. The channel buttons follow
    // the whole mask, while the captions follow the part of it that lies on page 4-7.
    EXPECT_EQ(EnabledIn(1611, 16), (std::vector<int>{0, 2, 4, 5, 7}));
    EXPECT_EQ(EnabledIn(1681, 16), (std::vector<int>{4, 5, 7}));

    bar.ResetChannelButtons();
    // The reset enables all 16 places whatever count or mask was set before.
    EXPECT_EQ(EnabledIn(1611, 16).size(), 16u);
    EXPECT_EQ(bar.At(1620).look, kChannelAll);

    bar.EnableChannelButtons(0, 16);
    EXPECT_TRUE(EnabledIn(1611, 16).empty());
    EXPECT_TRUE(EnabledIn(1627, 4).empty());
    // Disabling also takes back the look that the reset gave, so the two states cannot be
    // confused.
    EXPECT_EQ(bar.At(1620).look, kChannelIdle);
}

TEST_F(BarTest, RelaysStayOffWhereTheyCannotReachADevice) {
    bar.EnableRelayButtons(false);
    // The block on relays outlasts a later call that enables the channels; otherwise each change
    // of channels would bring them back.
    bar.EnableChannelButtons(1, 16);
    EXPECT_TRUE(EnabledIn(1627, 4).empty());
    bar.EnableRelayButtons(true);
    EXPECT_EQ(EnabledIn(1627, 4).size(), 4u);
    bar.EnableChannelButtons(0, 16);
    // Relays need both conditions, an enabled bar and no block. Lifting the block alone is not
    // enough.
    bar.EnableRelayButtons(true);
    EXPECT_TRUE(EnabledIn(1627, 4).empty()) << "a disabled bar keeps its relays off";
}

// --- blinking ---

TEST_F(BarTest, TwoChannelsBlinkTogetherAndAnEndedEventRestoresItsButtonAtOnce) {
    bar.EnableChannelButtons(1, 16);
    // Sets the channel count to 16 as well; a channel at or above the count would not light.
    bar.ShowPage(0, 16, 16);
    const Look lit = kChannelLit;
    const Look idle = kChannelIdle;

    // Channel 2, counted from 0, is button 1613.
    bar.SetChannelEvent(1, 2);
    ASSERT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.PeriodMs(), 500u);
    EXPECT_EQ(bar.At(1613).look, lit) << "the first step runs at once";
    timer.Tick();
    EXPECT_EQ(bar.At(1613).look, idle);
    timer.Tick();
    EXPECT_EQ(bar.At(1613).look, lit);

    bar.SetChannelEvent(1, 5);
    EXPECT_EQ(timer.StartCount(), 1) << "a second channel joins the running timer";
    // Bits 2 and 5 give 0x04 + 0x20 = 0x24.
    EXPECT_EQ(bar.EventMask(), 0x0024);
    // Joining leaves both buttons at rest, although channel 2 was lit just before. From here on
    // they share one phase, and the next tick lights them together.
    EXPECT_EQ(bar.At(1613).look, idle);
    EXPECT_EQ(bar.At(1616).look, idle);
    timer.Tick();
    EXPECT_EQ(bar.At(1613).look, lit);
    EXPECT_EQ(bar.At(1616).look, lit);

    // Channel 2's event ends while lit: its button is back at once, and
    // channel 5 blinks on.
    bar.SetChannelEvent(2, 2);
    // State 2 ends an event just as state 0 does further down. Without the restore inside the
    // call, the button would stay lit, because later ticks no longer touch it.
    EXPECT_EQ(bar.At(1613).look, idle);
    EXPECT_TRUE(timer.IsRunning());
    for (int i = 0; i < 3; ++i) {
        timer.Tick();
        EXPECT_EQ(bar.At(1613).look, idle);
        // The buttons were lit before the loop, so the three ticks give idle, lit, idle.
        EXPECT_EQ(bar.At(1616).look, i % 2 == 0 ? idle : lit) << i;
    }
    EXPECT_EQ(bar.At(1616).look, idle);
    // Brings channel 5 back to lit, so that the end of the last event has to restore it.
    timer.Tick();
    EXPECT_EQ(bar.At(1616).look, lit);

    // The last event ends: the timer stops and every button is at rest.
    bar.SetChannelEvent(0, 5);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(bar.EventMask(), 0);
    // The phase returns to 0 as well, so the next event begins with a lit step.
    EXPECT_EQ(bar.BlinkPhase(), 0);
    for (int id = 1611; id <= 1626; ++id) {
        EXPECT_EQ(bar.At(id).look, idle) << id;
    }
    // An end without a start, and channels outside 0-15, change nothing.
    bar.SetChannelEvent(2, 7);
    // Each channel has one bit in the mask, and 16 and -1 have none.
    bar.SetChannelEvent(1, 16);
    bar.SetChannelEvent(1, -1);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(bar.EventMask(), 0);
}

TEST_F(BarTest, OnlyChannelsBelowTheCountBlinkAndPageChangesStopTheBlinking) {
    bar.EnableChannelButtons(1, 4);
    bar.ShowPage(0, 4, 4);
    // The event is for a place above the count of 4. The timer may run for it, but its button must
    // stay at rest.
    bar.SetChannelEvent(1, 6);
    bar.SetChannelEvent(1, 1);
    for (int i = 0; i < 2; ++i) {
        timer.Tick();
        EXPECT_EQ(bar.At(1617).look, kChannelIdle) << "channel 7 of a 4-channel server";
    }
    timer.Tick();
    // The call for channel 1 was the second one and left the phase at rest, so the three ticks
    // give lit, idle, lit.
    EXPECT_EQ(bar.At(1612).look, kChannelLit);

    bar.StopEventBlink();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(bar.At(1612).look, kChannelIdle);

    bar.SetChannelEvent(1, 1);
    // Even the same page again ends the blinking and drops the pending events; they have to be
    // reported anew.
    bar.ShowPage(0, 4, 4);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(bar.EventMask(), 0);

    bar.SetChannelEvent(1, 1);
    bar.ResetChannelButtons();
    EXPECT_FALSE(timer.IsRunning());
    // The look after the reset wins over the one that the end of blinking restores.
    EXPECT_EQ(bar.At(1612).look, kChannelAll);
}

// --- buttons to the session ---

// The bar with the main window's commands over one session of fake windows.
class BarSessionTest : public ::testing::Test {
protected:
    // Builds the chain from the bottom up: texts, session with its windows, commands, then the
    // bar. A press runs from the bar through the commands to the session, and the hooks note what
    // would happen in the main window.
    BarSessionTest() {
        db.Open();
        // The mode texts come from this table, so it must be loaded before a button shows one.
        CUiStringTable::Instance().Load(&db.db, CUiStringTable::kViewer);
        // The session gets a timer of its own; the blinking of the bar runs on another.
        auto t = std::make_unique<platform::ManualTickTimer>();
        session = std::make_unique<CServerSession>(nullptr, 1, &calls, std::move(t));
        session->CreateLiveWindows(factory, QStringLiteral("/prog/"));
        server.m_nIndex = 3;
        server.m_strName = QStringLiteral("DVR");
        server.m_strModel = QStringLiteral("8001");

        CControlBarCommands::Hooks h;
        // Looks at current on each call, so a test can take the session away by setting it to
        // null.
        h.currentSession = [this] { return current; };
        h.currentTab = [] { return 1; };
        h.setModeText = [this](const QString& text) { Note("mode " + text.toStdString()); };
        h.setPauseLook = [this](bool p) { Note(p ? "look paused" : "look play"); };
        h.pauseGatewayTiles = [this](int tab, bool p) {
            Note("gateways " + std::to_string(tab) + (p ? " paused" : " run"));
        };
        h.showPage = [this](int first, int split) {
            Note("page " + std::to_string(first) + " " + std::to_string(split));
        };
        h.deselectTile = [this] { Note("deselect"); };
        h.selectTile = [this](int p) { Note("select " + std::to_string(p)); };
        h.refreshChannelPanel = [this] { Note("panel"); };
        commands = std::make_unique<CControlBarCommands>(calls, std::move(h));
        // The commands act as the owner of the bar. They are passed as a plain pointer, so they
        // must outlive it.
        bar = std::make_unique<CControlBarModel>(commands.get(), blink);
        bar->Init();
        current = session.get();
    }
    // The string table is one shared instance, so it is emptied here to keep its texts out of
    // other tests.
    ~BarSessionTest() override { CUiStringTable::Instance().RemoveAll(); }

    void Note(std::string s) { shell.push_back(std::move(s)); }
    // Puts the session straight into a state without connecting. Local playback has no server,
    // while live, search and gateway tabs have one.
    void Playing(std::uint8_t state, bool withServer) {
        session->m_byState = state;
        session->m_pServer = withServer ? &server : nullptr;
    }
    // What window 0 was told, and what the shell did, since the last look.
    std::vector<std::string> Window() {
        // Reading also clears, so each check covers the calls since the last look. A bare call
        // serves to throw away what the preparation caused.
        auto out = factory.At(1, 0)->calls;
        factory.At(1, 0)->calls.clear();
        return out;
    }
    std::vector<std::string> Shell() {
        // Copies and clears the notes of the main window in the same way.
        auto out = shell;
        shell.clear();
        return out;
    }

    kxtest::TempDb db;
    FakeCalls calls;
    FakeWindowFactory factory;
    CInfoServer server;
    std::unique_ptr<CServerSession> session;
    CServerSession* current = nullptr;
    std::unique_ptr<CControlBarCommands> commands;
    // Declared ahead of the bar, which keeps using it.
    platform::ManualTickTimer blink;
    std::unique_ptr<CControlBarModel> bar;
    std::vector<std::string> shell;
};

TEST_F(BarSessionTest, PlaybackButtonsMakeTheirSessionCallsLightTheirModeAndShowItsText) {
    Playing(CServerSession::kRecordPlayback, false);
    // The flag 1 enables all six buttons. With 0, stop, pause and the two steps would do nothing.
    bar->SetLiveMode(0, 1);
    Window();
    struct Case {
        int button;
        std::vector<std::string> window;
        int playMode;
        std::vector<std::string> shell;
    };
    // The order matters, because one bar runs through all cases: each step expects the mode that
    // the case before it left, 1 after stop and 4 after forward play. The two directions send the
    // same codes and differ in on or off: code 20 for playing, code 21 for stepping.
    const Case cases[] = {
        {1706, {"code 14 on 0", "code 18 off 0"}, 1, {"mode 정지"}},
        {1707, {"code 14 on 0", "code 21 off 0"}, 1, {"mode 한 프레임 뒤로"}},
        {1708,
         {"code 14 on 0", "code 20 off 0", "code 14 off 0"},
         3,
         {"look play", "mode 역방향 재생 x1"}},
        {1709,
         {"code 14 on 0", "code 20 on 0", "code 14 off 0"},
         4,
         {"look play", "mode 정방향 재생 x1"}},
        {1710, {"code 14 on 0", "code 21 on 0"}, 4, {"mode 한 프레임 앞으로"}},
        {1711, {"code 14 on 0", "code 19 off 0"}, 6, {"mode 일시 정지"}},
    };
    for (const Case& c : cases) {
        bar->OnButton(c.button);
        EXPECT_EQ(Window(), c.window) << c.button;
        EXPECT_EQ(bar->PlayMode(), c.playMode) << c.button;
        EXPECT_EQ(Shell(), c.shell) << c.button;
        // Only the lit mode's button shows its pressed bitmap at rest.
        for (int id = 1706; id <= 1711; ++id) {
            EXPECT_EQ(bar->At(id).look, PlayLook(id, id == ButtonOfPlayMode(c.playMode)))
                << c.button << " " << id;
        }
    }
    // Local playback goes to the windows alone and makes no search call to the device.
    EXPECT_TRUE(calls.search.empty());
}

TEST_F(BarSessionTest, SpeedWhilePlayingForwardUnpausesAndShowsTheForwardText) {
    Playing(CServerSession::kRecordPlayback, false);
    bar->SetLiveMode(0, 1);
    // Puts the bar into mode 4. The text of a speed change depends on the mode, not on the speed
    // button.
    bar->OnButton(1709);
    Window();
    Shell();
    bar->OnButton(1703);
    // The speed buttons 1701 to 1704 stand for 1, 2, 4 and 8.
    EXPECT_EQ(bar->Speed(), 4);
    EXPECT_EQ(session->m_nSpeed, 4);
    // The new speed goes out first and code 14 off follows, so a change of speed also ends a
    // pause.
    EXPECT_EQ(Window(), (std::vector<std::string>{"code 17 off 4", "code 14 off 0"}));
    EXPECT_EQ(Shell(), (std::vector<std::string>{"look play", "mode 정방향 재생 x4"}));
    EXPECT_EQ(bar->At(1703).look, SpeedLook(1703, true));
    // The light moves: the button of the former speed must go out when the new one lights up.
    EXPECT_EQ(bar->At(1701).look, SpeedLook(1701, false));
    // The same speed again does nothing.
    bar->SetSpeed(4);
    EXPECT_TRUE(Window().empty());
    EXPECT_TRUE(Shell().empty());
    // Not playing forward: the backward text.
    bar->OnButton(1711);
    Shell();
    bar->OnButton(1704);
    // Pause put the bar into mode 6, and any mode tried here other than 4 gives the backward text.
    EXPECT_EQ(Shell(), (std::vector<std::string>{"look play", "mode 역방향 재생 x8"}));
    // No such speed.
    bar->SetSpeed(3);
    // 3 is not one of the four speeds, so the call is ignored and 8 stays.
    EXPECT_EQ(bar->Speed(), 8);
}

TEST_F(BarSessionTest, DeviceSearchPlaysThroughServocAtTheBarsSpeed) {
    Playing(CServerSession::kSearch, true);
    bar->SetLiveMode(0, 0);
    bar->SetSpeed(2);
    bar->OnButton(1708);
    bar->OnButton(1709);
    // 514 is 0x0202 and 258 is 0x0102: the low byte is the speed of 2 set above, and the high byte
    // tells backward from forward. The list begins with a pause call, so choosing the speed before
    // playing sent nothing to the device.
    EXPECT_EQ(calls.search,
              (std::vector<std::string>{"pause 0", "speed 514", "pause 0", "speed 258"}));
    // Stepping and halting act only on local playback.
    Window();
    bar->OnButton(1706);
    bar->OnButton(1710);
    // The play buttons go through the device here, so the windows are cleared first to see the
    // step and stop buttons alone.
    EXPECT_TRUE(Window().empty());
}

TEST_F(BarSessionTest, StartAndResumePlayForwardAtSpeedOne) {
    Playing(CServerSession::kFilePlayback, false);
    bar->SetLiveMode(0, 1);
    // Speed 8 and a pause give StartPlay something to undo.
    bar->SetSpeed(8);
    bar->OnButton(1711);
    Window();
    Shell();
    bar->StartPlay();
    EXPECT_EQ(bar->Speed(), 1);
    EXPECT_EQ(bar->PlayMode(), 4);
    // Two stages in order: the return to speed 1 sends the first two codes, and a forward play
    // sends the other three.
    EXPECT_EQ(Window(), (std::vector<std::string>{"code 17 off 1", "code 14 off 0", "code 14 on 0",
                                                  "code 20 on 0", "code 14 off 0"}));
    // The light of pause must be out now that forward play is the mode.
    EXPECT_EQ(bar->At(1711).look, PlayLook(1711, false));

    bar->ResumePlay(0);
    // An argument of 0 resumes nothing, even though the bar is playing.
    EXPECT_TRUE(Window().empty());
    bar->ResumePlay(1);
    // Resuming sends the codes of the current mode again. In mode 4 code 20 is on, and after
    // backward play below it is off.
    EXPECT_EQ(Window(),
              (std::vector<std::string>{"code 14 on 0", "code 20 on 0", "code 14 off 0"}));
    bar->OnButton(1708);
    Window();
    bar->ResumePlay(1);
    EXPECT_EQ(Window(),
              (std::vector<std::string>{"code 14 on 0", "code 20 off 0", "code 14 off 0"}));
    bar->OnButton(1711);
    Window();
    bar->ResumePlay(1);
    EXPECT_TRUE(Window().empty()) << "a paused mode does not resume";
}

TEST_F(BarSessionTest, PlaybackButtonsWithoutASessionDoNothing) {
    current = nullptr;
    bar->SetLiveMode(0, 1);
    for (int id = 1706; id <= 1711; ++id) {
        bar->OnButton(id);
    }
    // The mode stays 0, so no button lights for a playback that did not start.
    EXPECT_EQ(bar->PlayMode(), 0);
    EXPECT_TRUE(Shell().empty());
}

TEST_F(BarSessionTest, RelayPressedTwiceSendsOnThenOffOnlyInALiveTab) {
    Playing(CServerSession::kLive, true);
    bar->EnableChannelButtons(1, 16);
    bar->OnButton(1627);
    bar->OnButton(1627);
    bar->OnButton(1629);
    // Guards the indexing below.
    ASSERT_EQ(calls.relays.size(), 3u);
    // The high byte is the relay number counted from 1, and the low byte is 0 for a press that
    // switches on and 1 for one that switches off. Relay 1 gives 0x0100 and then 0x0101.
    EXPECT_EQ(calls.relays[0].second, 0x0100);
    EXPECT_EQ(calls.relays[1].second, 0x0101);
    EXPECT_EQ(calls.relays[2].second, 0x0300);
    EXPECT_EQ(calls.relays[0].first, &server);
    // Relay 1 was pressed twice and is back at 0; relay 3 was pressed once and stays at 1. The
    // session keeps this state, and it decides what the next press sends.
    EXPECT_EQ(session->m_bRelay, (std::array<std::uint8_t, 4>{0, 0, 1, 0}));

    // Nothing outside a live tab, on a virtual server, or without a session.
    calls.relays.clear();
    for (std::uint8_t state : {CServerSession::kIdle, CServerSession::kSearch,
                               CServerSession::kRecordPlayback, CServerSession::kGateway}) {
        // The server is set in every state, so it is the state alone that stops the relay.
        Playing(state, true);
        bar->OnButton(1628);
    }
    Playing(CServerSession::kLive, true);
    // Type 1 marks a virtual server. It is set back right after the press so that the next check
    // fails for its own reason.
    server.m_byType = 1;
    bar->OnButton(1628);
    server.m_byType = 0;
    current = nullptr;
    bar->OnButton(1628);
    current = session.get();
    // Relay numbers run from 1 to 4, so 0 and 5 lie just outside.
    commands->Relay(0);
    commands->Relay(5);
    EXPECT_TRUE(calls.relays.empty());

    // A disabled relay button sends nothing either.
    bar->EnableRelayButtons(false);
    // The session is live and the server plain again, so the disabled button is the one thing in
    // the way. The model checks this itself and does not count on a widget to block the click.
    bar->OnButton(1627);
    EXPECT_TRUE(calls.relays.empty());
}

TEST_F(BarSessionTest, ChannelButtonSelectsThroughThePageOfItsSplit) {
    Playing(CServerSession::kLive, true);
    struct Case {
        std::uint8_t split;
        int position;
        std::vector<std::string> shell;
    };
    // A split of n shows n * n places, and a page starts at a multiple of that: place 10 in 3 x 3
    // gives 10 / 9 * 9 = 9, place 6 in 2 x 2 gives 4. In 4 x 4 all 16 places fit, so the old tile
    // is deselected and no page is changed. A single view just shows its page.
    const Case cases[] = {
        {4, 9, {"deselect", "select 9"}},
        {2, 6, {"page 4 2", "select 6"}},
        {3, 10, {"page 9 3", "select 10"}},
        {3, 8, {"page 0 3", "select 8"}},
        {1, 5, {"page 5 1"}},
    };
    for (const Case& c : cases) {
        session->m_bySplit = c.split;
        bar->OnButton(1611 + c.position);
        EXPECT_EQ(Shell(), c.shell) << int(c.split) << " " << c.position;
    }
    // Places run from 0 to 15; the two calls try the nearest values outside.
    commands->SelectChannel(16);
    commands->SelectChannel(-1);
    EXPECT_TRUE(Shell().empty());
}

// The model behind the bar interface, as the dialog puts it; resumes and
// time-bar clears are written down.
class ModelBar final : public IControlBar {
public:
    // Keeps a reference, so the model must outlive this wrapper. In m(m) the first name is the
    // member and the second the parameter.
    explicit ModelBar(CControlBarModel& m) : m(m) {}
    void SetBarWidth(int w) override { m.SetBarWidth(w); }
    void SetLiveMode(std::uint8_t live, std::uint8_t enable) override {
        m.SetLiveMode(live, enable);
    }
    void EnableChannelButtons(std::uint8_t e, int count) override {
        m.EnableChannelButtons(e, count);
    }
    void SetChannelMask(int f, int p, std::uint16_t mask) override { m.SetChannelMask(f, p, mask); }
    void ShowPage(int f, int p, int count) override { m.ShowPage(f, p, count); }
    void SetChannelEvent(std::uint8_t state, int ch) override { m.SetChannelEvent(state, ch); }
    void StopEventBlink() override { m.StopEventBlink(); }
    void ResetChannelButtons() override { m.ResetChannelButtons(); }
    void EnableRelayButtons(bool e) override { m.EnableRelayButtons(e); }
    void SetSpeed(int speed) override { m.SetSpeed(speed); }
    void SetPlayMode(int mode) override { m.SetPlayMode(mode); }
    void ResumePlay(std::uint8_t resume) override {
        // Written down before it is passed on, so a resume that the model ignores is seen too.
        resumes.push_back(resume);
        m.ResumePlay(resume);
    }
    void StartPlay() override { m.StartPlay(); }
    void ResetSpeed() override { m.ResetSpeed(); }
    void EnablePlayButtons(std::uint8_t e) override { m.EnablePlayButtons(e); }
    int Speed() const override { return m.Speed(); }
    int PlayMode() const override { return m.PlayMode(); }
    // Counted and not forwarded, as are the two calls below that do nothing: the tests with this
    // bar do not look at a time mark.
    void InitRecordTime() override { ++clears; }
    void SetRecordTime(const std::uint8_t*) override {}
    void SetRecordPosition(int) override {}

    CControlBarModel& m;
    std::vector<int> resumes;
    int clears = 0;
};

TEST_F(BarSessionTest, SessionPauseTogglesByKindOfTab) {
    ModelBar resume(*bar);
    // The commands reach the bar through this pointer; here it leads to the wrapper, which records
    // each resume.
    commands->SetBar(&resume);
    struct Case {
        std::uint8_t state;
        bool server;
        std::vector<std::string> window;
        std::vector<std::string> shell;
        std::vector<std::string> search;
        std::vector<int> resumes;
    };
    // What pauses depends on the tab. File playback and search tell the bar not to resume, and
    // search also pauses the device. A live tab pauses its windows without a mode text, and a
    // gateway tab pauses its tiles and leaves the session's windows alone.
    const Case cases[] = {
        {CServerSession::kFilePlayback,
         false,
         {"code 14 on 0"},
         {"mode 재생", "look paused", "panel"},
         {},
         {0}},
        {CServerSession::kSearch,
         true,
         {"code 14 on 0"},
         {"mode 재생", "look paused", "panel"},
         {"pause 1"},
         {0}},
        {CServerSession::kLive, true, {"code 14 on 0"}, {"look paused", "panel"}, {}, {}},
        {CServerSession::kGateway, true, {}, {"gateways 1 paused", "look paused", "panel"}, {}, {}},
    };
    for (const Case& c : cases) {
        Playing(c.state, c.server);
        // The command toggles, so each case has to start from running.
        session->m_bPause = 0;
        Window();
        calls.search.clear();
        resume.resumes.clear();
        commands->SessionPause();
        EXPECT_EQ(session->m_bPause, 1) << int(c.state);
        EXPECT_EQ(Window(), c.window) << int(c.state);
        EXPECT_EQ(Shell(), c.shell) << int(c.state);
        EXPECT_EQ(calls.search, c.search) << int(c.state);
        EXPECT_EQ(resume.resumes, c.resumes) << int(c.state);
    }
    // Pressed again, a device search resumes: play on, then the device.
    Playing(CServerSession::kSearch, true);
    // Set by hand, so the next press is the second half of the toggle.
    session->m_bPause = 1;
    calls.search.clear();
    resume.resumes.clear();
    commands->SessionPause();
    EXPECT_EQ(session->m_bPause, 0);
    EXPECT_EQ(resume.resumes, std::vector<int>{1});
    // No play button was pressed in this test, so the mode is 0 and the resume adds no play call.
    // The single entry is the command's own.
    EXPECT_EQ(calls.search, std::vector<std::string>{"pause 0"});
    EXPECT_EQ(Shell(), (std::vector<std::string>{"mode 재생", "look play", "panel"}));
    // An idle tab has nothing to pause.
    Playing(CServerSession::kIdle, false);
    commands->SessionPause();
    EXPECT_TRUE(Shell().empty());
}

// Like EnabledIn of the other fixture: returns offsets from the first id.
std::vector<int> On(const CControlBarModel& bar, int first, int count) {
    std::vector<int> on;
    for (int id = first; id < first + count; ++id) {
        if (bar.At(id).enabled) {
            on.push_back(id - first);
        }
    }
    return on;
}

TEST_F(BarSessionTest, TheBarFollowsTheKindOfTheCurrentTab) {
    ModelBar face(*bar);
    commands->SetBar(&face);
    const std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

    // An established 8-channel DVR in 2 x 2, page 4.
    Playing(CServerSession::kLive, true);
    // The channel buttons depend on these fields of the session: established, the count, the split
    // and the first place of the page.
    session->m_bEstablished = 1;
    session->m_nCount = 8;
    session->m_bySplit = 2;
    session->m_nPage = 4;
    commands->ShowCurrentTab();
    EXPECT_TRUE(bar->IsLive());
    EXPECT_EQ(On(*bar, 1611, 16), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // A 2 x 2 split has 4 places, so the page from 4 covers captions 4 to 7.
    EXPECT_EQ(On(*bar, 1681, 16), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(On(*bar, 1627, 4).size(), 4u);

    // The same tab after its connection was lost.
    session->m_bDisconnected = 1;
    commands->ShowCurrentTab();
    // The lost connection overrides the established flag, which is still set.
    EXPECT_TRUE(On(*bar, 1611, 16).empty());
    EXPECT_TRUE(On(*bar, 1627, 4).empty());
    session->m_bDisconnected = 0;

    // A virtual server: its places by the mask, and no relays.
    server.m_byType = 1;
    // 0x0131 sets bits 0, 4, 5 and 8. Place 8 must be enabled although the count is still 8: for a
    // virtual server the mask decides.
    session->m_wChannelMask = 0x0131;
    session->m_bySplit = 4;
    session->m_nPage = 0;
    commands->ShowCurrentTab();
    EXPECT_EQ(On(*bar, 1611, 16), (std::vector<int>{0, 4, 5, 8}));
    // A 4 x 4 split puts all 16 places on one page, so the captions match the channels.
    EXPECT_EQ(On(*bar, 1681, 16), (std::vector<int>{0, 4, 5, 8}));
    EXPECT_TRUE(On(*bar, 1627, 4).empty());
    server.m_byType = 0;

    // A gateway tab: all places, no relays.
    Playing(CServerSession::kGateway, true);
    // The count of 8 and the mask are still in the session; a gateway tab must ignore both.
    commands->ShowCurrentTab();
    EXPECT_EQ(On(*bar, 1611, 16), all);
    EXPECT_TRUE(On(*bar, 1627, 4).empty());

    // Playback: the playback face, step and halt only for local playback.
    Playing(CServerSession::kSearch, true);
    commands->ShowCurrentTab();
    EXPECT_FALSE(bar->IsLive());
    // Just backward and forward play, as the device search cannot step or halt.
    EXPECT_EQ(On(*bar, 1706, 6), (std::vector<int>{2, 3}));
    Playing(CServerSession::kFilePlayback, false);
    commands->ShowCurrentTab();
    EXPECT_EQ(On(*bar, 1706, 6).size(), 6u);

    // Idle: the bare live face, the time bar cleared.
    Playing(CServerSession::kIdle, false);
    commands->ShowCurrentTab();
    EXPECT_TRUE(bar->IsLive());
    EXPECT_TRUE(On(*bar, 1611, 16).empty());
    EXPECT_TRUE(On(*bar, 1681, 16).empty());
    // One clear in the whole test, so none of the tabs shown before the idle one wiped the time
    // bar.
    EXPECT_EQ(face.clears, 1);
}

}  // namespace
