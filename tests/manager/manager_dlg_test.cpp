// The manager's main window and its dialogs, offscreen, over a fresh program
// folder: the tree and its drops, the buttons, the pages, the server and
// virtual-server dialogs, the group page and the password dialog.
#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/CLaunchToken.h"
#include "common/CProgramPassword.h"
#include "common/db/CLoginPwCipher.h"
#include "common/db/CUiStringTable.h"
#include "db/db_test_util.h"
#include "manager/devices/CGroupNameDlg.h"
#include "manager/devices/CGroupPage.h"
#include "manager/devices/CServerEditDlg.h"
#include "manager/devices/CServerInfoPage.h"
#include "manager/devices/CVirtualServerDlg.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/main/CManagerApp.h"
#include "manager/main/CManagerDlg.h"
#include "manager/main/CManagerTree.h"
#include "manager/main/CPasswordDlg.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocRecords.h"
#include "platform/settings.h"
#include "platform/window_link.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

using Notice = std::tuple<int, int, int>;  // kind, action, index

// The main window with its change notices recorded instead of sent, and how
// many channel rows the server had when its notice went.
class RecordingDlg : public CManagerDlg {
public:
    using CManagerDlg::CManagerDlg;
    // Counts the channel rows at the moment of the notice, so a test can tell whether the rows
    // were written before it. notices and channelRows grow together, one entry each per call. For
    // a group notice index is a group's number, and the count next to it has no meaning.
    void NotifyViewer(int kind, int action, int index) override {
        notices.emplace_back(kind, action, index);
        channelRows.push_back(
            kxtest::Raw(ProgramFolder() + "Manzor.mdb",
                        QStringLiteral("SELECT COUNT(*) FROM Channel WHERE ServerIndex = %1 AND "
                                       "UseChannel = 1")
                            .arg(index))
                .toInt());
    }
    std::vector<Notice> notices;
    std::vector<int> channelRows;
};

// A test calls Open itself, so it can first put a data file into the folder or set m_promptAnswer.
// Message boxes are answered with m_answer, Ok by default, which also says yes to the delete
// questions.
class ManagerDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CLoginPwCipher::SetKeyFilePath(m_dir.filePath("keys/loginpw.key"));
        m_previous = SetManagerMessageRunner(
            [this](QWidget*, const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
                m_messages.push_back(text);
                return m_answer;
            });
    }
    void TearDown() override {
        m_dlg.reset();
        SetManagerMessageRunner(m_previous);
    }

    QString Folder() const { return m_dir.path() + QStringLiteral("/"); }
    QString DbPath() const { return Folder() + QStringLiteral("Manzor.mdb"); }
    QString Ini() const { return m_dir.filePath("Kestrin.ini"); }
    QVariant Sql(const QString& sql) const { return kxtest::Raw(DbPath(), sql); }

    // Builds, shows and starts the window over the test's folder. By default it counts as started
    // by the viewer, which leaves out the password prompt; Open(false) brings the prompt, answered
    // by m_promptAnswer and counted in m_prompts.
    CManagerDlg& Open(bool viewerCall = true) {
        CManagerDlg::Options o;
        o.programFolder = Folder();
        o.settingsFile = Ini();
        o.viewerCall = viewerCall;
        o.autoStart = false;
        m_dlg = std::make_unique<RecordingDlg>(o);
        m_dlg->SetLoginPrompt([this](CManagerDlg&) {
            ++m_prompts;
            return m_promptAnswer;
        });
        m_dlg->show();
        m_dlg->OnStartTimer();
        return *m_dlg;
    }

    // Flattens the two levels of the tree in display order; two leading spaces mark a server. A
    // group B holding dvr gives "B" and then "  dvr".
    QStringList TreeText() const {
        QStringList out;
        QTreeWidget* t = m_dlg->Tree();
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            out << t->topLevelItem(i)->text(0);
            for (int j = 0; j < t->topLevelItem(i)->childCount(); ++j) {
                out << QStringLiteral("  ") + t->topLevelItem(i)->child(j)->text(0);
            }
        }
        return out;
    }

    // Adds a real server through the server dialog.
    CInfoServer* AddThroughDialog(const QString& name, const QString& ip, int port,
                                  const QString& mac = QString(), int group = 0) {
        // The dialog is shown but its loop is never run: the fields are filled and OnApply is
        // called directly. group is the position in the combo box, not the group's m_nIndex.
        CServerEditDlg dlg(m_dlg.get(), m_dlg.get());
        dlg.show();
        dlg.findChild<QComboBox*>("ctl_1013")->setCurrentIndex(group);
        dlg.findChild<QLineEdit*>("ctl_1014")->setText(name);
        dlg.findChild<QLineEdit*>("ctl_1009")->setText(ip);
        dlg.findChild<QLineEdit*>("ctl_1010")->setText(QString::number(port));
        dlg.findChild<QLineEdit*>("ctl_1005")->setText(mac);
        dlg.findChild<QLineEdit*>("ctl_1015")->setText("57193846");
        dlg.OnApply();
        // A refusal leaves the dialog open with its result still at QDialog's initial 0, which is
        // Rejected, so the caller gets null. An accepted server is kept by the window's lists and
        // outlives this dialog.
        return dlg.result() == QDialog::Accepted ? dlg.Server() : nullptr;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<RecordingDlg> m_dlg;
    ManagerMessageRunner m_previous;
    QStringList m_messages;
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
    int m_prompts = 0;
    bool m_promptAnswer = true;
};

