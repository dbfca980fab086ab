// The File page offscreen: the folder tree, the list a folder selection
// fills, ticks taking places 1-16 through the tick timer, and the column
// sort that frees them.
#include "common/db/CUiStringTable.h"
#include "db/db_test_util.h"
#include "file_fixture.h"
#include "viewer/search/CFileSearchDlg.h"
#include "viewer/search/CFolderTreeCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using filesearchtest::Record;
using filesearchtest::VideoFrames;

namespace {

// 22 March 2007, 10:00:00 as a time in seconds. The tests write their start times as offsets from
// it, so k1000 - 600 is 09:50:00 and k1000 + 60 is 10:01:00.
const std::uint32_t k1000 = static_cast<std::uint32_t>(rectest::Utc(2007, 3, 22, 10, 0, 0));

// Asks done() first, so a condition that already holds returns at once without running any event.
// Otherwise it runs the event loop in steps of up to 10 ms, because timers and queued events are
// delivered only there, and gives up with false once ms have passed.
bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// SetUp gives each test a shown dialog over an empty temporary folder. A test then writes
// recordings, calls SelectFolder to fill the list, and drives the rows through Tick and
// ClickHeader as an operator would.
class FileSearchDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected start and end texts are written in UTC, so the zone is fixed before the
        // list formats a time.
        rectest::UseUtc();
        // A failed ASSERT here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(dir.isValid());
        db.Open();
        // The string table is shared by the whole process. It is filled before the dialog is
        // built, and TearDown empties it so that the next test starts without these texts.
        CUiStringTable::Instance().Load(&db.db, CUiStringTable::kViewer);
        dlg = std::make_unique<CFileSearchDlg>();
        // The lambda writes to messages, which is declared after dlg and so would be destroyed
        // before it. TearDown resets the dialog first, which keeps the capture valid for as long
        // as the dialog can call it.
        dlg->SetMessageSink([this](const QString& text) { messages << text; });
        dlg->show();
        // A plain pointer to the dialog's own table; it dangles as soon as dlg is reset.
        list = dlg->List();
    }
    void TearDown() override {
        dlg.reset();
        CUiStringTable::Instance().RemoveAll();
    }

    // The path in the form the dialog reports it: links resolved and one slash at the end, so a
    // file name can be appended directly. A temporary folder reached through a link would
    // otherwise compare unequal.
    QString Folder() const { return QDir(dir.path()).canonicalPath() + QLatin1Char('/'); }
    QString Text(int row, int column) const {
        const QTableWidgetItem* cell = list->item(row, column);
        return cell != nullptr ? cell->text() : QStringLiteral("<none>");
    }
    QStringList Column(int column) const {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r) {
            out << Text(r, column);
        }
        return out;
    }
    // As the operator's click on a check box does; the page acts when its
    // tick timer fires.
    void Tick(int row, bool on) {
        list->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        // A tick takes effect when the dialog's tick timer has fired.
        auto* timer =
            dlg->findChild<QTimer*>(QStringLiteral("timer_%1").arg(CFileSearchDlg::kTickTimerId));
        // These ASSERTs leave only this helper. The calling test is marked as failed but runs on.
        ASSERT_NE(timer, nullptr);
        // If the timer were not running the wait would end immediately, so this relies on
        // setCheckState having started the timer before it returned.
        ASSERT_TRUE(WaitFor([&] { return !timer->isActive(); }));
    }
    void ClickHeader(int column) {
        QHeaderView* h = list->horizontalHeader();
        // The middle of the section in viewport coordinates, which take scrolling into account.
        // With the widths 48 and 310 and no scrolling, column 1 is clicked at x = 48 + 155 = 203.
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                        h->height() / 2);
        // The click goes to the viewport because that is the widget in which a header receives its
        // mouse events.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    // n recordings of channel 1, a minute apart, named r00.kvx ...
    void MakeRecordings(int n) {
        for (int i = 0; i < n; ++i) {
            // The number is padded to two digits, so name order and time order agree: i = 16 gives
            // r16.kvx starting at 10:16:00. As all are of channel 1, row i of a freshly filled
            // list is file i.
            ASSERT_TRUE(
                Record(dir.filePath(QStringLiteral("r%1.kvx").arg(i, 2, 10, QLatin1Char('0'))), 1,
                       VideoFrames(k1000 + 60u * static_cast<std::uint32_t>(i), 3, 4096)));
        }
    }

    // Declared before dlg, and deletes the folder with all recordings when the fixture object is
    // destroyed, which is after TearDown has closed the dialog.
    QTemporaryDir dir;
    kxtest::TempDb db;
    std::unique_ptr<CFileSearchDlg> dlg;
    QTableWidget* list = nullptr;
    QStringList messages;
};

