// The viewer's playback against the device simulator: a DVR search opened
// from the search window (range, Play, video in the tiles, a pause the
// device confirms, the end of the recordings), and local recordings made by
// the viewer itself played back from the record index and from the File
// page. The simulator's trace shows what reached the device.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/db/CDaoDatabase.h"
#include "common/db/CUiStringTable.h"
#include "common/dialogs/CNoticeDlg.h"
#include "db/db_test_util.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "main/DevsimProcess.h"
#include "main/viewer_steps.h"
#include "outside/Servoc/CInfoServer.h"
#include "support/manual_tick_timer.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/search/CPlaybackControl.h"
#include "viewer/search/CRecordSearchModel.h"
#include "viewer/search/CSearchDlg.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"

namespace {

using kxtest::WaitFor;
using kxtest::WhenModal;

std::int64_t Local(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

class KestrinSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CTrayLock::SetTrayAllowed(false);
        CNoticeDlg::SetObserver([this](CNoticeDlg& n) {
            texts << n.Title() + QLatin1Char('|') + n.Line(0) + QLatin1Char('|') + n.Line(1) +
                         QLatin1Char('|') + n.Line(2);
            n.SetStepTimer(&noticeTimer);
            QTimer::singleShot(0, [this] { noticeTimer.Tick(100); });
        });
        tracePath = dir.filePath(QStringLiteral("devsim.trace"));
        dbPath = CDaoDatabase::DefaultPath(dir.path() + QLatin1Char('/'));
    }
    void TearDown() override {
        dlg.reset();
        CNoticeDlg::SetObserver({});
        devsim.Stop();
    }

    // A 4-channel DVR with recordings from 09:00:00 to `last` on
    // 2007-03-22, on a free range of loopback ports below the ephemeral
    // range; a range another test holds is tried again.
    void StartDevsim(const QString& last) {
        ASSERT_TRUE(devsim.Start(
            {QStringLiteral("--channels"), QStringLiteral("4"), QStringLiteral("--model"),
             QStringLiteral("8001"), QStringLiteral("--rate"), QStringLiteral("10"),
             QStringLiteral("--rec-range"),
             QStringLiteral("2007-03-22T09:00:00,2007-03-22T") + last, QStringLiteral("--rec-fps"),
             QStringLiteral("5"), QStringLiteral("--trace"), tracePath}))
            << "devsim found no free port range";
        QString error;
        ASSERT_TRUE(devsim.AddToDatabase(dbPath, &error)) << error.toStdString();
    }

    void StartAndLogIn() {
        ASSERT_TRUE(kxtest::ShowViewerLoggedIn(&dlg, dir.path()));
        QTest::qWait(200);
        ASSERT_TRUE(dlg->isVisible()) << "the password was taken";
        for (CInfoServer* s : dlg->Lists()->Servers()) {
            if (s->m_strName == QStringLiteral("DEVSIM")) {
                server = s;
            }
        }
        ASSERT_NE(server, nullptr);
    }

    CServerSession* Session(int tab) { return dlg->Connections()->Session(tab); }
    CKVXLiveWnd* Tile(int tab, int place) {
        return dlg->findChild<CKVXLiveWnd*>(QStringLiteral("live_%1_%2").arg(tab).arg(place));
    }
    int TilesWithPictures(int tab) {
        int n = 0;
        for (int p = 0; p < 16; ++p) {
            CKVXLiveWnd* tile = Tile(tab, p);
            if (tile != nullptr && tile->m_tLastFrame.load() != 0 && tile->isVisible()) {
                ++n;
            }
        }
        return n;
    }
    QStringList Trace(const QString& part) { return kxtest::TraceLines(tracePath, part); }
    QString Diagnose(int tab) {
        return QStringLiteral("state %1 tiles %2 notices %3")
            .arg(int(Session(tab)->m_byState.load()))
            .arg(TilesWithPictures(tab))
            .arg(texts.join(QLatin1Char(';')));
    }