TEST_F(ManagerDlgTest, FreshFolderShowsTheDefaultGroupTitleAndButtonTexts) {
    CManagerDlg& dlg = Open();
    EXPECT_EQ(dlg.objectName(), "dlg_102");
    EXPECT_EQ(dlg.windowTitle(), "Manzor ver 1.3.3");
    EXPECT_EQ(TreeText(), QStringList{U("신규 서버")});
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM \"Group\"").toInt(), 1);
    EXPECT_EQ(dlg.Button(1001)->text(), U("그룹\n추가"));
    EXPECT_EQ(dlg.Button(1008)->text(), U("가상서버\n추가"));
    EXPECT_EQ(dlg.Button(1009)->text(), UiText(8));
    // The group page shows at start, with the group's name as the caption.
    EXPECT_EQ(dlg.CurrentPage(), CManagerDlg::kGroupPage);
    EXPECT_TRUE(dlg.GroupPage()->isVisible());
    EXPECT_FALSE(dlg.Button(1003)->isEnabled());  // the last group stays
    EXPECT_TRUE(dlg.Button(1002)->isEnabled());
    EXPECT_EQ(m_prompts, 0);  // started by the viewer

    // Esc and Enter do not end the window.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    // A plain QDialog rejects itself on Escape and clicks its default button on Enter, so the
    // window has to swallow both keys to stay open.
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(ManagerDlgTest, ADataFileThatCannotBeOpenedIsToldInABox) {
    QFile junk(DbPath());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // SQLite knows its files by their header; 4096 bytes of x have none, which gives the error
    // quoted below. The junk must be there before Open, or the window would make a fresh file.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    CManagerDlg& dlg = Open();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], QStringLiteral("The data file could not be opened because of this "
                                            "error: \nfile is not a database"));
}

TEST_F(ManagerDlgTest, CallViewerStartsKestrinWithManacallOrSaysItIsMissing) {
    CManagerDlg& dlg = Open();
    QStringList calls;
    bool starts = true;
    // Captures starts by reference, so the flag flipped below makes the same starter fail on the
    // second call. The third argument is ignored.
    dlg.SetViewerStarter([&](const QString& program, const QString& argument, const QString&) {
        calls << program << argument;
        return starts;
    });
    dlg.OnCallViewer();
    EXPECT_EQ(calls, (QStringList{Folder() + "Kestrin", "MANACALL"}));
    EXPECT_TRUE(m_messages.isEmpty());
    starts = false;
    dlg.OnCallViewer();
    EXPECT_EQ(m_messages, QStringList{UiText(171)});
    EXPECT_TRUE(dlg.isVisible());

    // Without a starter of the test's, a folder without the viewer says the same.
    CManagerDlg::Options o;
    o.programFolder = Folder();
    o.settingsFile = Ini();
    o.viewerCall = true;
    o.autoStart = false;
    CManagerDlg plain(o);
    plain.OnCallViewer();
    EXPECT_EQ(m_messages.size(), 2);
    EXPECT_EQ(m_messages.back(), UiText(171));

    // The close box ends the window as the exit button does.
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(ManagerDlgTest, StartUpPromptAndTheMendedCloseText) {
    {
        // The block closes this database before the window opens the same file.
        CDaoDatabase db;
        db.Open(DbPath());
        // Plants the misspelt text in the stored string; the button must come up as Close all the
        // same.
        db.Execute("UPDATE StringData SET StrData = 'Clsoe' WHERE Program = 2 AND StrIndex = 90");
    }
    m_promptAnswer = false;
    CManagerDlg& dlg = Open(false);
    EXPECT_EQ(dlg.Button(2)->text(), "Close");
    EXPECT_EQ(m_prompts, 1);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(ManagerDlgTest, ServersJoinTheTreeWithTheirLabelsAndDropsMoveOnlyOntoAnotherGroup) {
    CManagerDlg& dlg = Open();
    CGroupInfo* second = dlg.Store().AddGroup("B");
    dlg.FillTree();
    CInfoServer* named = AddThroughDialog("dvr", "10.0.0.1", 4000);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM Channel WHERE ServerIndex = %1")
                      .arg(named->m_nIndex))
                  .toInt(),
              16);
    // The MAC field was left empty; the row holds zeros, which stand for an unknown MAC.
    EXPECT_EQ(Sql("SELECT MAC FROM ServerList").toString(), "00:00:00:00:00:00");
    // The label falls back from the name to the address to the MAC.
    CInfoServer* noName = AddThroughDialog("x", "10.0.0.2", 4000);
    noName->m_strName.clear();
    CInfoServer* nothing = AddThroughDialog("y", "", 4000, "00:1a:2b:3c:4d:5e");
    ASSERT_EQ(nothing, nullptr);  // a fixed address needs one
    m_messages.clear();
    dlg.FillTree();
    EXPECT_EQ(TreeText(), (QStringList{U("신규 서버"), "  dvr", "  10.0.0.2", "B"}));
    noName->m_strIP.clear();
    noName->m_strMAC = "00:1A:2B:3C:4D:5E";
    dlg.FillTree();
    EXPECT_EQ(TreeText()[2], "  00:1A:2B:3C:4D:5E");

    // Items are fetched after the last FillTree, so they belong to the tree as it now stands.
    // m_hTreeItem does not have the item's type and has to be cast.
    auto* serverItem = static_cast<QTreeWidgetItem*>(named->m_hTreeItem);
    auto* ownGroup = serverItem->parent();
    auto* otherServer = static_cast<QTreeWidgetItem*>(noName->m_hTreeItem);
    auto* target = static_cast<QTreeWidgetItem*>(second->m_hTreeItem);
    const QStringList before = TreeText();
    // Four drops are refused: onto the server's own group, onto another server, onto empty space,
    // and of a group. Together they must leave the tree as it was.
    EXPECT_FALSE(dlg.DropServer(serverItem, ownGroup));
    EXPECT_FALSE(dlg.DropServer(serverItem, otherServer));
    EXPECT_FALSE(dlg.DropServer(serverItem, nullptr));
    EXPECT_FALSE(dlg.DropServer(ownGroup, target));  // a group is not dragged
    EXPECT_EQ(TreeText(), before);
    EXPECT_TRUE(dlg.DropServer(serverItem, target));
    EXPECT_EQ(TreeText(), (QStringList{U("신규 서버"), "  00:1A:2B:3C:4D:5E", "B", "  dvr"}));
    EXPECT_EQ(Sql(QStringLiteral("SELECT GroupIndex FROM ServerList WHERE \"Index\" = %1")
                      .arg(named->m_nIndex))
                  .toInt(),
              second->m_nIndex);
    EXPECT_EQ(dlg.SelectedGroup(), second);
    EXPECT_EQ(dlg.CurrentPage(), CManagerDlg::kGroupPage);
}

