// The selection of the video area on real tiles, logo panes and gateway
// windows with fake Servoc calls, a fake shell and a fake control bar: one
// selection at a time with the borders in step, a file tile's position on
// the bar, the double size of the selected tile only, the deselect notice,
// the menus as shown, and the close command by state.
#include "gatewnd/CKVXGateWnd.h"
#include "livewnd/pipeline/LiveNotices.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "session/session_fakes.h"
#include "support/manual_tick_timer.h"
#include "uictrl/CImageView.h"
#include "uictrl/CMenuXP.h"
#include "viewer/channels/CPaneSelection.h"
#include "viewer/channels/IControlBar.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CSessionLiveWindowFactory.h"
#include "viewer/session/CViewerConnections.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace {

using sessiontest::FakeCalls;
using sessiontest::FakeShell;
using Kind = CViewerConnections::Selection;

// Writes the calls that the tests compare as text into one list, in order of arrival; the other
// setters do nothing, and Speed and PlayMode return fixed values.
class FakeBar final : public IControlBar {
public:
    void SetBarWidth(int) override {}
    void SetLiveMode(std::uint8_t live, std::uint8_t enable) override {
        Note(QStringLiteral("live mode %1 %2").arg(live).arg(enable));
    }
    void EnableChannelButtons(std::uint8_t enable, int count) override {
        Note(QStringLiteral("channels %1 %2").arg(enable).arg(count));
    }
    void SetChannelMask(int, int, std::uint16_t) override {}
    void ShowPage(int first, int perPage, int count) override {
        Note(QStringLiteral("page %1 %2 %3").arg(first).arg(perPage).arg(count));
    }
    void SetChannelEvent(std::uint8_t, int) override {}
    void StopEventBlink() override {}
    void ResetChannelButtons() override {}
    void EnableRelayButtons(bool) override {}
    void SetSpeed(int) override {}
    void SetPlayMode(int) override {}
    void ResumePlay(std::uint8_t) override {}
    void StartPlay() override {}
    void ResetSpeed() override {}
    void EnablePlayButtons(std::uint8_t) override {}
    int Speed() const override { return 1; }
    int PlayMode() const override { return 0; }
    void InitRecordTime() override { Note(QStringLiteral("init time")); }
    // Notes the first byte of the map alone: 0xA5 in m_byRecordTime[0] appears as "record time
    // 165".
    void SetRecordTime(const std::uint8_t* map) override {
        Note(QStringLiteral("record time %1").arg(map[0]));
    }
    void SetRecordPosition(int second) override { Note(QStringLiteral("position %1").arg(second)); }

    QStringList calls;

private:
    void Note(const QString& s) { calls.append(s); }
};

// Wires a real CPaneSelection and CViewerConnections to fakes and counters. The tests send notices
// by hand through HandleNotice, then compare the selection, the borders and the recorded hook
// calls. Members are initialised in declaration order, so main and dir have to stay before
// factory, whose constructor takes both.
class PaneSelectionTest : public ::testing::Test {
protected:
    PaneSelectionTest() : factory(&main, dir.filePath(QStringLiteral("Kestrin.ini"))) {
        main.resize(800, 600);
        server.m_nIndex = 1;
        server.m_strName = QStringLiteral("Yard");
        server.m_strModel = QStringLiteral("8001");
        server.m_nMaxChannel = 16;
        CViewerConnections::Parts parts;
        parts.shell = &shell;
        parts.calls = &calls;
        parts.windows = &factory;
        parts.keepAliveMs = 0;
        parts.makeTimer = [] { return std::make_unique<platform::ManualTickTimer>(); };
        conn = std::make_unique<CViewerConnections>(std::move(parts));
        // Panes and gateway windows get main as their parent, which deletes them; the arrays keep
        // plain pointers. The array index is the pane number that SelectedPane reports.
        for (int p = 0; p < 18; ++p) {
            panes[static_cast<std::size_t>(p)] = new CImageView(&main);
        }
        for (int p = 0; p < 2; ++p) {
            auto* g = new CKVXGateWnd(dir.path() + QLatin1Char('/'), &main);
            g->Create(0, 0, 90, 60, 2520 + p);
            gates[static_cast<std::size_t>(p)] = g;
        }
        CPaneSelection::Hooks h;
        h.paneView = [this](int p) { return panes[static_cast<std::size_t>(p)]; };
        // Tab 0 alone has gateway windows, at places 0 and 1. For other tabs and places the hook
        // answers nullptr, so the selection must cope with a place that has no window.
        h.gateWindow = [this](int tab, int place) -> CKVXGateWnd* {
            return tab == 0 && place < 2 ? gates[static_cast<std::size_t>(place)] : nullptr;
        };
        h.hideTooltip = [this] { ++tooltipHides; };
        h.refreshPanel = [this] { ++refreshes; };
        h.controlBar = [this] { return &bar; };
        h.zoomPlace = [this](int place, int mode) {
            zooms.append(QStringLiteral("%1 %2").arg(place).arg(mode));
        };
        // Images and on/off calls share one list, so a test also fixes their order: "1202
        // 522/521/523" has to come before "1202 on".
        h.setButtonBitmaps = [this](int id, unsigned n, unsigned s, unsigned d) {
            buttons.append(QStringLiteral("%1 %2/%3/%4").arg(id).arg(n).arg(s).arg(d));
        };
        h.enableButton = [this](int id, bool on) {
            buttons.append(QStringLiteral("%1 %2").arg(id).arg(on ? "on" : "off"));
        };
        h.playStatus = [this](const QString& a, const QString& b) { status = {a, b}; };
        h.command = [this](int id) { commands.append(id); };
        sel = std::make_unique<CPaneSelection>(&main, *conn, shell, std::move(h));
    }
    // sel was built on conn and shell, so it goes first, then conn, while the factory and the
    // fakes handed to them still exist.
    ~PaneSelectionTest() override {
        sel.reset();
        conn.reset();
    }

