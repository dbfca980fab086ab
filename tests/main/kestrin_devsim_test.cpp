// The viewer against the device simulator as scripts/run.sh pairs them: a
// DVR of 16 channels on loopback, added to the empty device list with
// kx_mkdb --demo-server. The operator logs in, double-clicks DEVSIM and
// sees 16 live tiles; with three connected tabs the exit notice lasts six
// seconds, and the exit closes each device's channel side.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoServerListSet.h"
#include "common/dialogs/CLoginDlg.h"
#include "common/dialogs/CNoticeDlg.h"
#include "db/db_test_util.h"
#include "livewnd/record/RecFile.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "main/DevsimProcess.h"
#include "main/viewer_steps.h"
#include "support/manual_tick_timer.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CTimeLabel.h"
#include "uictrl/CxSkinButton.h"
#include "viewer/channels/CControlBarDlg.h"
#include "viewer/main/CRecordHousekeeping.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"

namespace {

using kxtest::WaitFor;
using kxtest::WhenModal;

class KestrinDevsimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CTrayLock::SetTrayAllowed(false);
        CNoticeDlg::SetObserver([this](CNoticeDlg& n) {
            notices << n.Duration();
            texts << n.Title() + QLatin1Char('|') + n.Line(0) + QLatin1Char('|') + n.Line(1) +
                         QLatin1Char('|') + n.Line(2);
            n.SetStepTimer(&noticeTimer);
            QTimer::singleShot(0, [this] { noticeTimer.Tick(100); });
        });
        // The simulator as run.sh starts it (a slower frame rate keeps the
        // test light).
        ASSERT_TRUE(devsim.Start({QStringLiteral("--channels"), QStringLiteral("16"),
                                  QStringLiteral("--model"), QStringLiteral("8001"),
                                  QStringLiteral("--rate"), QStringLiteral("10"),
                                  QStringLiteral("--trace"), TracePath()}))
            << "devsim found no free port range";
        dbPath = CDaoDatabase::DefaultPath(dir.path() + QLatin1Char('/'));
    }
    void TearDown() override {
        dlg.reset();
        CNoticeDlg::SetObserver({});
        devsim.Stop();
    }

    void AddDemoServer() {
        QString error;
        ASSERT_TRUE(devsim.AddToDatabase(dbPath, &error)) << error.toStdString();
    }

    void StartAndLogIn() {
        ASSERT_TRUE(kxtest::ShowViewerLoggedIn(&dlg, dir.path()));
        QTest::qWait(200);
        ASSERT_TRUE(dlg->isVisible()) << "the password was taken";
    }

    void DoubleClick(const QString& name) {
        ASSERT_TRUE(kxtest::DoubleClickServer(*dlg, name)) << name.toStdString();
    }

    CServerSession* Session(int tab) { return dlg->Connections()->Session(tab); }

    QString TracePath() const { return dir.filePath(QStringLiteral("devsim-trace.txt")); }
    // The simulator's trace lines that contain `what`.
    QStringList TraceLines(const QString& what) const {
        return kxtest::TraceLines(TracePath(), what);
    }

    int TilesWithPictures(int tab) {
        int n = 0;
        for (int p = 0; p < 16; ++p) {
            auto* tile = dlg->findChild<CKVXLiveWnd*>(QStringLiteral("live_%1_%2").arg(tab).arg(p));
            if (tile != nullptr && tile->m_tLastFrame.load() != 0 && tile->isVisible()) {
                ++n;
            }
        }
        return n;
    }

    QTemporaryDir dir;
    QString dbPath;
    kxtest::DevsimProcess devsim;
    std::unique_ptr<CViewerDlg> dlg;
    platform::ManualTickTimer noticeTimer;
    QList<int> notices;
    QStringList texts;
};

