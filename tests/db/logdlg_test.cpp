// The event log window: its controls and columns, the running display
// number, and the clear and OK buttons.
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "common/db/CUiStringTable.h"
#include "db_test_util.h"
#include "viewer/log/CEventLog.h"
#include "viewer/log/CLogDlg.h"

using kxtest::Raw;
using kxtest::RawCount;

namespace {

// The window takes its texts from the shared string table, so these tests fill that instance
// instead of one of their own.
class LogDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.Open();
        CUiStringTable::Instance().Load(&t.db, CUiStringTable::kViewer);
        log = std::make_unique<CEventLog>(&t.db, nullptr);
    }
    // The shared table outlives the test, so it is emptied here; otherwise texts from this
    // database would still be there for later tests in the same process.
    void TearDown() override { CUiStringTable::Instance().RemoveAll(); }

    // Collects the display numbers, column 1, of count rows starting at from. The rows must exist:
    // topLevelItem gives null past the end, and that is used here unchecked.
    QStringList Numbers(QTreeWidget* list, int from, int count) {
        QStringList out;
        for (int i = from; i < from + count; ++i) {
            out << list->topLevelItem(i)->text(1);
        }
        return out;
    }

    // The log is declared after the database so that it is destroyed first. Each dialog is a local
    // of its test and is gone before either of them.
    kxtest::TempDb t;
    std::unique_ptr<CEventLog> log;
};

}  // namespace

TEST_F(LogDlgTest, ControlsColumnsAndTextsComeFromTheStringTable) {
    CLogDlg dlg;
    // Create builds the window hidden and ties it to the log; ShowCentered brings it up later.
    dlg.Create(nullptr, log.get());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.objectName(), QStringLiteral("dlg_392"));
    EXPECT_EQ(dlg.windowTitle(), UiText(15));
    auto* list = dlg.findChild<QTreeWidget*>(QStringLiteral("ctl_1070"));
    auto* clear = dlg.findChild<QPushButton*>(QStringLiteral("ctl_1088"));
    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("ctl_1"));
    ASSERT_TRUE(list && clear && ok);
    EXPECT_EQ(clear->text(), UiText(16));
    EXPECT_EQ(ok->text(), UiText(13));
    ASSERT_EQ(list->columnCount(), 5);
    EXPECT_TRUE(list->isColumnHidden(0));
    // The first width only fills the place of hidden column 0, so that the index matches the
    // column number. Headers follow the same index: columns 1 to 4 use texts 17 to 20.
    const int widths[] = {0, 60, 130, 100, 450};
    for (int c = 1; c < 5; ++c) {
        EXPECT_EQ(list->columnWidth(c), widths[c]) << c;
        EXPECT_EQ(list->headerItem()->text(c), UiText(16 + c)) << c;
    }
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);

    // The row must appear without a reload and while the window is still hidden, so the list
    // follows the log from Create on.
    log->Add(CEventLog::kLoginOk, QStringLiteral("DVR"), {});
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = list->topLevelItem(0);
    EXPECT_EQ(row->text(1), QStringLiteral("1"));
    EXPECT_EQ(row->text(2), log->Items()[0]->m_strTime);
    EXPECT_EQ(row->text(3), QStringLiteral("DVR"));
    EXPECT_EQ(row->text(4), UiText(184));
    // An item's alignment also carries vertical flags, so the mask leaves just the horizontal part
    // to compare.
    EXPECT_EQ(row->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(row->textAlignment(4) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    dlg.ShowCentered();
    EXPECT_TRUE(dlg.isVisible());
    ok->click();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(LogDlgTest, AfterNineHundredNinetyEightEntriesTheDisplayNumberStartsAgain) {
    CLogDlg dlg;
    dlg.Create(nullptr, log.get());
    for (int i = 0; i < 998; ++i) {
        log->Add(CEventLog::kConnectionLost, QStringLiteral("S"), {});
    }
    // This is the number the next row will get: after 998 it is back to 1.
    EXPECT_EQ(dlg.DisplayNumber(), 1);
    auto* list = dlg.List();
    EXPECT_EQ(Numbers(list, 996, 2), (QStringList{"997", "998"}));
    log->Add(CEventLog::kConnectionLost, QStringLiteral("S"), {});
    log->Add(CEventLog::kConnectionLost, QStringLiteral("S"),
             {});  // the 1000th drops the first row
    ASSERT_EQ(list->topLevelItemCount(), 999);
    // After 1000 entries less the dropped first one, row 996 holds entry 998. Entries 999 and 1000
    // follow with numbers 1 and 2, so a display number is neither the row's position nor its key.
    EXPECT_EQ(Numbers(list, 996, 3), (QStringList{"998", "1", "2"}));
    EXPECT_EQ(RawCount(t.path, QStringLiteral("LogData")), 999);
}

TEST_F(LogDlgTest, ALogOfNineHundredNinetyNineRowsAtStartIsNumberedOnFromThere) {
    // Writes 999 rows straight into the table, past the log, as if left by an earlier run. Load
    // must come next and Create after it, since the window takes its first rows from the log's
    // memory.
    Raw(t.path, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 999) INSERT INTO LogData (LogBody, LogTime, LogType) "
                               "SELECT 'b' || i, '01/01 00:00:00', 's' || i FROM n"));
    log->Load();
    CLogDlg dlg;
    dlg.Create(nullptr, log.get());
    auto* list = dlg.List();
    ASSERT_EQ(list->topLevelItemCount(), 999);
    EXPECT_EQ(Numbers(list, 0, 1), QStringList{"1"});
    EXPECT_EQ(Numbers(list, 998, 1), QStringList{"999"});
    EXPECT_EQ(list->topLevelItem(998)->text(3), QStringLiteral("s999"));
    log->Add(CEventLog::kLoginOk, QStringLiteral("new"), {});
    ASSERT_EQ(list->topLevelItemCount(), 999);
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("s2"));
    // Rows present at the start are numbered 1 to 999 without starting again after 998, and the
    // next entry goes on to 1000. Only counting up to 998 one entry at a time leads back to 1.
    EXPECT_EQ(Numbers(list, 998, 1), QStringList{"1000"});
}

TEST_F(LogDlgTest, ClearAllEmptiesTableAndListAndNumberingStartsAtOne) {
    CLogDlg dlg;
    dlg.Create(nullptr, log.get());
    for (int i = 0; i < 4; ++i) {
        log->Add(CEventLog::kProgramStart, {}, {});
    }
    // click() runs the button's handler before it returns, so list and table can be checked at
    // once.
    dlg.findChild<QPushButton*>(QStringLiteral("ctl_1088"))->click();
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);
    EXPECT_EQ(RawCount(t.path, QStringLiteral("LogData")), 0);
    log->Add(CEventLog::kLoginOk, QStringLiteral("x"), {});
    // The window's own counter must be reset along with the log, or this row would show 5.
    EXPECT_EQ(Numbers(dlg.List(), 0, 1), QStringList{"1"});
}