    CServerSession& S(int tab) { return *conn->Session(tab); }
    CKVXLiveWnd* Tile(int place) { return S(0).Window(place)->LiveWnd(); }
    platform::WPARAM Id(QObject* o) { return reinterpret_cast<platform::WPARAM>(o); }
    platform::WPARAM TileId(int place) { return S(0).Window(place)->NoticeId(); }
    // Puts tab 0 into the live state directly, without going through Connect.
    void Live() {
        S(0).m_pServer = &server;
        S(0).m_byState = CServerSession::kLive;
    }

    QWidget main;
    QTemporaryDir dir;
    CInfoServer server;
    FakeShell shell;
    FakeCalls calls;
    CSessionLiveWindowFactory factory;
    std::unique_ptr<CViewerConnections> conn;
    std::array<CImageView*, 18> panes{};
    std::array<CKVXGateWnd*, 2> gates{};
    FakeBar bar;
    int tooltipHides = 0;
    int refreshes = 0;
    QStringList zooms;
    QStringList buttons;
    QStringList status;
    QList<int> commands;
    std::unique_ptr<CPaneSelection> sel;
};

}  // namespace

TEST_F(PaneSelectionTest, OneThingIsSelectedAtATimeWithItsBorder) {
    Live();
    // The last argument is 0 for a plain click; the menu test passes 1 for a right click.
    EXPECT_TRUE(sel->HandleNotice(WM_LIVE_CLICK, TileId(3), 0));
    EXPECT_EQ(conn->SelectedKind(), Kind::kLive);
    EXPECT_EQ(conn->SelectedPlace(), 3);
    EXPECT_EQ(Tile(3)->m_nFrameState.load(), CKVXLiveWnd::kFrameSelected);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(buttons.isEmpty());  // a live tile leaves the action buttons alone

    // Clicking the selected tile again changes and refreshes nothing.
    sel->HandleNotice(WM_LIVE_CLICK, TileId(3), 0);
    EXPECT_EQ(refreshes, 1);

    EXPECT_TRUE(sel->HandleNotice(WM_IMAGEVIEW_CLICK, Id(panes[7]), 0));
    EXPECT_EQ(conn->SelectedPane(), 7);
    EXPECT_EQ(Tile(3)->m_nFrameState.load(), CKVXLiveWnd::kFramePlain);
    EXPECT_EQ(refreshes, 2);

    // The notice came without a real mouse click, so the pane is marked by hand; otherwise the
    // later check that the gateway click clears it could pass with nothing to clear.
    panes[7]->SelectImage();
    EXPECT_TRUE(sel->HandleNotice(WM_GATE_CLICK, Id(gates[1]), 0));
    EXPECT_EQ(conn->SelectedKind(), Kind::kGate);
    EXPECT_EQ(conn->SelectedPlace(), 1);
    EXPECT_FALSE(panes[7]->IsSelected());
    EXPECT_EQ(gates[1]->FrameState(), CKVXGateWnd::kFrameSelected);

    sel->HandleNotice(WM_LIVE_CLICK, TileId(4), 0);
    EXPECT_EQ(gates[1]->FrameState(), CKVXGateWnd::kFramePlain);
    EXPECT_EQ(conn->SelectedPlace(), 4);
    // Five clicks so far: tile 3 twice, pane 7, gateway window 1 and tile 4.
    EXPECT_EQ(tooltipHides, 5);  // every click hides it, the repeated one too

    // The deselect notice drops the tile without a refresh.
    const int before = refreshes;
    EXPECT_TRUE(sel->HandleNotice(WM_DESELECT_CHANNEL, 0, 0));
    EXPECT_EQ(conn->SelectedKind(), Kind::kNone);
    EXPECT_EQ(Tile(4)->m_nFrameState.load(), CKVXLiveWnd::kFramePlain);
    EXPECT_EQ(refreshes, before);

    // Windows that are not this tab's, and other messages, are not taken.
    EXPECT_FALSE(sel->HandleNotice(WM_LIVE_CLICK + 50, TileId(4), 0));
    sel->HandleNotice(WM_LIVE_CLICK, S(2).Window(0)->NoticeId(), 0);
    EXPECT_EQ(conn->SelectedKind(), Kind::kNone);
}