TEST_F(KestrinDevsimTest, DoubleClickOnDevsimShowsItsSixteenChannels) {
    AddDemoServer();
    StartAndLogIn();
    DoubleClick(QStringLiteral("DEVSIM"));
    ASSERT_TRUE(WaitFor([this] { return TilesWithPictures(0) == 16; }, 60000))
        << TilesWithPictures(0) << " tiles show pictures; state "
        << int(Session(0)->m_byState.load()) << " established " << int(Session(0)->m_bEstablished)
        << " notices " << texts.join(QLatin1Char(';')).toStdString() << " tab "
        << dlg->findChild<CxSkinButton*>(QStringLiteral("ctl_1361"))->text().toStdString();
    EXPECT_EQ(Session(0)->m_byState.load(), CServerSession::kLive);
    EXPECT_EQ(dlg->findChild<CxSkinButton*>(QStringLiteral("ctl_1361"))->text(),
              QStringLiteral("DEVSIM"));
    // Every logo pane of the 4 x 4 page is behind a tile now.
    for (int p = 0; p < 16; ++p) {
        EXPECT_FALSE(dlg->findChild<QWidget*>(QStringLiteral("logo_%1").arg(p))->isVisible()) << p;
    }

    // The tab records a moment: each closed file gets its one local row,
    // under the server's index and the tile's channel, and the slot's lookup
    // finds it. (An MPEG-4 file starts at a key frame; the fixture has one
    // every 25 frames, 2.5 s at this rate.)
    // Every tile records until it has passed a key frame: 26 pictures more
    // (some 3 s at this rate; longer on a loaded machine).
    const auto shown = [this](int p) {
        auto* tile = dlg->findChild<CKVXLiveWnd*>(QStringLiteral("live_0_%1").arg(p));
        return tile != nullptr ? tile->Pipeline().PicturesShown() : 0;
    };
    // A recording across a ten-minute slot boundary is cut into two files
    // for each tile: the moment keeps clear of one (the wait below is 60 s at
    // the most).
    const int slotSecond = livewnd::SlotSecond(std::time(nullptr));
    if (slotSecond > livewnd::kRecSlotSeconds - 90) {
        QTest::qWait((livewnd::kRecSlotSeconds - slotSecond + 2) * 1000);
    }
    std::vector<int> before;
    for (int p = 0; p < 16; ++p) {
        before.push_back(shown(p));
    }
    Session(0)->RecordStart();
    QElapsedTimer recording;
    recording.start();
    ASSERT_TRUE(WaitFor(
        [&] {
            for (int p = 0; p < 16; ++p) {
                if (shown(p) < before[static_cast<std::size_t>(p)] + 26) {
                    return false;
                }
            }
            return recording.elapsed() >= 3000;
        },
        60000));
    Session(0)->RecordEnd();
    auto rows = [this] {
        return kxtest::Raw(dbPath, QStringLiteral("SELECT COUNT(*) FROM RecordInfo WHERE "
                                                  "RecordType = 2 AND ServerIndex = 1"))
            .toInt();
    };
    ASSERT_TRUE(WaitFor([&] { return rows() == 16; }, 30000)) << rows() << " rows";
    EXPECT_EQ(kxtest::Raw(dbPath, QStringLiteral("SELECT COUNT(DISTINCT CHIndex) FROM RecordInfo"))
                  .toInt(),
              16);
    const QString date =
        kxtest::Raw(dbPath, QStringLiteral("SELECT StartDate FROM RecordInfo WHERE CHIndex = 3"))
            .toString();
    const QString slot =
        kxtest::Raw(dbPath, QStringLiteral("SELECT StartTime FROM RecordInfo WHERE CHIndex = 3"))
            .toString();
    const QString file = dlg->Housekeeping()->LookupRecord(1, 3, date, slot, 0);
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

TEST_F(KestrinDevsimTest, ExitWithThreeConnectedTabsShowsTheNoticeForSixSeconds) {
    kxtest::AddKnownDvrs(
        dbPath, devsim.Port(),
        {QStringLiteral("DVR-A"), QStringLiteral("DVR-B"), QStringLiteral("DVR-C")});
    StartAndLogIn();
    for (const char* name : {"DVR-A", "DVR-B", "DVR-C"}) {
        DoubleClick(QString::fromLatin1(name));
        QTest::qWait(100);
    }
    ASSERT_TRUE(WaitFor(
        [this] {
            for (int tab = 0; tab < 3; ++tab) {
                if (Session(tab)->m_byState.load() != CServerSession::kLive ||
                    Session(tab)->m_bEstablished == 0) {
                    return false;
                }
            }
            return true;
        },
        60000));
    EXPECT_EQ(Session(3)->m_byState.load(), CServerSession::kIdle);
    QTest::mouseClick(dlg->findChild<QWidget*>(QStringLiteral("ctl_1000")), Qt::LeftButton);
    EXPECT_EQ(notices, QList<int>{6000});
    EXPECT_EQ(dlg->LastExitNoticeMs(), 6000);
    EXPECT_FALSE(dlg->isVisible());
}

// The exit closes a live tab's channel side first: the device gets
// CH_CLOSE, answers it and ends the session itself, so it never sees the
// connection simply dropped.
TEST_F(KestrinDevsimTest, ExitClosesTheChannelSideOfALiveTabFirst) {
    AddDemoServer();
    StartAndLogIn();
    DoubleClick(QStringLiteral("DEVSIM"));
    ASSERT_TRUE(WaitFor(
        [this] {
            return Session(0)->m_byState.load() == CServerSession::kLive &&
                   Session(0)->m_bEstablished != 0;
        },
        60000));
    QTest::mouseClick(dlg->findChild<QWidget*>(QStringLiteral("ctl_1000")), Qt::LeftButton);
    EXPECT_EQ(notices, QList<int>{4000});
    ASSERT_TRUE(
        WaitFor([this] { return !TraceLines(QStringLiteral("ctl CLOSE ")).isEmpty(); }, 30000));
    const QStringList closes = TraceLines(QStringLiteral("ctl CLOSE "));
    ASSERT_EQ(closes.size(), 1) << closes.join(QLatin1Char(';')).toStdString();
    EXPECT_TRUE(closes[0].contains(QStringLiteral("reason=ch-close"))) << closes[0].toStdString();
    const QStringList chClose = TraceLines(QStringLiteral("ctl CH_CLOSE"));
    ASSERT_EQ(chClose.size(), 1);
    EXPECT_TRUE(chClose[0].contains(QStringLiteral(" closed"))) << chClose[0].toStdString();
    // The window goes; what it still held is shut without another word to
    // the device.
    dlg.reset();
    EXPECT_EQ(TraceLines(QStringLiteral("ctl CLOSE ")).size(), 1);
}

TEST_F(KestrinDevsimTest, RelayOnePressedTwiceOnTheControlBarSwitchesItOnThenOff) {
    AddDemoServer();
    StartAndLogIn();
    DoubleClick(QStringLiteral("DEVSIM"));
    ASSERT_TRUE(WaitFor(
        [this] {
            return Session(0)->m_byState.load() == CServerSession::kLive &&
                   Session(0)->m_bEstablished != 0;
        },
        60000));
    auto* bar = dlg->findChild<CControlBarDlg*>(QStringLiteral("dlg_140"));
    ASSERT_NE(bar, nullptr);
    auto* relay = bar->findChild<CSkinButton*>(QStringLiteral("ctl_1627"));
    ASSERT_NE(relay, nullptr);
    ASSERT_TRUE(WaitFor([relay] { return relay->isVisible() && relay->isEnabled(); }, 30000))
        << "relay 1 visible " << relay->isVisible() << " enabled " << relay->isEnabled();
    // The main window has a 1011 of its own (the search button); the bar's is
    // its time bar.
    EXPECT_NE(bar->findChild<CTimeLabel*>(QStringLiteral("ctl_1011")), nullptr);

    QTest::mouseClick(relay, Qt::LeftButton);
    QTest::mouseClick(relay, Qt::LeftButton);
    ASSERT_TRUE(
        WaitFor([this] { return TraceLines(QStringLiteral("ctl RELAY")).size() >= 2; }, 30000))
        << TraceLines(QStringLiteral("ctl RELAY")).join(QLatin1Char(';')).toStdString();
    const QStringList lines = TraceLines(QStringLiteral("ctl RELAY"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" relay=1 state=on "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" relay=1 state=off "))) << lines[1].toStdString();
    EXPECT_FALSE(lines.join(QLatin1Char(' ')).contains(QStringLiteral("ignored")));

    // Channel 3's key selects the tile of place 2.
    QTest::mouseClick(bar->findChild<CSkinButton*>(QStringLiteral("ctl_1613")), Qt::LeftButton);
    EXPECT_EQ(dlg->Connections()->SelectedKind(), CViewerConnections::Selection::kLive);
    EXPECT_EQ(dlg->Connections()->SelectedPlace(), 2);
    // The pause button pauses the live tab and lets it run again.
    auto* pause = dlg->findChild<CSkinButton*>(QStringLiteral("ctl_1078"));
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(Session(0)->m_bPause, 1);
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(Session(0)->m_bPause, 0);
}

}  // namespace