TEST_F(ManagerDlgTest, PagesShowOneAtATimeWithTheirCaptions) {
    CManagerDlg& dlg = Open();
    std::vector<QWidget*> setup;
    // setup holds the pages in enum order from kScreenPage on, so setup[2] is kEventPage and
    // setup[5] is kBasicPage.
    for (int page = CManagerDlg::kScreenPage; page < CManagerDlg::kPages; ++page) {
        // Made without a parent: SetSetupPage puts the widget into the page frame, and Qt then
        // deletes it with the frame. It must stay hidden until its page is shown.
        auto* w = new QWidget;
        dlg.SetSetupPage(page, w);
        EXPECT_EQ(w->parentWidget(), dlg.PageFrame());
        EXPECT_FALSE(w->isVisible());
        setup.push_back(w);
    }
    CInfoServer* s = AddThroughDialog("dvr", "127.0.0.1", 1);
    ASSERT_NE(s, nullptr);
    dlg.SelectServer(s);
    dlg.ShowPage(CManagerDlg::kEventPage);
    EXPECT_TRUE(setup[2]->isVisible());
    EXPECT_FALSE(dlg.GroupPage()->isVisible());
    // The caption is the selected server's name, a dash and the page's title. It is read as a
    // property, so the widget's class does not matter.
    EXPECT_EQ(dlg.findChild<QWidget*>("ctl_1025")->property("text").toString(),
              "dvr - Event Setup");
    dlg.ShowPage(CManagerDlg::kBasicPage);
    EXPECT_FALSE(setup[2]->isVisible());
    EXPECT_TRUE(setup[5]->isVisible());
    EXPECT_EQ(dlg.CurrentPage(), CManagerDlg::kBasicPage);
}

TEST_F(ManagerDlgTest, DeletingTheSelectedServerOrItsGroupClearsTheSelection) {
    CManagerDlg& dlg = Open();
    CGroupInfo* second = dlg.Store().AddGroup("B");
    dlg.FillTree();
    // The last argument puts both servers into the second group. They share an address and differ
    // in the port, which is enough not to be duplicates.
    CInfoServer* a = AddThroughDialog("a", "127.0.0.1", 1, QString(), 1);
    CInfoServer* b = AddThroughDialog("b", "127.0.0.1", 2, QString(), 1);
    ASSERT_NE(b, nullptr);
    dlg.SelectServer(a);
    // The page decides what the delete button takes: here it is the selected server, while on the
    // group page it is the ticked rows.
    dlg.ShowPage(CManagerDlg::kInfoPage);
    dlg.OnServerDelete();
    // The sibling becomes the selection.
    EXPECT_EQ(dlg.SelectedServer(), b);
    EXPECT_FALSE(dlg.Lists().HasServer(a));
    EXPECT_EQ(m_messages.size(), 1);

    m_messages.clear();
    dlg.OnTreeClicked(static_cast<QTreeWidgetItem*>(second->m_hTreeItem));
    ASSERT_EQ(dlg.SelectedGroup(), second);
    // With a server selected, the group delete takes the group that server is in, together with
    // its servers and their channel rows.
    dlg.SelectServer(b);
    dlg.OnGroupDelete();
    EXPECT_EQ(dlg.SelectedServer(), nullptr);
    EXPECT_NE(dlg.SelectedGroup(), second);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM ServerList").toInt(), 0);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Channel").toInt(), 0);
    EXPECT_EQ(TreeText(), QStringList{U("신규 서버")});
    // The last group cannot go.
    dlg.OnGroupDelete();
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM \"Group\"").toInt(), 1);
}