TEST_F(PaneSelectionTest, AFilePlayingTileShowsItsPlaceInTheFileAndItsActionButtons) {
    S(0).m_byState = 6;
    S(0).m_bySplit = 2;
    CKVXLiveWnd* tile = Tile(5);
    tile->m_bLive = 0;
    tile->m_bFilePlay = 1;
    tile->m_nChannel = 6;
    tile->m_byRecordTime[0] = 0xA5;
    tile->SetInvert(true);
    // Built from local time and shown as local time, so the expected texts do not depend on the
    // machine's time zone.
    const QDateTime t(QDate(2026, 3, 14), QTime(14, 37, 25));
    tile->m_tLastFrame = static_cast<std::uint32_t>(t.toSecsSinceEpoch());
    sel->HandleNotice(WM_LIVE_CLICK, TileId(5), 0);
    // The position counts seconds from the start of the half hour: 14:37:25 lies in the one that
    // begins at 14:30:00, so 7 * 60 + 25 = 445. The first status text gives that start, the second
    // the channel and the exact time.
    EXPECT_EQ(bar.calls, (QStringList{"record time 165", "position 445"}));
    EXPECT_EQ(status, (QStringList{"2026-03-14 14:30:00", "6 CH, 14:37:25"}));
    EXPECT_EQ(buttons, (QStringList{"1202 522/521/523", "1202 on", "1203 on", "1204 on",
                                    "1205 518/518/520", "1205 on", "1201 on"}));
    // Leaving a file tile clears the bar's time map.
    bar.calls.clear();
    sel->HandleNotice(WM_IMAGEVIEW_CLICK, Id(panes[0]), 0);
    EXPECT_EQ(bar.calls, QStringList{"init time"});
}

TEST_F(PaneSelectionTest, OnlyTheSelectedTileDoublesAndNeverInOneByOne) {
    Live();
    S(0).m_bySplit = 3;
    // Two of the four zoom notices get through. This one is dropped because tile 2 is not selected
    // yet, the last one because split 1 rules it out although the tile still is. The mode is
    // passed on as sent, so "2 2" is place 2 with mode 2.
    sel->HandleNotice(WM_LIVE_ZOOM, TileId(2), 2);  // not selected
    sel->HandleNotice(WM_LIVE_CLICK, TileId(2), 0);
    sel->HandleNotice(WM_LIVE_ZOOM, TileId(2), 2);
    sel->HandleNotice(WM_LIVE_ZOOM, TileId(2), 1);
    S(0).m_bySplit = 1;
    sel->HandleNotice(WM_LIVE_ZOOM, TileId(2), 2);
    EXPECT_EQ(zooms, (QStringList{"2 2", "2 1"}));
}

