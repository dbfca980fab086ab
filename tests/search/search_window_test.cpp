// The search window (dialog 139) offscreen against a main window that
// records what it is asked: the held tab, replacing a window, the close
// path, Esc, Play on both pages, and the calendar page's controls.
#include "db/db_test_util.h"
#include "search/search_support.h"

#include "common/CGroupInfo.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocRecords.h"
#include "uictrl/CButtonCol.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/search/CFileSearchDlg.h"
#include "viewer/search/CRecordSearchDlg.h"
#include "viewer/search/CSearchDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using kxtest::FakeSearchHost;

namespace {

class SearchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.Open();
        host.database = &db.db;
        host.lists = &lists;
        CGroupInfo* g = lists.NewGroup();
        g->m_nIndex = 1;
        g->m_strName = QStringLiteral("Site");
        lists.Groups().push_back(g);
        dvr = lists.NewServer();
        dvr->m_nIndex = 7;
        dvr->m_strName = QStringLiteral("dvr7");
        dvr->m_strModel = QStringLiteral("8001");
        dvr->m_byRight = 1;
        dvr->m_pGroup = g;
        lists.Servers().push_back(dvr);
        cam = lists.NewServer();
        cam->m_nIndex = 8;
        cam->m_strName = QStringLiteral("cam8");
        cam->m_strModel = QStringLiteral("4001");
        cam->m_pGroup = g;
        lists.Servers().push_back(cam);
        parent.resize(1024, 768);
    }

    void TearDown() override { window.reset(); }

    bool Open() {
        const bool ok =
            CSearchDlg::OnSearch(host, window, &parent, QDateTime(QDate(2007, 3, 9), QTime(12, 0)));
        if (ok) {
            window->SetMessageSink([this](const QString& t) { messages << t; });
        }
        return ok;
    }

    template <class T>
    T* Ctl(QWidget* w, int id) {
        return w->findChild<T*>(QStringLiteral("ctl_%1").arg(id));
    }

    kxtest::TempDb db;
    CDeviceLists lists;
    FakeSearchHost host;
    CInfoServer* dvr = nullptr;
    CInfoServer* cam = nullptr;
    QWidget parent;
    std::unique_ptr<CSearchDlg> window;
    QStringList messages;
};

TEST_F(SearchWindowTest, WithEveryTabInUseOnlyTheNoticeShows) {
    for (bool& b : host.busy) {
        b = true;
    }
    EXPECT_FALSE(Open());
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(host.log, QStringList{"notice T188||T189|T190|3000"});
}

// The window holds the first free tab; a live connect cannot take it (the
// host's FindFreeSession passes over it). Opening again replaces the window
// through its close path, and the new one holds the first free tab, which
// is the same one.
TEST_F(SearchWindowTest, OpeningHoldsTheFirstFreeTabAndReplacingRunsTheClosePath) {
    host.busy[0] = true;
    ASSERT_TRUE(Open());
    EXPECT_EQ(host.log, (QStringList{"reserve 1", "tab 1"}));
    EXPECT_EQ(window->SessionIndex(), 1);
    EXPECT_EQ(host.FindFreeSession(), 2);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), QStringLiteral("dlg_139"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("T123"));
    EXPECT_EQ(Ctl<QPushButton>(window.get(), 1)->text(), QStringLiteral("T130"));

    // A DVR search runs in the old window when it is replaced.
    CRecordSearchModel& cal = window->Calendar();
    ASSERT_TRUE(window->RecordPage()->ClickServer(dvr));
    cal.OnKindChanged(0);
    cal.SetRecordRange(dvr, QDateTime(QDate(2007, 3, 5), QTime(10, 25)),
                       QDateTime(QDate(2007, 3, 9), QTime(8, 0)));
    host.log.clear();
    CSearchDlg* old = window.get();
    ASSERT_TRUE(Open());
    EXPECT_NE(window.get(), old);
    EXPECT_EQ(host.calls.log, (QStringList{"stop 7", "chclose 7", "close 7"}));
    EXPECT_EQ(host.log, (QStringList{"reserve -1", "reserve 1", "closesearch", "reserve -1",
                                     "reserve 1", "tab 1"}));
    EXPECT_EQ(window->SessionIndex(), 1);
}