TEST_F(ManagerDlgTest, ServerDialogRefusalsKeepTheDialogOpenAndWriteNothing) {
    CManagerDlg& dlg = Open();
    ASSERT_NE(AddThroughDialog("dvr", "10.0.0.1", 4000), nullptr);
    m_messages.clear();
    EXPECT_EQ(AddThroughDialog("DVR", "10.0.0.9", 4000), nullptr);  // name taken, any case
    EXPECT_EQ(AddThroughDialog("other", "10.0.0.1", 4000), nullptr);
    EXPECT_EQ(AddThroughDialog("a/b", "10.0.0.3", 4000), nullptr);
    // The order follows the three tries: 177 for the taken name, 179 for the taken address and
    // port, 174 for the slash in the name.
    EXPECT_EQ(m_messages, (QStringList{UiText(177), UiText(179), UiText(174)}));
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM ServerList").toInt(), 1);
    EXPECT_EQ(dlg.Lists().ServerList().size(), 1u);

    // Name and memo keep the right; a new port drops it.
    CInfoServer* s = dlg.Lists().ServerList()[0];
    s->m_byRight = 1;
    dlg.Database()->Execute("UPDATE ServerList SET \"Right\" = 1");
    CServerEditDlg edit(&dlg, s, &dlg);
    edit.show();
    EXPECT_EQ(edit.windowTitle(), "Edit server - dvr");
    edit.findChild<QPlainTextEdit*>("ctl_1012")->setPlainText(QString(250, QLatin1Char('m')));
    EXPECT_EQ(edit.findChild<QPlainTextEdit*>("ctl_1012")->toPlainText().size(), 200);
    edit.OnApply();
    EXPECT_EQ(s->m_byRight, 1);
    CServerEditDlg edit2(&dlg, s, &dlg);
    edit2.show();
    // Only the port changes, from 4000 to 4100. The right belonged to the device at the old port,
    // so it falls back to 0 in the object and in the row.
    edit2.findChild<QLineEdit*>("ctl_1010")->setText("4100");
    edit2.OnApply();
    EXPECT_EQ(s->m_byRight, 0);
    EXPECT_EQ(Sql("SELECT \"Right\" FROM ServerList").toInt(), 0);
}

