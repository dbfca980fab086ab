// The tab buttons against the device simulator: a live tab left with the
// PTZ panel or the camera menu open (each shown whole in the panel area),
// a tab that plays picked files, an idle tab, and a sequence's step; each tab comes up with its own
// controls (the channel panel or the action buttons, split and record buttons, the pause and record
// looks, the status labels). And the record button of a live tab, offered only once a click
// records.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/CUiStringTable.h"
#include "common/dialogs/CNoticeDlg.h"
#include "db/db_test_util.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "main/DevsimProcess.h"
#include "main/viewer_steps.h"
#include "search/print_fixture.h"
#include "support/manual_tick_timer.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CxSkinButton.h"
#include "uictrl/UtrixSupport.h"
#include "viewer/channels/CSequencing.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/search/CPlaybackControl.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"

namespace {

using kxtest::WaitFor;

class KestrinTabsDevsimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CTrayLock::SetTrayAllowed(false);
        CNoticeDlg::SetObserver([this](CNoticeDlg& n) {
            n.SetStepTimer(&noticeTimer);
            QTimer::singleShot(0, [this] { noticeTimer.Tick(100); });
        });
        ASSERT_TRUE(devsim.Start({QStringLiteral("--channels"), QStringLiteral("16"),
                                  QStringLiteral("--model"), QStringLiteral("8001"),
                                  QStringLiteral("--rate"), QStringLiteral("5")}))
            << "devsim found no free port range";
        dbPath = CDaoDatabase::DefaultPath(dir.path() + QLatin1Char('/'));
    }
    void TearDown() override {
        dlg.reset();
        CNoticeDlg::SetObserver({});
        devsim.Stop();
    }

    // Two DVRs of the simulator, known from an earlier login.
    void AddServers() {
        kxtest::AddKnownDvrs(dbPath, devsim.Port(),
                             {QStringLiteral("DVR-A"), QStringLiteral("DVR-B")});
    }

    void StartAndLogIn() { ASSERT_TRUE(kxtest::ShowViewerLoggedIn(&dlg, dir.path())); }

    // Connects a server into the first free tab and waits for its first
    // tile's picture.
    void Connect(const char* name, int tab) {
        ASSERT_TRUE(kxtest::DoubleClickServer(*dlg, QString::fromLatin1(name))) << name;
        ASSERT_TRUE(WaitFor(
            [this, tab] {
                CKVXLiveWnd* tile = Tile(tab, 0);
                return Session(tab)->m_bEstablished == 1 && tile->m_bHasVideo.load() != 0;
            },
            60000))
            << name << " state " << int(Session(tab)->m_byState.load());
    }

    // A click on a tile of the current tab selects it; the channel panel
    // then offers its camera buttons. The panel looks at the tile when it is
    // selected, so the tile's own video is waited for first (under load the
    // other tiles' first pictures come well after the first tile's).
    void SelectTile(int tab, int place) {
        ASSERT_TRUE(WaitFor(
            [this, tab, place] { return Tile(tab, place)->m_bHasVideo.load() != 0; }, 60000))
            << "tile " << tab << "/" << place;
        QTest::mouseClick(Tile(tab, place), Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_TRUE(
            WaitFor([this, place] { return dlg->Layout().SelectedPlace() == place; }, 30000));
        ASSERT_TRUE(WaitFor([this] { return PanelButton(1163)->isEnabled(); }, 30000));
    }

    CServerSession* Session(int tab) { return dlg->Connections()->Session(tab); }
    CKVXLiveWnd* Tile(int tab, int place) {
        return dlg->findChild<CKVXLiveWnd*>(QStringLiteral("live_%1_%2").arg(tab).arg(place));
    }
    template <class T = QWidget>
    T* Ctl(int id) {
        // The main window's own controls (panels have ids of their own).
        T* w = dlg->findChild<T*>(QStringLiteral("ctl_%1").arg(id), Qt::FindDirectChildrenOnly);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    QWidget* Named(const char* name) { return dlg->findChild<QWidget*>(QString::fromLatin1(name)); }
    QWidget* PanelButton(int id) {
        return Named("dlg_394")->findChild<QWidget*>(QStringLiteral("ctl_%1").arg(id));
    }
    void ClickTab(int tab) { QTest::mouseClick(Ctl(1361 + tab), Qt::LeftButton); }
    // The bitmap a skinned button shows at rest.
    bool Shows(int id, unsigned bitmap) {
        return Ctl<CSkinButton>(id)->NormalImage() == utrix::LoadBitmapResource(bitmap);
    }
    QString Status(int label) { return dlg->Layout().Status().Text(label); }

    // A camera panel is shown in the panel area, on top, whole.
    void ExpectDevicePanel(const char* name) {
        SCOPED_TRACE(name);
        QWidget* panel = Named(name);
        ASSERT_TRUE(panel->isVisible());
        EXPECT_FALSE(Named("panel_channel")->isVisible());
        QWidget* place = panel->parentWidget();
        EXPECT_EQ(panel->pos(), QPoint(0, 0));
        QWidget* top = dlg->childAt(place->geometry().center());
        EXPECT_TRUE(top == panel || panel->isAncestorOf(top))
            << (top != nullptr ? top->objectName().toStdString() : std::string("nothing"));
    }

    // The panel area shows the channel panel, and only it.
    void ExpectChannelPanel(const char* after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(Named("panel_channel")->isVisible());
        EXPECT_TRUE(Named("dlg_394")->isVisible());
        EXPECT_FALSE(Named("dlg_134")->isVisible()) << "PTZ panel";
        EXPECT_FALSE(Named("dlg_395")->isVisible()) << "camera menu";
        for (int id = 1201; id <= 1205; ++id) {
            EXPECT_FALSE(Ctl(id)->isVisible()) << id;
        }
    }
    // The controls of the live tab 0 (DVR-A, not recording, not paused).
    void ExpectLiveTabA(const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(dlg->Connections()->CurrentTab(), 0);
        ExpectChannelPanel(after);
        EXPECT_TRUE(Tile(0, 0)->isVisible());
        EXPECT_TRUE(Ctl(1021)->isEnabled());
        EXPECT_TRUE(Shows(1021, 271));
        EXPECT_TRUE(Shows(1078, 264));
        for (int id : {1096, 1097, 1098}) {
            EXPECT_TRUE(Ctl(id)->isEnabled()) << id;
        }
        EXPECT_EQ(Status(CStatusLabels::kName), QStringLiteral("DVR-A"));
        EXPECT_NE(Status(CStatusLabels::kText1), UiText(200));
        EXPECT_EQ(Ctl<CxSkinButton>(1361)->IsSelected(), true);
    }
    void ExpectIdleTab(int tab, const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(dlg->Connections()->CurrentTab(), tab);
        ExpectChannelPanel(after);
        // An idle tab has nothing to record.
        EXPECT_FALSE(Ctl(1021)->isEnabled());
        EXPECT_TRUE(Shows(1078, 264));
        for (int id : {1096, 1097, 1098}) {
            EXPECT_TRUE(Ctl(id)->isEnabled()) << id;
        }
        EXPECT_EQ(Status(CStatusLabels::kName), QStringLiteral("DVR 이름"));
        EXPECT_TRUE(dlg->findChild<QWidget*>(QStringLiteral("logo_0"))->isVisible());
    }

    QTemporaryDir dir;
    QString dbPath;
    kxtest::DevsimProcess devsim;
    std::unique_ptr<CViewerDlg> dlg;
    platform::ManualTickTimer noticeTimer;
};

TEST_F(KestrinTabsDevsimTest, EachTabComesBackWithItsOwnControlsAfterPtzCameraMenuAndPlayback) {
    AddServers();
    StartAndLogIn();
    Connect("DVR-A", 0);
    ExpectLiveTabA("the login");

    // The PTZ panel open, then an idle tab and back.
    SelectTile(0, 0);
    QTest::mouseClick(PanelButton(1163), Qt::LeftButton, {}, QPoint(4, 4));
    ExpectDevicePanel("dlg_134");
    ClickTab(1);
    ExpectIdleTab(1, "PTZ panel, then the idle tab");
    EXPECT_FALSE(Tile(0, 0)->isVisible());
    ClickTab(0);
    ExpectLiveTabA("back from the idle tab");

    // The camera menu open, then an idle tab and back.
    SelectTile(0, 1);
    QTest::mouseClick(PanelButton(1162), Qt::LeftButton, {}, QPoint(4, 4));
    ExpectDevicePanel("dlg_395");
    ClickTab(3);
    ExpectIdleTab(3, "camera menu, then the idle tab");
    ClickTab(0);
    ExpectLiveTabA("back after the camera menu");

    // A tab that records shows so when it comes back.
    QTest::mouseClick(Ctl(1021), Qt::LeftButton);
    ASSERT_EQ(Session(0)->m_bRecord, 1);
    ClickTab(1);
    EXPECT_FALSE(Ctl(1021)->isEnabled());
    ClickTab(0);
    EXPECT_TRUE(Ctl(1021)->isEnabled());
    EXPECT_TRUE(Shows(1021, 272));
    QTest::mouseClick(Ctl(1021), Qt::LeftButton);
    ASSERT_EQ(Session(0)->m_bRecord, 0);
    EXPECT_TRUE(Shows(1021, 271));

    // Picked files played on tab 3: the action buttons take the panel's place.
    const QString file = printtest::WriteRecording(dir.filePath(QStringLiteral("picked")));
    ASSERT_FALSE(file.isEmpty());
    CPlaybackControl::Choice files;
    files.session = 2;
    files.page = CPlaybackControl::kFilePage;
    files.slotPath[0] = file;
    files.slotUsed[0] = true;
    files.slotMask = 0x0001;
    dlg->Playback()->StartPlayback(files);
    ASSERT_EQ(dlg->Connections()->CurrentTab(), 2);
    ASSERT_EQ(Session(2)->m_byState.load(), CServerSession::kFilePlayback);
    EXPECT_FALSE(Named("panel_channel")->isVisible());
    EXPECT_TRUE(Ctl(1201)->isVisible());

    ClickTab(0);
    ExpectLiveTabA("the file playback");
    EXPECT_EQ(Status(CStatusLabels::kTime), QStringLiteral("검색 시간"));

    // Back on the playback: its own face, paused while it was not shown.
    ClickTab(2);
    EXPECT_FALSE(Named("panel_channel")->isVisible());
    for (int id = 1201; id <= 1205; ++id) {
        EXPECT_TRUE(Ctl(id)->isVisible()) << id;
    }
    EXPECT_FALSE(Ctl(1021)->isEnabled());
    EXPECT_EQ(Session(2)->m_bPause, 1);
    EXPECT_TRUE(Shows(1078, 489));
    EXPECT_EQ(Status(CStatusLabels::kName), QStringLiteral("File Search"));
    EXPECT_EQ(Status(CStatusLabels::kText1), UiText(200));
    EXPECT_EQ(Status(CStatusLabels::kText2), UiText(194));
    EXPECT_TRUE(Tile(2, 0)->isVisible());
    EXPECT_FALSE(Tile(0, 0)->isVisible());

    // A sequence's step from a live tab with its PTZ panel open.
    ClickTab(0);
    Connect("DVR-B", 1);
    ASSERT_EQ(dlg->Connections()->CurrentTab(), 1);
    SelectTile(1, 0);
    QTest::mouseClick(PanelButton(1163), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(Named("dlg_134")->isVisible());
    dlg->Sequencing()->StartSequence({true, true, false, false, false}, CSequencing::kMinWait);
    dlg->Sequencing()->SequenceStep();
    ExpectLiveTabA("a sequence's step");
    dlg->Sequencing()->Stop();
}

// Record the whole tab: before the tab has logged in a click could record
// nothing, so the button looks disabled; once it can, it is offered, and
// it records every channel.
TEST_F(KestrinTabsDevsimTest, RecordButtonIsOfferedOnceTheLiveTabCanRecord) {
    AddServers();
    StartAndLogIn();
    auto* record = Ctl<CSkinButton>(1021);
    EXPECT_FALSE(record->isEnabled()) << "an idle tab";
    ASSERT_TRUE(kxtest::DoubleClickServer(*dlg, QStringLiteral("DVR-A")));
    if (Session(0)->m_bEstablished == 0) {
        EXPECT_FALSE(record->isEnabled()) << "still logging in";
    }
    ASSERT_TRUE(WaitFor([record] { return record->isEnabled(); }, 60000))
        << "the logged-in tab's record button stays disabled; established "
        << int(Session(0)->m_bEstablished);
    EXPECT_EQ(Session(0)->m_bEstablished, 1);

    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_EQ(Session(0)->m_bRecord, 1);
    EXPECT_TRUE(Shows(1021, 272));
    // The channels write their files.
    const QString folder = dir.filePath(QStringLiteral("Record"));
    const auto written = [&folder] {
        int files = 0;
        for (QDirIterator it(folder, {QStringLiteral("*.kvx")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            files += QFileInfo(it.next()).size() > 4096 ? 1 : 0;
        }
        return files;
    };
    ASSERT_TRUE(WaitFor([&] { return written() == 16; }, 90000)) << written() << " files";
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_EQ(Session(0)->m_bRecord, 0);
    EXPECT_TRUE(Shows(1021, 271));
    const auto rows = [this] {
        return kxtest::Raw(dbPath, QStringLiteral("SELECT COUNT(*) FROM RecordInfo")).toInt();
    };
    ASSERT_TRUE(WaitFor([&] { return rows() == 16; }, 60000)) << rows() << " rows";

    // Disconnected, the tab has nothing to record again.
    dlg->Connections()->Disconnect(Session(0)->m_pServer);
    ASSERT_TRUE(WaitFor([this] { return Session(0)->m_pServer == nullptr; }, 30000));
    EXPECT_FALSE(record->isEnabled());
}

}  // namespace