TEST_F(SearchWindowTest, EscOnlyHidesAndTheTabStaysHeld) {
    ASSERT_TRUE(Open());
    host.log.clear();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(host.log.isEmpty());
    EXPECT_EQ(host.ReservedSession(), 0);
    EXPECT_TRUE(window->HoldsSession());
}

TEST_F(SearchWindowTest, ClosingStopsTheDvrSearchAndGivesTheTabBack) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(window->RecordPage()->ClickServer(dvr));
    window->Calendar().OnKindChanged(0);
    window->Calendar().SetRecordRange(dvr, QDateTime(QDate(2007, 3, 5), QTime(10, 25)),
                                      QDateTime(QDate(2007, 3, 9), QTime(8, 0)));
    host.log.clear();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(host.calls.log, (QStringList{"stop 7", "chclose 7"}));
    EXPECT_EQ(host.log, (QStringList{"closesearch", "reserve -1"}));
    EXPECT_EQ(window->Calendar().m_bDeviceSearch, 0);
    // Replacing a closed window does not close it again.
    host.log.clear();
    ASSERT_TRUE(Open());
    EXPECT_FALSE(host.log.contains(QStringLiteral("closesearch")));
}

// Play with nothing chosen asks for a choice (text 151 on the Server page,
// 152 on the File page) and keeps the window; switching pages keeps each
// page's choice; a chosen slot plays, hands the tab over and hides the
// window, and replacing it afterwards leaves the playback alone.
TEST_F(SearchWindowTest, PlayNeedsAChoiceOnEachPageAndHandsTheTabOver) {
    const QString folder = QDir(db.dir.path()).filePath(QStringLiteral("rec/"));
    QDir().mkpath(folder);
    QFile(folder + QStringLiteral("a.kvx")).open(QIODevice::WriteOnly);
    db.db.Execute(QStringLiteral("INSERT INTO RecordInfo (ServerIndex, CHIndex, RecordType, "
                                 "StartDate, StartTime, SaveFolder, FileName) VALUES "
                                 "(8, 1, 2, '20070305', '1020', '%1', 'a.kvx')")
                      .arg(folder));
    ASSERT_TRUE(Open());
    host.log.clear();
    QTest::mouseClick(Ctl<QPushButton>(window.get(), 1), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"T151"});
    QTest::mouseClick(Ctl<QRadioButton>(window.get(), 1724), Qt::LeftButton);
    EXPECT_EQ(window->PageChoice(), 1);
    EXPECT_TRUE(window->FilePage()->isVisible());
    EXPECT_FALSE(window->RecordPage()->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Return);  // Enter plays too
    EXPECT_EQ(messages, (QStringList{"T151", "T152"}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(host.log.isEmpty());

    QTest::mouseClick(Ctl<QRadioButton>(window.get(), 1057), Qt::LeftButton);
    CRecordSearchDlg* page = window->RecordPage();
    ASSERT_TRUE(page->ClickServer(cam));
    auto* day = Ctl<CButtonCol>(page, 1525 + 4 + 4);  // 5 March 2007, a Monday
    ASSERT_NE(day, nullptr);
    QTest::mouseClick(day, Qt::LeftButton);
    QTest::mouseClick(Ctl<CButtonCol>(page, 1381 + 6 * 10 + 2), Qt::LeftButton);
    QTest::mouseClick(Ctl<QRadioButton>(window.get(), 1724), Qt::LeftButton);
    QTest::mouseClick(Ctl<QRadioButton>(window.get(), 1057), Qt::LeftButton);
    EXPECT_EQ(window->Calendar().m_wChannelMask, 0x0001);
    EXPECT_EQ(Ctl<QLabel>(page, 1006)->text(), QStringLiteral("2007-03-05 10:20:00"));

    QTest::mouseClick(Ctl<QPushButton>(window.get(), 1), Qt::LeftButton);
    EXPECT_EQ(host.log, (QStringList{"reserve -1", "play"}));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->Calendar().m_tStart, QDateTime(QDate(2007, 3, 5), QTime(10, 20)));
    host.log.clear();
    host.busy[0] = true;  // the playback runs there now
    ASSERT_TRUE(Open());
    EXPECT_EQ(host.log, (QStringList{"reserve 1", "tab 1"}));
}