// Two servers in one group, 16 and 4 channels.
TEST_F(ManagerDlgTest, VirtualServerFromAGroupOfTwentyChannels) {
    CManagerDlg& dlg = Open();
    CInfoServer* dvr = AddThroughDialog("dvr", "127.0.0.1", 1);
    CInfoServer* vs = AddThroughDialog("vs", "127.0.0.1", 2);
    ASSERT_NE(vs, nullptr);
    // No device answers here, so the models are set by hand. SetMaxChannel then works out the
    // channel counts, 16 for 8001 and 4 for 2002; it has to run before the dialog builds its tree.
    dvr->m_strModel = "8001";
    vs->m_strModel = "2002";
    dvr->SetMaxChannel();
    vs->SetMaxChannel();

    CVirtualServerDlg v(&dlg, &dlg);
    v.SetSettleMs(10);
    v.show();
    QTreeWidget* tree = v.Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* group = tree->topLevelItem(0);
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(group->child(0)->childCount(), 16);
    EXPECT_EQ(group->child(1)->childCount(), 4);
    // The group offers 20 channels for 16 rows. dvr comes first and takes all sixteen, so nothing
    // is left for vs; it ends up unticked, and so does the group.
    group->setCheckState(0, Qt::Checked);  // as a click on the group's box
    EXPECT_FALSE(v.Rows().HasFreeRow());
    EXPECT_EQ(group->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(group->child(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(group->child(1)->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(group->checkState(0), Qt::Unchecked);  // not everything below is ticked
    EXPECT_EQ(v.List()->topLevelItem(15)->text(2), "dvr : 16 CH");

    // A 17th channel stays unticked.
    group->child(1)->child(0)->setCheckState(0, Qt::Checked);
    // The dialog undoes the tick because no row is free.
    EXPECT_EQ(group->child(1)->child(0)->checkState(0), Qt::Unchecked);
    // Row 1 up does nothing; row 2 up swaps with row 1.
    v.List()->topLevelItem(0)->setSelected(true);
    v.OnMoveUp();
    EXPECT_EQ(v.List()->topLevelItem(0)->text(1), "1 CH");
    v.List()->clearSelection();
    v.List()->topLevelItem(1)->setSelected(true);
    v.OnMoveUp();
    EXPECT_EQ(v.List()->topLevelItem(0)->text(1), "2 CH");
    // The selection travels with the moved channel, which is why the removal below hits 2 CH and
    // not 1 CH.
    EXPECT_TRUE(v.List()->topLevelItem(0)->isSelected());
    // Remove empties the row and unticks its channel.
    v.OnRemove();
    EXPECT_EQ(v.List()->topLevelItem(0)->text(1), "-");
    EXPECT_EQ(group->child(0)->child(1)->checkState(0), Qt::Unchecked);

    v.findChild<QLineEdit*>("ctl_1014")->setText(U("가상"));
    v.OnApply();
    ASSERT_EQ(v.result(), QDialog::Accepted);
    CInfoServer* made = v.Server();
    EXPECT_EQ(made->m_strLoginID, "molva");
    EXPECT_EQ(made->m_strLoginPW, "molva");  // the default of the devices below the DVRs
    // Sixteen rows were filled and one was emptied without a refill, which leaves 15 in use,
    // pointing to dvr through Real_Server.
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM Channel WHERE ServerIndex = %1 AND "
                                 "UseChannel = 1 AND Real_Server = %2")
                      .arg(made->m_nIndex)
                      .arg(dvr->m_nIndex))
                  .toInt(),
              15);
    EXPECT_EQ(Sql(QStringLiteral("SELECT Model || Memo FROM ServerList WHERE \"Index\" = %1")
                      .arg(made->m_nIndex))
                  .toString(),
              "FF00Virtual Server");
}

TEST_F(ManagerDlgTest, GroupPageTicksAndSorts) {
    CManagerDlg& dlg = Open();
    CInfoServer* a = AddThroughDialog("a", "10.0.0.3", 1);
    CInfoServer* b = AddThroughDialog("b", "10.0.0.1", 1);
    CInfoServer* c = AddThroughDialog("c", "10.0.0.2", 1);
    ASSERT_NE(c, nullptr);
    dlg.ShowGroup();
    CGroupPage* page = dlg.GroupPage();
    QTreeWidget* list = page->List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Tick rows 1 and 2, then untick row 1: the second row's server is selected.
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // The selection is the first ticked row's server: a tick on a gives a, ticks on a and b still
    // give a, and b alone gives b.
    EXPECT_EQ(dlg.SelectedServer(), a);
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dlg.SelectedServer(), a);
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(dlg.SelectedServer(), b);
    // The Name header inverts every tick.
    page->OnHeaderClicked(CGroupPage::kName);
    // Only b was ticked, so the inversion ticks a and c, and a is again the first.
    EXPECT_EQ(page->TickedCount(), 2);
    EXPECT_EQ(dlg.SelectedServer(), a);
    // The IP header sorts up, then down.
    page->OnHeaderClicked(CGroupPage::kIP);
    // By address the order is b, c, a, as the last numbers are 1, 2 and 3; the second click turns
    // it round.
    EXPECT_EQ(page->ServerAt(0), b);
    page->OnHeaderClicked(CGroupPage::kIP);
    EXPECT_EQ(page->ServerAt(0), a);
    // The delete button deletes the ticked rows after the question.
    dlg.OnServerDelete();
    // The ticks stayed with their servers through both sorts, so a and c go and one row is left.
    // Nothing is ticked any more, hence no selection.
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.Lists().ServerList().size(), 1u);
    EXPECT_EQ(m_messages.back(), UiText(210));
    EXPECT_EQ(dlg.SelectedServer(), nullptr);
}

TEST_F(ManagerDlgTest, InformationPageShowsAVirtualServerAndOpensACheckedHomepage) {
    CManagerDlg& dlg = Open();
    CInfoServer* cam = AddThroughDialog("cam", "127.0.0.1", 1);
    ASSERT_NE(cam, nullptr);
    cam->m_strModel = "4001";
    cam->m_byRight = 1;
    cam->m_wWebPort = 8080;
    std::vector<QUrl> opened;
    // The opener is static and refers to the local list opened, so it is taken out again at the
    // end of the test, before that list is gone.
    CServerInfoPage::SetUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    CServerInfoPage* page = dlg.InfoPage();
    // A device's channel name is shown as text, never as mark-up.
    dlg.Store().RenameChannel(static_cast<CChannelInfo*>(cam->m_pChannel[0]), "<img src=x>");
    page->Fill(cam);
    auto* name = page->findChild<QLabel*>("ctl_1498");
    EXPECT_EQ(name->text(), "<img src=x>");
    // A QLabel guesses the format by default and would render the img tag, so PlainText has to be
    // set.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(page->findChild<QLabel*>("ctl_1519")->textFormat(), Qt::PlainText);
    EXPECT_FALSE(page->findChild<QPushButton*>("ctl_1017")->isHidden());
    EXPECT_TRUE(page->OnHomepage());
    cam->m_strSWRIP = "1.2.3.4/x";
    // With m_bySWRUse set the page takes m_strSWRIP in place of the first address. Its slash makes
    // it more than a bare address, so nothing is opened and the list keeps its one entry.
    cam->m_bySWRUse = 1;
    page->Fill(cam);
    EXPECT_FALSE(page->OnHomepage());  // not an address we open
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "http://127.0.0.1:8080");
    CServerInfoPage::SetUrlOpener({});
}