TEST_F(FileSearchDlgTest, ControlsCarryTheirIdsAndTheListItsColumns) {
    EXPECT_EQ(dlg->objectName(), QStringLiteral("dlg_388"));
    for (int id : {1101, 1102, 1166, 1046}) {
        // The streamed id tells which control is missing, since the loop fails on the same line
        // for each of them.
        EXPECT_NE(dlg->findChild<QWidget*>(QStringLiteral("ctl_%1").arg(id)), nullptr) << id;
    }
    EXPECT_EQ(dlg->findChild<QLabel*>(QStringLiteral("ctl_1101"))->text(),
              QStringLiteral("Folder"));
    // The first two headings come from the string table, the other two are fixed texts.
    const QStringList headers{UiText(153), UiText(154), QStringLiteral("Start"),
                              QStringLiteral("End")};
    const int widths[] = {48, 310, 130, 80};
    ASSERT_EQ(list->columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(list->horizontalHeaderItem(c)->text(), headers[c]);
        EXPECT_EQ(list->columnWidth(c), widths[c]);
    }
    // Without this an unloaded string table could pass the heading check above, with an empty text
    // on both sides.
    EXPECT_FALSE(UiText(153).isEmpty());
    EXPECT_FALSE(dlg->HasChecked());

    // Embedded in a search window, the page is a child, not a window.
    QDialog search;
    // Create makes search the parent, so Qt deletes the page together with it and the raw pointer
    // needs no delete.
    auto* page = new CFileSearchDlg;
    ASSERT_TRUE(page->Create(&search));
    EXPECT_EQ(page->parentWidget(), &search);
    EXPECT_FALSE(page->isWindow());
}

TEST_F(FileSearchDlgTest, TheTreeStartsAtTheRootAndHomeAndOpensAFolderAtATime) {
    CFolderTreeCtrl* tree = dlg->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("/"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QDir::homePath());
    // The root already ends in its slash and must not get a second one, while the home folder has
    // one added.
    EXPECT_EQ(tree->GetFullPath(tree->topLevelItem(0)), QStringLiteral("/"));
    EXPECT_EQ(tree->GetFullPath(tree->topLevelItem(1)), QDir::homePath() + QLatin1Char('/'));

    QDir d(dir.path());
    // The names tell the two orders apart: byte order would give A, C, b, and an order that
    // ignores case gives A, b, C.
    ASSERT_TRUE(d.mkpath(QStringLiteral("b/deep")));
    ASSERT_TRUE(d.mkpath(QStringLiteral("A")));
    ASSERT_TRUE(d.mkpath(QStringLiteral("C")));
    // The temporary folder lies below the root, so SelectFolder has to open the tree down to it
    // before it can make its item the current one.
    ASSERT_TRUE(dlg->SelectFolder(Folder()));
    QTreeWidgetItem* item = tree->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(tree->GetFullPath(item), Folder());
    EXPECT_EQ(dlg->FolderText(), Folder());
    EXPECT_EQ(dlg->findChild<QLabel*>(QStringLiteral("ctl_1102"))->text(), Folder());

    item->setExpanded(true);
    ASSERT_EQ(item->childCount(), 3);
    // Case does not count in the order.
    EXPECT_EQ(item->child(0)->text(0), QStringLiteral("A"));
    EXPECT_EQ(item->child(1)->text(0), QStringLiteral("b"));
    EXPECT_EQ(item->child(2)->text(0), QStringLiteral("C"));
    // Only a folder with sub-folders shows an expand button (a blank child).
    EXPECT_EQ(item->child(0)->childCount(), 0);
    // Folder b holds "deep", but until b itself is opened just the blank child stands for it.
    ASSERT_EQ(item->child(1)->childCount(), 1);
    EXPECT_TRUE(item->child(1)->child(0)->text(0).isEmpty());
    EXPECT_EQ(tree->GetFullPath(item->child(1)), Folder() + QStringLiteral("b/"));

    // Folders made after the first opening show at the next one.
    ASSERT_TRUE(d.mkpath(QStringLiteral("A/new")));
    // Closing the folder drops its three children to a single one, and opening it again reads the
    // disk anew. That is how A/new, made in between, gives A a child.
    item->setExpanded(false);
    ASSERT_EQ(item->childCount(), 1);
    item->setExpanded(true);
    EXPECT_EQ(item->child(0)->childCount(), 1);

    EXPECT_FALSE(dlg->SelectFolder(Folder() + QStringLiteral("missing")));
    // The path is accepted with its closing slash, as here, and without it, as in the next line.
    EXPECT_TRUE(tree->HasSubFolders(Folder()));
    EXPECT_FALSE(tree->HasSubFolders(Folder() + QStringLiteral("C")));
}