// The calendar page: every control under its id, the page over the frame,
// the buttons' looks from the table, a sheet that starts on Thursday.
TEST_F(SearchWindowTest, CalendarPageControlsByTheirIds) {
    ASSERT_TRUE(Open());
    CRecordSearchDlg* page = window->RecordPage();
    EXPECT_EQ(page->objectName(), QStringLiteral("dlg_390"));
    const QRect frame = Ctl<QWidget>(window.get(), 1130)->geometry();
    EXPECT_EQ(page->geometry(), frame.adjusted(1, 1, -1, -1));
    EXPECT_EQ(window->FilePage()->geometry(), page->geometry());
    int buttons = 0;
    for (int id = 1381; id <= 1589; ++id) {
        if (Ctl<CButtonCol>(page, id) != nullptr) {
            ++buttons;
        }
    }
    EXPECT_EQ(buttons, 202);
    for (int id : {1056, 1165, 1031, 1590, 1591, 1005, 1006, 1008, 1567, 1573}) {
        EXPECT_NE(Ctl<QWidget>(page, id), nullptr) << id;
    }
    EXPECT_EQ(Ctl<QLabel>(page, 1567)->text(), QStringLiteral("T133"));
    // March 2007 starts on a Thursday.
    EXPECT_FALSE(Ctl<CButtonCol>(page, 1528)->isVisible());
    EXPECT_EQ(Ctl<CButtonCol>(page, 1529)->text(), QStringLiteral("1"));
    EXPECT_EQ(Ctl<CButtonCol>(page, 1381 + 6)->GetColBkg(), CRecordSearchModel::kSlotOddHour);
    EXPECT_EQ(Ctl<CButtonCol>(page, 1381)->GetColBkg(), CRecordSearchModel::kSlotEvenHour);

    // The tree offers the DVR with three kinds; the camera only Record.
    auto* tree = Ctl<QTreeWidget>(page, 1056);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(dvr->m_hSearchTreeItem, tree->topLevelItem(0)->child(0));
    ASSERT_TRUE(page->ClickServer(dvr));
    auto* kind = Ctl<QComboBox>(page, 1165);
    EXPECT_EQ(kind->count(), 3);
    EXPECT_EQ(kind->currentIndex(), -1);
    EXPECT_FALSE(Ctl<QWidget>(page, 1031)->isEnabled());
    kind->setCurrentIndex(0);  // the operator picks DVR
    EXPECT_TRUE(host.log.contains(QStringLiteral("open 0")));
    window->Calendar().SetRecordRange(dvr, QDateTime(QDate(2007, 3, 5), QTime(10, 25)),
                                      QDateTime(QDate(2007, 4, 20), QTime(8, 0)));
    EXPECT_EQ(Ctl<QLabel>(page, 1005)->text(), QStringLiteral("2007-03-05 10:25:00"));
    EXPECT_EQ(Ctl<CButtonCol>(page, 1529 + 4)->GetColBkg(), CRecordSearchModel::kDayMarked);
    EXPECT_EQ(Ctl<CButtonCol>(page, 1529 + 3)->GetColBkg(), CRecordSearchModel::kDayEmpty);
    QTest::mouseClick(Ctl<CButtonCol>(page, 1529 + 4), Qt::LeftButton);
    QTest::mouseClick(Ctl<CButtonCol>(page, 1381 + 62), Qt::LeftButton);
    EXPECT_EQ(Ctl<CButtonCol>(page, 1381 + 62)->GetStatus(), 1);
    EXPECT_EQ(Ctl<CButtonCol>(page, 1574 + 15)->GetColBkg(), CRecordSearchModel::kChannelSelected);
    QTest::mouseClick(Ctl<QPushButton>(page, 1590), Qt::LeftButton);
    EXPECT_EQ(Ctl<CButtonCol>(page, 1574)->GetColBkg(), CRecordSearchModel::kChannelFree);
    EXPECT_EQ(window->Calendar().m_wChannelMask, 0);
}

}  // namespace