// The program password: the earlier cipher form unlocks in any case and is
// replaced by a hash; a new password is stored as a hash; a failed store says so.
TEST_F(ManagerDlgTest, PasswordDialogChecksMigratesAndStores) {
    Open();
    struct Fixture {
        const char* stored;
        const char* typed;
    };
    // Both strings are in the earlier form, the second with a space in it. The typed words are in
    // upper and mixed case, as the check does not look at case.
    const Fixture fixtures[] = {{"28aa42027c013472", "ABCDE"}, {"baebec 9f4ae7814", "PeLtO"}};
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.stored);
        platform::Settings settings(Ini());
        // Overwrites the hash that the round before left in the same file, so each round starts
        // from the cipher form.
        settings.SetPassword(QString::fromLatin1(f.stored));
        CProgramPassword password(settings);
        ASSERT_EQ(password.StoredForm(), CProgramPassword::Form::Cipher);
        CPasswordDlg dlg(password);
        dlg.findChild<QLineEdit*>("ctl_1001")->setText("wrong");
        dlg.OnCheck();
        EXPECT_EQ(m_messages.back(), UiText(197));
        EXPECT_FALSE(dlg.findChild<QPushButton*>("ctl_1166")->isEnabled());
        dlg.findChild<QLineEdit*>("ctl_1001")->setText(QString::fromLatin1(f.typed));
        dlg.OnCheck();
        EXPECT_TRUE(dlg.findChild<QPushButton*>("ctl_1166")->isEnabled());
        EXPECT_TRUE(dlg.findChild<QLineEdit*>("ctl_1001")->isReadOnly());
        EXPECT_EQ(password.StoredForm(), CProgramPassword::Form::Hash);
        EXPECT_TRUE(settings.Password().startsWith("pbkdf2-sha256$"));
        EXPECT_TRUE(password.Verify(QString::fromLatin1(f.typed).toLower()));
    }

    // The file still holds the hash from the last round, so that round's word opens this dialog,
    // here typed all in upper case.
    platform::Settings settings(Ini());
    CProgramPassword password(settings);
    CPasswordDlg dlg(password);
    dlg.findChild<QLineEdit*>("ctl_1001")->setText("PELTO");
    dlg.OnCheck();
    EXPECT_EQ(dlg.findChild<QLineEdit*>("ctl_1257")->maxLength(), 16);
    dlg.findChild<QLineEdit*>("ctl_1257")->setText("abcd");
    dlg.findChild<QLineEdit*>("ctl_1258")->setText("abcd");
    dlg.OnStore();
    EXPECT_EQ(m_messages.back(), UiText(198));
    dlg.findChild<QLineEdit*>("ctl_1257")->setText("NewPass1");
    // The two entries differ only in case and are refused, though Verify further down takes the
    // stored password in lower case.
    dlg.findChild<QLineEdit*>("ctl_1258")->setText("newpass1");
    dlg.OnStore();
    EXPECT_EQ(m_messages.back(), UiText(197));  // compared as typed
    dlg.findChild<QLineEdit*>("ctl_1257")->setText("NewPass1");
    dlg.findChild<QLineEdit*>("ctl_1258")->setText("NewPass1");
    dlg.OnStore();
    EXPECT_EQ(m_messages.back(), UiText(199));
    EXPECT_TRUE(password.Verify("newpass1"));
    EXPECT_TRUE(dlg.findChild<QPushButton*>("ctl_1081")->isEnabled());

    // The stored hash checks with an independent PBKDF2.
    const QString stored = settings.Password();
    // The stored form has four parts split by a dollar sign: the scheme, the iteration count, the
    // salt and the hash, the last two in base64.
    const QStringList parts = stored.split('$');
    ASSERT_EQ(parts.size(), 4);
    // Python computes the hash from the lower-case word although it was typed with capitals, which
    // shows that the case is folded before hashing.
    QProcess py;
    py.start("python3", {"-c",
                         "import hashlib,base64,sys\n"
                         "it,salt,h=int(sys.argv[1]),base64.b64decode(sys.argv[2]),"
                         "base64.b64decode(sys.argv[3])\n"
                         "print(hashlib.pbkdf2_hmac('sha256',b'newpass1',salt,it)==h)",
                         parts[1], parts[2], parts[3]});
    ASSERT_TRUE(py.waitForFinished(60000));
    EXPECT_EQ(QString::fromLatin1(py.readAllStandardOutput()).trimmed(), "True");
    EXPECT_GE(parts[1].toInt(), 100000);

    // A settings file that cannot be written (its lock cannot be taken): the
    // failure is reported.
    const QString blocked = m_dir.filePath("blocked");
    ASSERT_TRUE(QDir().mkpath(blocked + "/Kestrin.ini.lock"));  // a folder where the lock goes
    platform::Settings unwritable(blocked + "/Kestrin.ini");
    CProgramPassword stuck(unwritable);
    CPasswordDlg failing(stuck);
    // No settings file exists at that path, so the default password applies and opens the dialog;
    // only the later store fails.
    failing.findChild<QLineEdit*>("ctl_1001")->setText("pelto");
    failing.OnCheck();
    failing.findChild<QLineEdit*>("ctl_1257")->setText("another");
    failing.findChild<QLineEdit*>("ctl_1258")->setText("another");
    failing.OnStore();
    EXPECT_EQ(m_messages.back(), UiText(212));
    EXPECT_NE(m_messages.back(), UiText(199));

    // One that cannot be read holds no password: the default does not open it.
    ASSERT_TRUE(QDir().mkpath(blocked + "/Unreadable.ini"));  // a folder where the file should be
    platform::Settings unreadable(blocked + "/Unreadable.ini");
    CProgramPassword none(unreadable);
    CPasswordDlg refusing(none);
    refusing.findChild<QLineEdit*>("ctl_1001")->setText("pelto");
    // Unlike the missing file above, there is something at this path that cannot be read, and then
    // the default is refused too.
    refusing.OnCheck();
    EXPECT_EQ(m_messages.back(), UiText(197));
}