    QTemporaryDir dir;
    QString dbPath;
    QString tracePath;
    kxtest::DevsimProcess devsim;
    std::unique_ptr<CViewerDlg> dlg;
    CInfoServer* server = nullptr;
    platform::ManualTickTimer noticeTimer;
    QStringList texts;
};

TEST_F(KestrinSearchTest, DvrSearchPlaysTheRecordingsPausesAndEndsAtTheirEnd) {
    StartDevsim(QStringLiteral("09:30:05"));
    StartAndLogIn();
    // The search button opens the search window on the first free tab.
    QTest::mouseClick(dlg->findChild<QWidget*>(QStringLiteral("ctl_1011")), Qt::LeftButton);
    auto* search = dlg->findChild<CSearchDlg*>(QStringLiteral("dlg_139"));
    ASSERT_NE(search, nullptr);
    const int tab = search->SessionIndex();
    ASSERT_EQ(tab, 0);
    CRecordSearchModel& calendar = search->Calendar();
    calendar.SelectServer(server);
    ASSERT_FALSE(calendar.m_kinds.empty());
    ASSERT_EQ(calendar.m_kinds[0].kind, CRecordSearchModel::kKindDvr);
    calendar.OnKindChanged(0);
    // The range arrives: the calendar has it, the windows are connected.
    ASSERT_TRUE(WaitFor([&] { return calendar.m_tRangeBegin.isValid(); }, 30000))
        << Diagnose(tab).toStdString();
    EXPECT_EQ(calendar.m_tRangeBegin, QDateTime(QDate(2007, 3, 22), QTime(9, 0)));
    EXPECT_EQ(calendar.m_tRangeEnd, QDateTime(QDate(2007, 3, 22), QTime(9, 30)));
    EXPECT_EQ(Session(tab)->m_byState.load(), CServerSession::kSearch);
    calendar.OnDateChanged(QDate(2007, 3, 22));
    calendar.OnSlotClicked(CRecordSearchModel::SlotIndex(9, 3));
    calendar.OnAllChannels();
    QTest::mouseClick(search->findChild<QPushButton*>(QStringLiteral("ctl_1")), Qt::LeftButton);
    // The device streams the recordings from 09:30 into the four tiles.
    ASSERT_TRUE(WaitFor([&] { return TilesWithPictures(tab) == 4; }, 30000))
        << Diagnose(tab).toStdString();
    EXPECT_FALSE(search->isVisible());
    const std::int64_t t = Tile(tab, 0)->m_tLastFrame.load();
    EXPECT_GE(t, Local(2007, 3, 22, 9, 30, 0));
    EXPECT_LT(t, Local(2007, 3, 22, 9, 30, 6));
    EXPECT_EQ(dlg->Layout().Status().Text(CStatusLabels::kName), QStringLiteral("DEVSIM"));
    ASSERT_TRUE(WaitFor(
        [&] {
            return dlg->Layout()
                .Status()
                .Text(CStatusLabels::kNow)
                .startsWith(QStringLiteral("1 CH, 09:30:0"));
        },
        30000))
        << dlg->Layout().Status().Text(CStatusLabels::kNow).toStdString();
    EXPECT_EQ(dlg->Layout().Status().Text(CStatusLabels::kTime),
              QStringLiteral("2007-03-22 09:30:00"));
    EXPECT_EQ(Trace(QStringLiteral("SEARCH_TIME")).size(), 1);
    EXPECT_TRUE(Trace(QStringLiteral("SEARCH_TIME"))
                    .value(0)
                    .contains(QStringLiteral("start=2007-03-22T09:30:00 ready")));

    // The session's pause (the pause button's work in a DVR search): the
    // device confirms it and the pictures stop.
    CServerSession* s = Session(tab);
    s->SetPause(true, true);
    server->SetSearchPause(1);
    // (The bar's play forward at the device's ready asked for play first.)
    ASSERT_TRUE(
        WaitFor([&] { return !Trace(QStringLiteral("pause=1 paused=1")).isEmpty(); }, 30000));
    EXPECT_TRUE(
        Trace(QStringLiteral("pause=1 paused=1"))[0].contains(QStringLiteral("ctl SEARCH_PAUSE")));
    QTest::qWait(600);
    const std::uint32_t pausedAt = Tile(tab, 0)->m_tLastFrame.load();
    QTest::qWait(1500);
    EXPECT_EQ(Tile(tab, 0)->m_tLastFrame.load(), pausedAt);
    EXPECT_EQ(s->m_bPause, 1);
    EXPECT_EQ(dlg->Layout().Status().Text(CStatusLabels::kText2), UiText(194));

    // Resumed, it plays to the end of the recordings: the device ends the
    // search with code 2 and the tab is free again.
    s->SetPause(false, true);
    server->SetSearchPause(0);
    ASSERT_TRUE(WaitFor([&] { return s->m_byState.load() == CServerSession::kIdle; }, 30000))
        << Diagnose(tab).toStdString();
    EXPECT_EQ(s->m_pServer, nullptr);
    EXPECT_EQ(Trace(QStringLiteral("SEARCH_END code=2")).size(), 1);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.last().contains(UiText(195))) << texts.last().toStdString();
    EXPECT_GT(Trace(QStringLiteral("SEARCH_NEXT")).size(), 4);
    EXPECT_GE(Trace(QStringLiteral("SEARCH_READY")).size(), 4);  // one per tile
}

