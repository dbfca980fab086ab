// A gateway tab needs its monitor controls: without them (not installed, or
// not made) connecting a gateway is refused with the notice of a connection
// that cannot start, and nothing else changes.
#include "common/db/CUiStringTable.h"
#include "outside/Servoc/CInfoServer.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/session/IGatewayControls.h"
#include "viewer/session/IViewerShell.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Records notices, tab texts and layout runs in place of the main window; the remaining overrides
// are empty so that the class can be instantiated.
class Shell final : public IViewerShell {
public:
    struct Notice {
        QString title, line1, line2, line3;
        int ms;
    };
    std::vector<Notice> notices;
    std::vector<std::pair<int, QString>> tabTexts;
    int layouts = 0;

    void SetTabText(int tab, const QString& text) override { tabTexts.emplace_back(tab, text); }
    void SelectTab(int) override {}
    void ShowNotice(const QString& title, const QString& l1, const QString& l2, const QString& l3,
                    int ms) override {
        notices.push_back({title, l1, l2, l3, ms});
    }
    void ApplyLayout() override { ++layouts; }
    void SetSplit(int, int) override {}
    void EnableSplitButtons(bool, bool) override {}
    void EnableRecordButton(bool) override {}
    void EnableLayoutButtons() override {}
    void ShowLiveTabControls(int) override {}
    void ShowChannelPanel() override {}
    void ResetChannelPanel() override {}
    void SetRecordButtonIdle() override {}
    void ClearSelectedLiveWindow() override {}
    void ClearControlBar() override {}
    void ResetControlBarIndicators() override {}
    void SetEventIndicator(int, int) override {}
    void CloseCameraMenu() override {}
    void RunCloseCommand() override {}
    void TalkOff() override {}
    void ShowLogoPanes(int) override {}
    void ShowPageLogos() override {}
    void RepaintTree() override {}
    void UpdateServerImage(CInfoServer*) override {}
    void StartHoldTimer() override {}
};

// Gateway controls whose availability the test sets; a monitor connect is counted and nothing is
// opened.
class Controls final : public IGatewayControls {
public:
    // The answer does not depend on the tab asked about, so one flag makes them all refuse.
    bool available = true;
    int connects = 0;
    void ConnectMonitor(int, int, const QString&, std::uint16_t, const QString&,
                        const QString&) override {
        ++connects;
    }
    void ConnectGateWindow(int, int) override {}
    void DeselectGateWindow() override {}
    void CloseGateWindow(int, int) override {}
    bool Available(int) const override { return available; }
};

// Builds the connections over the fakes with one complete gateway server, so the refused and the
// accepted case differ just in the controls passed in.
struct Rig {
    explicit Rig(IGatewayControls* gateways) {
        CViewerConnections::Parts parts;
        parts.shell = &shell;
        parts.gateways = gateways;
        parts.keepAliveMs = 0;
        connections = std::make_unique<CViewerConnections>(std::move(parts));
        server.m_strName = QStringLiteral("Gate");
        server.m_strIP = QStringLiteral("127.0.0.1");
        server.m_nPort = 9100;
        server.m_strModel = QStringLiteral("9001");
    }
    // Declared before connections, which is given its address, so it is destroyed after it.
    Shell shell;
    std::unique_ptr<CViewerConnections> connections;
    CInfoServer server;
};

TEST(GatewayRefusal, NoControlsMeansTheTabIsRefusedWithText177) {
    Controls unavailable;
    unavailable.available = false;
    // Two ways of having no controls, a null pointer and controls that answer false, must end
    // alike. The casts give the list a single element type, which nullptr and &unavailable do not
    // share.
    for (IGatewayControls* gateways :
         {static_cast<IGatewayControls*>(nullptr), static_cast<IGatewayControls*>(&unavailable)}) {
        // A new rig per case keeps the notice count at one and starts the second case with a free
        // tab.
        Rig rig(gateways);
        EXPECT_FALSE(rig.connections->Connect(&rig.server));
        ASSERT_EQ(rig.shell.notices.size(), 1u);
        EXPECT_EQ(rig.shell.notices[0].line2, UiText(177));
        EXPECT_EQ(rig.shell.notices[0].ms, 3000);
        EXPECT_TRUE(rig.shell.tabTexts.empty());
        // A half-taken tab would show up here: the session stays idle without a server, the server
        // keeps session -1, and tab 0 is still the first free one.
        EXPECT_EQ(rig.connections->Session(0)->m_byState, CServerSession::kIdle);
        EXPECT_EQ(rig.connections->Session(0)->m_pServer, nullptr);
        EXPECT_EQ(rig.server.m_nSession, -1);
        EXPECT_EQ(rig.connections->FindFreeTab(), 0);
        // The server is still the selected one.
        EXPECT_EQ(rig.connections->m_pSelectServer, &rig.server);
    }
    // Counted over both rounds, since this object outlives the rigs; the refusal has to come
    // before a channel is connected.
    EXPECT_EQ(unavailable.connects, 0);

    // With its controls the same server takes the tab.
    Controls controls;
    Rig rig(&controls);
    EXPECT_TRUE(rig.connections->Connect(&rig.server));
    EXPECT_TRUE(rig.shell.notices.empty());
    EXPECT_EQ(rig.connections->Session(0)->m_byState, CServerSession::kGateway);
    // One monitor connect per channel of the tab.
    EXPECT_EQ(controls.connects, 16);
    // Closes while rig.server still exists; the server is the last member and so is destroyed
    // before the connections.
    rig.connections->Close();
}

}  // namespace