// Fills and confirms the next modal dialog from inside its own loop.
void OnNextModal(const std::function<void(QWidget*)>& act) {
    // A modal dialog blocks its caller, so the timer is started first and fires once the dialog's
    // own loop runs. act is copied, since the reference may be gone by then. With no modal window
    // it does nothing, so the call must come right before the dialog opens.
    QTimer::singleShot(0, [act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            act(modal);
        }
    });
}

TEST_F(ManagerDlgTest, EveryChangeIsAnnouncedOnceAfterItsRowsAreWritten) {
    CManagerDlg& dlg = Open();
    std::vector<Notice>& seen = m_dlg->notices;
    seen.clear();
    CInfoServer* a = AddThroughDialog("a", "127.0.0.1", 1);
    ASSERT_NE(a, nullptr);
    // A notice is kind, action and index: kind 0 is a group and 1 a server; action 0 is added, 1
    // changed, 2 deleted.
    EXPECT_EQ(seen.back(), Notice(1, 0, a->m_nIndex));
    EXPECT_EQ(m_dlg->channelRows.back(), 16);

    CServerEditDlg edit(&dlg, a, &dlg);
    edit.show();
    edit.findChild<QLineEdit*>("ctl_1014")->setText("a2");
    edit.OnApply();
    EXPECT_EQ(seen.back(), Notice(1, 1, a->m_nIndex));

    // A virtual server is announced by its dialog alone, after its rows.
    const std::size_t before = seen.size();
    CVirtualServerDlg v(&dlg, &dlg);
    v.SetSettleMs(10);
    v.show();
    // Ticks one channel, the fifth of server a, so a single used row is expected below.
    v.Tree()->topLevelItem(0)->child(0)->child(4)->setCheckState(0, Qt::Checked);
    v.findChild<QLineEdit*>("ctl_1014")->setText("v");
    v.OnApply();
    // Exactly one more notice: the dialog announces once, although it writes the server and its
    // channel rows.
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back(), Notice(1, 0, v.Server()->m_nIndex));
    EXPECT_EQ(m_dlg->channelRows.back(), 1);

    OnNextModal([](QWidget* modal) {
        modal->findChild<QLineEdit*>("ctl_1014")->setText("B");
        static_cast<CGroupNameDlg*>(modal)->OnOK();
    });
    dlg.OnGroupAdd();
    ASSERT_EQ(dlg.Lists().GroupList().size(), 2u);
    CGroupInfo* b = dlg.Lists().GroupList()[1];
    EXPECT_EQ(seen.back(), Notice(0, 0, b->m_nIndex));

    EXPECT_TRUE(dlg.DropServer(static_cast<QTreeWidgetItem*>(a->m_hTreeItem),
                               static_cast<QTreeWidgetItem*>(b->m_hTreeItem)));
    EXPECT_EQ(seen.back(), Notice(1, 1, a->m_nIndex));

    OnNextModal([](QWidget* modal) {
        modal->findChild<QLineEdit*>("ctl_1014")->setText("B2");
        static_cast<CGroupNameDlg*>(modal)->OnOK();
    });
    // The drop before made b the selected group, so b is the one renamed.
    dlg.OnGroupRename();
    EXPECT_EQ(seen.back(), Notice(0, 1, b->m_nIndex));
    EXPECT_EQ(b->m_strName, "B2");

    CInfoServer* virt = v.Server();
    dlg.SelectServer(virt);
    dlg.ShowPage(CManagerDlg::kInfoPage);
    dlg.OnServerDelete();
    EXPECT_EQ(seen.back(), Notice(1, 2, virt->m_nIndex));

    // A group goes with its servers under one notice.
    seen.clear();
    dlg.OnTreeClicked(static_cast<QTreeWidgetItem*>(b->m_hTreeItem));
    dlg.OnGroupDelete();
    // a was moved into b before and goes with it, yet the list holds the group's notice alone.
    EXPECT_EQ(seen, (std::vector<Notice>{{0, 2, b->m_nIndex}}));
}