TEST_F(FileSearchDlgTest, ATreeWithARootShowsItWholeOpenedOneLevel) {
    QDir d(dir.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("sub/deeper")));
    // A plain file beside the sub-folder: the tree must leave it out while files are not asked for
    // and show it last when they are.
    QFile file(d.filePath(QStringLiteral("note.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    CFolderTreeCtrl tree;
    const QString root = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(tree.DisplayTree(root, false));
    EXPECT_EQ(tree.RootPath(), root + QLatin1Char('/'));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree.topLevelItem(0);
    EXPECT_EQ(top->text(0), root);
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("sub"));
    EXPECT_EQ(tree.GetFullPath(top->child(0)), root + QStringLiteral("/sub/"));

    // With files shown they follow the folders.
    ASSERT_TRUE(tree.DisplayTree(root, true));
    // Fetched again and not reused, because the second DisplayTree may have replaced the items of
    // the first.
    top = tree.topLevelItem(0);
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(top->child(1)->text(0), QStringLiteral("note.txt"));

    EXPECT_FALSE(tree.DisplayTree(root + QStringLiteral("/missing"), false));
    EXPECT_FALSE(tree.ErrorText().isEmpty());
}

TEST_F(FileSearchDlgTest, EscAndEnterGoToTheSearchWindow) {
    // Counts the rejects and does not close, so the window stays open for the Enter key that
    // follows Esc.
    struct Search : QDialog {
        int rejected = 0;
        void reject() override { ++rejected; }
    } search;
    auto* play = new QPushButton(QStringLiteral("Play"), &search);
    play->setDefault(true);
    int plays = 0;
    QObject::connect(play, &QPushButton::clicked, [&plays] { ++plays; });
    auto* page = new CFileSearchDlg;
    page->Create(&search);
    // QDialog clicks its default button on Enter only while that button is visible, so the window
    // has to be shown first.
    search.show();
    QTest::keyClick(page->List(), Qt::Key_Escape);
    EXPECT_EQ(search.rejected, 1);
    // Esc must pass through to the search window; a page that handled it as a dialog of its own
    // would have hidden itself.
    EXPECT_TRUE(page->isVisible());
    QTest::keyClick(page->List(), Qt::Key_Return);
    EXPECT_EQ(plays, 1);
}

TEST_F(FileSearchDlgTest, SelectingAFolderListsItsRecordingsByChannelAndStart) {
    ASSERT_TRUE(
        Record(dir.filePath(QStringLiteral("ch3 1000.kvx")), 3, VideoFrames(k1000, 3, 4096)));
    ASSERT_TRUE(
        Record(dir.filePath(QStringLiteral("ch3 0950.kvx")), 3, VideoFrames(k1000 - 600, 3, 4096)));
    ASSERT_TRUE(
        Record(dir.filePath(QStringLiteral("ch2.kvx")), 2, VideoFrames(k1000 + 60, 3, 4096)));
    ASSERT_TRUE(
        Record(dir.filePath(QStringLiteral("ch1.kvx")), 1, VideoFrames(k1000 + 120, 3, 4096)));
    // Must not be listed. It is channel 1 at 10:00:00, so if it were accepted it would come first,
    // ahead of ch1.kvx at 10:02:00.
    ASSERT_TRUE(Record(dir.filePath(QStringLiteral("short.kvx")), 1, VideoFrames(k1000, 2, 2047)));
    ASSERT_TRUE(dlg->SelectFolder(Folder()));
    // The channel decides before the time: ch1 starts last of all, at 10:02:00, and still heads
    // the list. Within channel 3 the 09:50 recording comes before the 10:00 one.
    EXPECT_EQ(Column(1), (QStringList{"ch1.kvx", "ch2.kvx", "ch3 0950.kvx", "ch3 1000.kvx"}));
    EXPECT_EQ(Column(0), (QStringList{"", "", "", ""}));
    EXPECT_EQ(Text(2, 2), QStringLiteral("07-03-22 09-50-00"));
    // The end column shows the time without the date. Three frames reach from second 0 to second
    // 2.
    EXPECT_EQ(Text(2, 3), QStringLiteral("09-50-02"));
    EXPECT_EQ(Text(3, 2), QStringLiteral("07-03-22 10-00-00"));
    EXPECT_EQ(Text(3, 3), QStringLiteral("10-00-02"));
}

TEST_F(FileSearchDlgTest, ASeventeenthTickIsRefusedWithItsMessage) {
    MakeRecordings(17);
    ASSERT_TRUE(dlg->SelectFolder(Folder()));
    ASSERT_EQ(list->rowCount(), 17);
    for (int row = 0; row < 16; ++row) {
        Tick(row, true);
        EXPECT_EQ(Text(row, 0), QString::number(row + 1));
    }
    EXPECT_TRUE(messages.isEmpty());
    Tick(16, true);
    // Exactly one message: the page clears the refused box itself, and that change must not raise
    // another.
    EXPECT_EQ(messages, QStringList{UiText(157)});
    EXPECT_FALSE(UiText(157).isEmpty());
    EXPECT_EQ(list->item(16, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Text(16, 0), QString());
    ASSERT_TRUE(dlg->HasChecked());
    // One bit for each place, so all sixteen are taken and the refused row left no trace.
    EXPECT_EQ(dlg->Slots().Mask(), 0xFFFF);
    const auto files = dlg->CheckedFiles();
    ASSERT_EQ(files.size(), 16u);
    // Places count from 0 here, while the list shows them from 1: row 0 reads "1" and holds place
    // 0.
    EXPECT_EQ(files[0].place, 0);
    EXPECT_EQ(files[0].path, Folder() + QStringLiteral("r00.kvx"));
    EXPECT_EQ(files[15].place, 15);
    EXPECT_EQ(files[15].path, Folder() + QStringLiteral("r15.kvx"));

    // Freeing place 16 frees just it; the refused row may then take it.
    Tick(15, false);
    // Item gives the row that holds a place. Row 15 had the last one, so no later place had to
    // move up.
    EXPECT_EQ(dlg->Slots().Item(15), CFileSlots::kFree);
    EXPECT_EQ(dlg->Slots().Item(14), 14);
    Tick(16, true);
    EXPECT_EQ(Text(16, 0), QStringLiteral("16"));
    EXPECT_EQ(dlg->Slots().Path(15), Folder() + QStringLiteral("r16.kvx"));
}

TEST_F(FileSearchDlgTest, UntickingRenumbersTheLaterPlaces) {
    MakeRecordings(4);
    ASSERT_TRUE(dlg->SelectFolder(Folder()));
    // Places follow the order of ticking, not the rows: row 2 becomes 1, row 0 becomes 2 and row 3
    // becomes 3.
    Tick(2, true);
    Tick(0, true);
    Tick(3, true);
    EXPECT_EQ(Column(0), (QStringList{"2", "", "1", "3"}));
    // Place 1 falls free and the later ones move up: row 0 goes from 2 to 1, row 3 from 3 to 2.
    Tick(2, false);
    EXPECT_EQ(Column(0), (QStringList{"1", "", "", "2"}));
    ASSERT_TRUE(dlg->HasChecked());
    // The used places stay without gaps from bit 0 upwards, so two ticks always give 0x0003.
    EXPECT_EQ(dlg->Slots().Mask(), 0x0003);
    EXPECT_EQ(dlg->Slots().Item(0), 0);
    EXPECT_EQ(dlg->Slots().Path(1), Folder() + QStringLiteral("r03.kvx"));
    EXPECT_EQ(dlg->Slots().Item(2), CFileSlots::kFree);

    // A tick is acted on when its timer fires, and Play asking before then
    // still sees it.
    list->item(1, 0)->setCheckState(Qt::Checked);
    // No event has been processed since the box was set, so the timer cannot have fired. That is
    // why this step does not use Tick, which would wait for it.
    EXPECT_EQ(Text(1, 0), QString());
    // This call takes in the waiting tick, so it has to come before Mask and the text are read.
    EXPECT_TRUE(dlg->HasChecked());
    EXPECT_EQ(dlg->Slots().Mask(), 0x0007);
    EXPECT_EQ(Text(1, 0), QStringLiteral("3"));

    // Another folder starts with every place free.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("empty")));
    ASSERT_TRUE(dlg->SelectFolder(Folder() + QStringLiteral("empty")));
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(dlg->HasChecked());
}

TEST_F(FileSearchDlgTest, AMouseClickOnTheCheckBoxTicksTheRow) {
    MakeRecordings(2);
    ASSERT_TRUE(dlg->SelectFolder(Folder()));
    QStyleOptionViewItem opt;
    opt.initFrom(list->viewport());
    opt.rect = list->visualItemRect(list->item(1, 0));
    // The style reserves room for a check box only when this feature is set; without it the
    // rectangle would not be that of the box.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    // Waits for the visible result and not for the timer, so the whole path from the mouse to the
    // number is covered.
    ASSERT_TRUE(WaitFor([&] { return Text(1, 0) == QStringLiteral("1"); }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_TRUE(WaitFor([&] { return Text(1, 0).isEmpty(); }));
    EXPECT_FALSE(dlg->HasChecked());
}

TEST_F(FileSearchDlgTest, ClickingAColumnTwiceSortsItDescendingAndFreesEveryPlace) {
    // Channel order gives b, C, a and start order gives C (09:00), a (10:00), b (10:01), so the
    // first sort has to move rows.
    ASSERT_TRUE(Record(dir.filePath(QStringLiteral("b.kvx")), 1, VideoFrames(k1000 + 60, 3, 4096)));
    ASSERT_TRUE(
        Record(dir.filePath(QStringLiteral("C.kvx")), 2, VideoFrames(k1000 - 3600, 3, 4096)));
    ASSERT_TRUE(Record(dir.filePath(QStringLiteral("a.kvx")), 3, VideoFrames(k1000, 3, 4096)));
    ASSERT_TRUE(dlg->SelectFolder(Folder()));
    EXPECT_EQ(Column(1), (QStringList{"b.kvx", "C.kvx", "a.kvx"}));
    Tick(0, true);
    Tick(2, true);

    // Column 0 sorts nothing and keeps the ticks.
    ClickHeader(0);
    EXPECT_EQ(Column(0), (QStringList{"1", "", "2"}));

    ClickHeader(2);
    EXPECT_EQ(Column(1), (QStringList{"C.kvx", "a.kvx", "b.kvx"}));
    EXPECT_EQ(dlg->SortColumn(), 2);
    EXPECT_TRUE(dlg->SortAscending());
    EXPECT_EQ(Column(0), (QStringList{"", "", ""}));
    for (int r = 0; r < 3; ++r) {
        // The boxes are checked as well as the numbers, because a box left ticked beside an empty
        // number would no longer match the places.
        EXPECT_EQ(list->item(r, 0)->checkState(), Qt::Unchecked);
    }
    EXPECT_FALSE(dlg->HasChecked());

    // Takes a place again, so the second click has something to free too.
    Tick(1, true);
    ClickHeader(2);
    EXPECT_EQ(Column(1), (QStringList{"b.kvx", "a.kvx", "C.kvx"}));
    EXPECT_EQ(Column(2),
              (QStringList{"07-03-22 10-01-00", "07-03-22 10-00-00", "07-03-22 09-00-00"}));
    EXPECT_FALSE(dlg->SortAscending());
    EXPECT_EQ(Column(0), (QStringList{"", "", ""}));
    EXPECT_FALSE(dlg->HasChecked());

    // Another column starts ascending; names compare byte by byte.
    ClickHeader(1);
    // Upper case comes first in byte order, "C" being 67 and "a" 97. The folder tree orders its
    // names without regard to case.
    EXPECT_EQ(Column(1), (QStringList{"C.kvx", "a.kvx", "b.kvx"}));
    EXPECT_TRUE(dlg->SortAscending());

    // A tick after the sort names the file now in that row.
    Tick(1, true);
    ASSERT_TRUE(dlg->HasChecked());
    // Row 1 held a.kvx before and after this sort, but place 0 had been freed, so the path must
    // come from the new tick.
    EXPECT_EQ(dlg->Slots().Path(0), Folder() + QStringLiteral("a.kvx"));
}

}  // namespace