TEST_F(PaneSelectionTest, ARightClickShowsTheMenuAsBuiltAndRunsTheChosenCommand) {
    Live();
    server.m_byQuad = 1;
    sel->HandleNotice(WM_LIVE_CLICK, TileId(1), 0);
    Tile(1)->m_bRecordOn = 1;
    // Taken after the first click, which refreshed the panel, so the comparison at the end covers
    // the right click alone.
    const int refreshed = refreshes;
    CMenuXP* shown = nullptr;
    QStringList marks;
    // The menu greys 9 and 16 for a quad DVR; the operator picks "Server 2".
    std::function<void(int)> pick = [&](int triesLeft) {
        // triesLeft is copied because the parameter is gone when the timer fires; the variables
        // taken by reference belong to the test, which is still waiting in HandleNotice.
        QTimer::singleShot(10, [&, triesLeft] {
            auto* menu = qobject_cast<CMenuXP*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                if (triesLeft > 0) {
                    pick(triesLeft - 1);
                }
                return;
            }
            shown = menu;
            CMenuXP* layout = nullptr;
            // Entries without an action are skipped. Marks come from the top level alone, so one
            // inside the layout sub-menu would not be collected; that sub-menu is recognised by
            // its item 1097.
            for (const CMenuXP::Entry& e : menu->Entries()) {
                if (e.action != nullptr && e.action->isChecked()) {
                    marks.append(e.item->m_strText);
                }
                if (auto* sub = e.action ? qobject_cast<CMenuXP*>(e.action->menu()) : nullptr;
                    sub != nullptr && sub->ActionOf(1097) != nullptr) {
                    layout = sub;
                }
            }
            // The guard keeps a missing sub-menu from crashing the test; the check after it
            // reports that case.
            if (layout != nullptr) {
                EXPECT_TRUE(layout->ActionOf(1096)->isEnabled());
                EXPECT_FALSE(layout->ActionOf(1097)->isEnabled());
                EXPECT_FALSE(layout->ActionOf(1098)->isEnabled());
            }
            EXPECT_NE(layout, nullptr);
            // Making 1362 the active item and sending Return acts like a choice from the keyboard:
            // the menu closes and HandleNotice can return.
            menu->setActiveAction(menu->ActionOf(1362));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &enter);
        });
    };
    pick(300);
    sel->HandleNotice(WM_LIVE_CLICK, TileId(1), 1);  // the selected tile again
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(marks, QStringList{"1 (Live - Yard)"});
    EXPECT_EQ(commands, QList<int>{1362});
    EXPECT_EQ(conn->SelectedPlace(), 1);
    EXPECT_EQ(refreshes, refreshed);  // nothing deselected or refreshed
    // This model is built after the menu has closed and reads the tile again, so the m_bRecordOn
    // set above appears as the mark on 1030.
    const auto model = sel->MenuModel(false);
    EXPECT_TRUE(CPaneMenuModel::Find(model, 1030)->checked);
}

TEST_F(PaneSelectionTest, CloseEndsAFilePlaybackHereAndDisconnectsALiveTab) {
    // The state is set directly with no server behind it, so the close has to reset the tab
    // locally and chCloses stays empty.
    S(0).m_byState = 6;
    S(0).m_bySplit = 3;
    sel->HandleNotice(WM_LIVE_CLICK, TileId(0), 0);
    shell.calls.clear();
    sel->RunCloseCommand();
    EXPECT_EQ(S(0).m_byState, CServerSession::kIdle);
    EXPECT_EQ(conn->SelectedKind(), Kind::kNone);
    // Split 3 is the layout of nine, hence "logos 9".
    EXPECT_EQ(shell.calls, (QStringList{"logos 9", "channel panel", "tab 0 Server 1"}));
    // bar.calls was not cleared before the close, so the exact list also shows that selecting this
    // tile, which plays no file, sent nothing to the bar.
    EXPECT_EQ(bar.calls, (QStringList{"channels 0 16", "page 0 0 16", "live mode 1 0"}));
    EXPECT_TRUE(buttons.contains("1078 264/265/0"));
    EXPECT_TRUE(calls.chCloses.empty());

    // An idle tab: nothing.
    shell.calls.clear();
    sel->RunCloseCommand();
    EXPECT_TRUE(shell.calls.isEmpty());

    // A live tab is disconnected through its server.
    ASSERT_TRUE(conn->Connect(&server));
    // Set by hand after Connect; the close then has to reach the fake exactly once, with this
    // server.
    S(0).m_bEstablished = 1;
    sel->RunCloseCommand();
    EXPECT_EQ(calls.chCloses, std::vector<CInfoServer*>{&server});
}