TEST_F(ManagerDlgTest, ADvrSelectedAfterAMinuteLosesItsRightAndLogsInAgain) {
    CManagerDlg& dlg = Open();
    std::int64_t now = 1700000000;
    dlg.SetClock([&] { return now; });
    CInfoServer* dvr = AddThroughDialog("dvr", "127.0.0.1", 1);
    ASSERT_NE(dvr, nullptr);
    dvr->m_strModel = "8001";
    dvr->m_byRight = 1;
    // Exactly 60 seconds old still counts as within the minute; 61 is past it.
    dvr->m_tLastDateTime = now - 60;
    dlg.Database()->Execute("UPDATE ServerList SET \"Right\" = 1");
    m_dlg->notices.clear();

    // Within the minute: nothing happens but the buttons.
    dlg.SelectServer(dvr);
    EXPECT_EQ(dvr->m_byConnectMode, 0);
    EXPECT_TRUE(dlg.Button(1007)->isEnabled());
    EXPECT_TRUE(m_dlg->notices.empty());

    // One second later: the right is reset everywhere and a login starts.
    now += 1;
    dlg.SelectServer(dvr);
    EXPECT_EQ(dvr->m_byRight, 0);
    EXPECT_EQ(Sql("SELECT \"Right\" FROM ServerList").toInt(), 0);
    EXPECT_EQ(m_dlg->notices, (std::vector<Notice>{{1, 1, dvr->m_nIndex}}));
    EXPECT_EQ(dvr->m_byConnectMode, CONNECT_INFO);
    // The setup button follows the right the DVR had before the reset.
    EXPECT_TRUE(dlg.Button(1007)->isEnabled());
    dvr->ServerClose();

    // A last login in the future counts as due too.
    dvr->m_byRight = 2;
    dvr->m_byConnectMode = 0;
    // The age comes out as -3600 seconds, which is below 60, so a plain test for more than a
    // minute would miss it.
    dvr->m_tLastDateTime = now + 3600;
    m_dlg->notices.clear();
    dlg.SelectServer(dvr);
    EXPECT_EQ(dvr->m_byRight, 0);
    // The right before the reset was 2, which does not turn the setup button on.
    EXPECT_FALSE(dlg.Button(1007)->isEnabled());
    EXPECT_EQ(m_dlg->notices.size(), 1u);
    dvr->ServerClose();
}

TEST_F(ManagerDlgTest, StartUpPromptReplacesTheCipherFormWhenItMatches) {
    CManagerDlg& dlg = Open();
    dlg.Settings().SetPassword("28aa42027c013472");
    EXPECT_FALSE(dlg.VerifyStartPassword("pelto"));
    // A failed check must leave the stored form alone; only a match supplies the clear word needed
    // to make the hash.
    EXPECT_EQ(dlg.Password().StoredForm(), CProgramPassword::Form::Cipher);
    EXPECT_TRUE(dlg.VerifyStartPassword("abcde"));
    EXPECT_EQ(dlg.Password().StoredForm(), CProgramPassword::Form::Hash);
    EXPECT_TRUE(dlg.VerifyStartPassword("abcde"));
    EXPECT_FALSE(dlg.VerifyStartPassword("abcdf"));
}

// Runs `work` on another thread while this one serves the window link.
void WhileServing(const std::function<void()>& work) {
    QEventLoop loop;
    // The work waits for an answer that the calling thread gives from its event loop, so the two
    // cannot share one thread.
    std::thread worker([&] {
        work();
        // Queued, so that quit is still delivered when the work ends before exec has started; a
        // direct call would be lost then.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // loop and work are used by the thread, so it must have ended before this function returns.
    worker.join();
}

TEST(ManagerAppTest, ViewerCallNeedsTheExactWordAndATokenTheViewerIssued) {
    QTemporaryDir runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    CLaunchToken tokens;
    // Plays the viewer's part: each frame goes to tokens, which can set the answer sent back;
    // otherwise it stays 0.
    platform::WindowLinkListener viewer([&](const platform::WindowFrame& frame) {
        std::uint32_t answer = 0;
        tokens.HandleFrame(frame, &answer);
        return answer;
    });
    const QString title = "Kestrin test";
    ASSERT_EQ(viewer.Listen(title), platform::WindowLinkListener::ListenStatus::Listening);
    const QString token = tokens.Issue();
    const QString other = tokens.Issue();
    struct Case {
        const char* line;
        QString token;
        bool expected;
    };
    // The order matters. The first three rows carry a valid token with a wrong word and must not
    // use it up, as the sixth row still has it accepted. The seventh shows that it works only
    // once, and the last that the second token is not affected.
    const Case cases[] = {
        {"viewcall", token, false},
        {" VIEWCALL", token, false},
        {"VIEWCALL x", token, false},
        {"VIEWCALL", QString(), false},
        {"VIEWCALL", QString(64, 'a'), false},
        {"VIEWCALL", token, true},
        {"VIEWCALL", token, false},  // replayed
        {"VIEWCALL", other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        bool result = false;
        WhileServing([&] { result = CManagerApp::IsViewerCall(c.line, c.token, title); });
        EXPECT_EQ(result, c.expected);
    }
    // The arguments are joined with one space, so VIEW and CALL given apart do not make the word
    // VIEWCALL.
    EXPECT_EQ(CManagerApp::CommandLineOf({"VIEWCALL"}), "VIEWCALL");
    EXPECT_EQ(CManagerApp::CommandLineOf({"VIEW", "CALL"}), "VIEW CALL");
    viewer.Close();
    qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