// Four live channels recorded by the viewer itself for a few seconds, then
// played back: channels 1 and 3 through the record index (local
// recordings, type 2) in one tab, and the same two files picked on the File
// page into places 1 and 3 of another.
TEST_F(KestrinSearchTest, LocalRecordingsPlayFromTheIndexAndFromTheFilePage) {
    StartDevsim(QStringLiteral("10:00:59"));
    StartAndLogIn();
    ASSERT_TRUE(dlg->Connections()->Connect(server));
    ASSERT_TRUE(WaitFor([&] { return TilesWithPictures(0) == 4; }, 60000))
        << Diagnose(0).toStdString();
    // Recording for as long as channels 1 and 3 take 30 more pictures.
    const auto asked = [&](int ch) {
        return Trace(QStringLiteral("ch=%1 ").arg(ch)).filter(QStringLiteral("LIVE_NEXT")).size();
    };
    const int before1 = asked(1);
    const int before3 = asked(3);
    Session(0)->RecordStart();
    ASSERT_TRUE(
        WaitFor([&] { return asked(1) >= before1 + 30 && asked(3) >= before3 + 30; }, 30000));
    Session(0)->RecordEnd();
    const auto rows = [&] {
        return kxtest::Raw(dbPath, QStringLiteral("SELECT COUNT(*) FROM \"RecordInfo\" WHERE "
                                                  "\"RecordType\" = 2 AND \"CHIndex\" IN (1, 3)"))
            .toInt();
    };
    ASSERT_TRUE(WaitFor([&] { return rows() >= 2; }, 30000)) << rows();
    const auto column = [&](const char* name, int channel) {
        return kxtest::Raw(dbPath, QStringLiteral("SELECT \"%1\" FROM \"RecordInfo\" WHERE "
                                                  "\"CHIndex\" = %2 ORDER BY \"Index\" LIMIT 1")
                                       .arg(QLatin1String(name))
                                       .arg(channel))
            .toString();
    };
    const QString date = column("StartDate", 1);
    const QString slot = column("StartTime", 1);
    const QString file1 = column("SaveFolder", 1) + column("FileName", 1);
    const QString file3 = column("SaveFolder", 3) + column("FileName", 3);
    ASSERT_TRUE(QFile::exists(file1)) << file1.toStdString();
    ASSERT_TRUE(QFile::exists(file3)) << file3.toStdString();
    dlg->Connections()->Disconnect(server);
    ASSERT_TRUE(WaitFor([&] { return Session(0)->m_pServer == nullptr; }, 30000));

    // Local recordings of the slot, channels 1 and 3, in tab 2.
    CPlaybackControl::Choice local;
    local.session = 1;
    local.server = server;
    local.recordType = CPlaybackControl::kLocalRecordings;
    local.date = date;
    local.slotTime = slot;
    local.start = QDateTime(QDate::fromString(date, QStringLiteral("yyyyMMdd")),
                            QTime(slot.left(2).toInt(), slot.mid(2, 2).toInt()));
    local.channelMask = 0x0005;
    dlg->Playback()->StartPlayback(local);
    EXPECT_EQ(dlg->Connections()->CurrentTab(), 1);
    EXPECT_EQ(Session(1)->m_byState.load(), CServerSession::kRecordPlayback);
    for (int p : {0, 2}) {
        EXPECT_EQ(Tile(1, p)->m_bFilePlay.load(), 1) << p;
        EXPECT_TRUE(Tile(1, p)->isVisible()) << p;
        EXPECT_EQ(Tile(1, p)->m_bHasVideo.load(), 1) << p;
        EXPECT_EQ(Tile(1, p)->m_bStepMode.load(), 1) << p;  // ready, paused
    }
    EXPECT_EQ(Tile(1, 1)->m_bFilePlay.load(), 0);
    EXPECT_EQ(Tile(1, 3)->m_bFilePlay.load(), 0);
    EXPECT_EQ(dlg->Layout().SelectedPlace(), 0);
    EXPECT_EQ(dlg->Layout().Status().Text(CStatusLabels::kName), QStringLiteral("DEVSIM"));
    EXPECT_EQ(dlg->Layout().Status().Text(CStatusLabels::kTime),
              local.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:00")));
    // Play back, as the control bar's button does (direction, then the
    // session un-paused): the tiles read their files backwards. (Getting
    // ready leaves a file this short at its last frame.)
    const int firstFrame = Tile(1, 0)->GetPlayCurrentFrameNum();
    ASSERT_GT(firstFrame, 0);
    Session(1)->SetDirection(false);
    Session(1)->SetPause(false, true);
    ASSERT_TRUE(WaitFor([&] { return Tile(1, 0)->GetPlayCurrentFrameNum() < firstFrame; }, 30000))
        << firstFrame << " " << Tile(1, 0)->GetPlayCurrentFrameNum();

    // The File page's two files in places 1 and 3 of tab 3, whose 2 x 2
    // split holds them.
    Session(2)->m_bySplit = 2;
    CPlaybackControl::Choice files;
    files.session = 2;
    files.page = CPlaybackControl::kFilePage;
    files.slotPath[0] = file1;
    files.slotPath[2] = file3;
    files.slotUsed[0] = files.slotUsed[2] = true;
    files.slotMask = 0x0005;
    dlg->Playback()->StartPlayback(files);
    EXPECT_EQ(Session(2)->m_byState.load(), CServerSession::kFilePlayback);
    EXPECT_EQ(Session(2)->m_bySplit, 2);
    EXPECT_EQ(dlg->findChild<QWidget*>(QStringLiteral("ctl_1363"))->property("text").toString(),
              QStringLiteral("File Search"));
    for (int p = 0; p < 4; ++p) {
        const bool used = p == 0 || p == 2;
        EXPECT_EQ(Tile(2, p)->m_bFilePlay.load(), used ? 1 : 0) << p;
        EXPECT_EQ(Tile(2, p)->isVisible(), used) << p;
        EXPECT_EQ(Tile(2, p)->m_bHasVideo.load(), used ? 1 : 0) << p;
    }
}

}  // namespace
