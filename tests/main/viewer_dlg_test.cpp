// The main window found by its control ids on a 1024 x 768 offscreen
// screen: what the start-up builds, the idle cells' logo, the start-up
// prompt, lock and unlock through the window that stands in for the tray,
// full screen and its keys, the exit notice, the settings' selection colour
// on the logo panes, and a second copy of the program restoring this one.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "common/CLaunchToken.h"
#include "common/db/CUiStringTable.h"
#include "common/dialogs/CLoginDlg.h"
#include "common/dialogs/CNoticeDlg.h"
#include "main/viewer_steps.h"
#include "platform/file_lock.h"
#include "platform/notice.h"
#include "support/manual_tick_timer.h"
#include "uictrl/CColourPicker.h"
#include "uictrl/CImageView.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CxSkinButton.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerApp.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/session/CViewerConnections.h"

namespace {

using kxtest::WhenModal;

// Runs the viewer window inside the test process, on a temporary program folder. Controls and
// dialogs are found by object names made from their ids, such as ctl_1056 or dlg_133. Login
// messages and notices are recorded through hooks set on the dialog classes, so they hold for each
// window built during a test.
class ViewerDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // With the tray ruled out, locking shows a window in its place, which a test can find and
        // press.
        CTrayLock::SetTrayAllowed(false);
        CLoginDlg::SetMessageRunner([this](QWidget*, const QString& text) { messages << text; });
        // Notices end at once: their seconds are ticked by hand.
        CNoticeDlg::SetObserver([this](CNoticeDlg& n) {
            // The duration and all texts are copied while the notice exists; the tests look at
            // them after it has gone.
            notices << n.Duration();
            noticeTexts << QStringList{n.Title(), n.Line(0), n.Line(1), n.Line(2)};
            n.SetStepTimer(&noticeTimer);
            // Ticked from the event loop, after this observer has returned, so the notice is ended
            // while it waits and not while it is still being set up.
            QTimer::singleShot(0, [this] { noticeTimer.Tick(100); });
        });
    }
    void TearDown() override {
        // The window goes first, while the hooks it may call are still in place. The hooks hold
        // this fixture, so they must be off before it is destroyed.
        dlg.reset();
        CNoticeDlg::SetObserver({});
        CLoginDlg::SetMessageRunner({});
    }

    // With managerCall true no password prompt comes up. The 150 ms outlast the 100 ms after which
    // the prompt would open, so with false it runs inside this wait and needs an answer armed
    // beforehand.
    void Make(bool managerCall = true) {
        ASSERT_TRUE(kxtest::ShowViewer(&dlg, dir.path(), managerCall));
        QTest::qWait(150);
    }

    // Looks a control up by id and class: Ctl<CSkinButton>(1008) wants a CSkinButton named
    // ctl_1008. A missing one, or one of another class, is recorded as a failure and gives null.
    template <class T = QWidget>
    T* Ctl(int id) const {
        T* w = dlg->findChild<T*>(QStringLiteral("ctl_%1").arg(id));
        EXPECT_NE(w, nullptr) << "no control " << id;
        return w;
    }

    // Declared before the window, so that the folder outlives it.
    QTemporaryDir dir;
    std::unique_ptr<CViewerDlg> dlg;
    platform::ManualTickTimer noticeTimer;
    QStringList messages;
    // Durations in milliseconds, one for each notice; noticeTexts holds the title and three lines
    // of the same notice at the same index.
    QList<int> notices;
    QList<QStringList> noticeTexts;
};

TEST_F(ViewerDlgTest, StartUpBuildsEveryControlInItsPlace) {
    Make();
    EXPECT_EQ(dlg->objectName(), QStringLiteral("dlg_102"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Kestrin"));
    EXPECT_EQ(dlg->size(), QSize(1024, 768));
    struct Case {
        int id;
        QRect r;
    };
    // Positions are relative to the parent widget, in pixels.
    const Case cases[] = {{1001, {814, 85, 190, 27}},   {1008, {820, 136, 59, 51}},
                          {1056, {822, 323, 173, 140}}, {1134, {675, 734, 106, 12}},
                          {1361, {20, 718, 119, 37}},   {1098, {163, 674, 32, 32}},
                          {1140, {854, 588, 134, 14}},  {1107, {793, 0, 231, 323}}};
    for (const Case& c : cases) {
        EXPECT_EQ(Ctl(c.id)->geometry(), c.r) << c.id;
    }
    // The tool buttons: tooltips from the texts; the channel actions start
    // disabled, 1079 and 1012 stay hidden.
    EXPECT_FALSE(Ctl<CSkinButton>(1008)->toolTip().isEmpty());
    for (int id = 1201; id <= 1205; ++id) {
        EXPECT_FALSE(Ctl(id)->isEnabled()) << id;
    }
    EXPECT_FALSE(Ctl(1079)->isVisible());
    EXPECT_FALSE(Ctl(1012)->isVisible());
    // The main window's own buttons (the panels inside it have their own).
    EXPECT_EQ(dlg->findChildren<CSkinButton*>(Qt::FindDirectChildrenOnly).size(), 28);
    // The panels and the sequence dialog sit inside the main window.
    for (const char* name : {"dlg_394", "dlg_140", "dlg_134", "dlg_395", "dlg_338"}) {
        QWidget* panel = dlg->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(panel, nullptr) << name;
        // A panel that became a window of its own would still be found by name, so this is checked
        // apart.
        EXPECT_FALSE(panel->isWindow()) << name;
    }
    // The five server buttons have the ids 1361 to 1365, and only the first is selected at the
    // start.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(Ctl<CxSkinButton>(1361 + k)->text(), QStringLiteral("Server %1").arg(k + 1));
        EXPECT_EQ(Ctl<CxSkinButton>(1361 + k)->IsSelected(), k == 0);
    }
    // 80 tiles, 18 logo panes; an idle 4 x 4 tab shows 16 panes in its cells.
    for (int tab = 0; tab < 5; ++tab) {
        for (int p = 0; p < 16; ++p) {
            EXPECT_NE(dlg->findChild<QWidget*>(QStringLiteral("live_%1_%2").arg(tab).arg(p)),
                      nullptr);
        }
    }
    for (int p = 0; p < 18; ++p) {
        QWidget* pane = dlg->findChild<QWidget*>(QStringLiteral("logo_%1").arg(p));
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->isVisible(), p < 16) << p;
    }
    // Pane 5 is in the second column and second row of the 4 x 4 grid. Cells are 194 x 147 with
    // one pixel between them, so the steps are 195 and 148 from the origin (14, 17), which gives
    // (209, 165).
    EXPECT_EQ(dlg->findChild<QWidget*>(QStringLiteral("logo_5"))->geometry(),
              QRect(14 + 195, 17 + 148, 194, 147));
    // 3 x 3 then next page: places 9-15 and the two filling panes.
    QTest::mouseClick(Ctl(1097), Qt::LeftButton);
    // In 3 x 3, pane 4 is the middle one: 14 + 260 = 274 and 17 + 197 = 214, again one pixel more
    // than the cell's own 259 x 196.
    EXPECT_EQ(dlg->findChild<QWidget*>(QStringLiteral("logo_4"))->geometry(),
              QRect(274, 214, 259, 196));
    QTest::mouseClick(Ctl(1018), Qt::LeftButton);  // an idle tab has no pages
    EXPECT_TRUE(dlg->findChild<QWidget*>(QStringLiteral("logo_0"))->isVisible());
    EXPECT_FALSE(dlg->findChild<QWidget*>(QStringLiteral("logo_16"))->isVisible());
}

// The build puts the logo into the program folder; a viewer started there
// shows it in every idle cell instead of black.
TEST_F(ViewerDlgTest, IdleCellsShowTheLogoOfTheProgramFolder) {
    const QString built = kxtest::Bin("kvx_logo.jpg");
    ASSERT_TRUE(QFile::exists(built)) << built.toStdString() << " is not in the program folder";
    // The picture has to be in place before Make, because the window takes it from its program
    // folder.
    ASSERT_TRUE(QFile::copy(built, dir.filePath(QStringLiteral("kvx_logo.jpg"))));
    // The count belongs to the class and not to one window, so only its change during this test
    // says anything.
    const int errorsBefore = CImageView::ReportedLoadErrors();
    Make();
    auto* pane = dlg->findChild<CImageView*>(QStringLiteral("logo_0"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(kxtest::WaitFor([pane] { return pane->HasPicture(); }, 30000));
    // No "이미지 오픈 에러" for any pane.
    EXPECT_EQ(CImageView::ReportedLoadErrors(), errorsBefore);
    EXPECT_TRUE(pane->LastLoadedPath().endsWith(QStringLiteral("/kvx_logo.jpg")));
    EXPECT_EQ(pane->PictureSize(), QSize(640, 480));
    // The cell shows the picture: mostly dark blue, never plain black, and
    // the amber iris in its middle.
    ASSERT_TRUE(pane->isVisible());
    // RGB32 has no transparency, so each pixel can be compared with qRgb directly.
    const QImage cell = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int black = 0;
    // One pixel in four is looked at each way; for a 194 x 147 cell that is 49 x 37 = 1813
    // samples.
    for (int y = 0; y < cell.height(); y += 4) {
        for (int x = 0; x < cell.width(); x += 4) {
            black += cell.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
        }
    }
    EXPECT_EQ(black, 0);
    // The point is scaled with the cell: at 194 x 147 it is x = 97 + 9 = 106 and y = 147 * 190 /
    // 480 = 58. Amber shows as much red with little blue.
    const QRgb iris = cell.pixel(cell.width() / 2 + cell.width() / 20, cell.height() * 190 / 480);
    EXPECT_GT(qRed(iris), 180);
    EXPECT_LT(qBlue(iris), 120);
}

TEST_F(ViewerDlgTest, StartUpPromptEndsTheProgramUnlessThePasswordMatches) {
    struct Case {
        const char* typed;
        bool cancel;
        bool runs;
    };
    // The password is typed in capitals here and in small or mixed letters by other steps, and
    // each of them is accepted.
    const Case cases[] = {{"PELTO", false, true}, {"", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The prompt comes 100 ms after the start, inside Make's wait.
        WhenModal(QStringLiteral("dlg_133"), [&](QWidget* login) {
            login->findChild<QLineEdit*>(QStringLiteral("ctl_1054"))
                ->setText(QString::fromLatin1(c.typed));
            QTest::mouseClick(
                login->findChild<QPushButton*>(QString::fromLatin1(c.cancel ? "ctl_2" : "ctl_1")),
                Qt::LeftButton);
        });
        Make(false);
        QTest::qWait(300);
        EXPECT_EQ(dlg->isVisible(), c.runs);
        if (!c.runs) {
            EXPECT_EQ(dlg->result(), CViewerDlg::IDCANCEL);
        }
        // ShowViewer builds the new window before it lets go of the old one, so without this reset
        // two viewers would exist together in the next round.
        dlg.reset();
    }
}

TEST_F(ViewerDlgTest, LockHidesToTheUnlockWindowAndOnlyThePasswordBringsItBack) {
    Make();
    QTest::mouseClick(Ctl(1119), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->TrayLock().IsLocked());
    QWidget* unlock = nullptr;
    // The unlock window is looked for among the top-level windows, and only a visible one counts.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("dlg_386") && w->isVisible()) {
            unlock = w;
        }
    }
    ASSERT_NE(unlock, nullptr);
    auto* button = unlock->findChild<QPushButton*>(QStringLiteral("ctl_32771"));
    ASSERT_NE(button, nullptr);

    // A wrong password, then Cancel: still locked.
    WhenModal(QStringLiteral("dlg_133"), [](QWidget* login) {
        EXPECT_EQ(login->windowTitle(), UiText(21));
        login->findChild<QLineEdit*>(QStringLiteral("ctl_1054"))->setText(QStringLiteral("nope1"));
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("ctl_1")), Qt::LeftButton);
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("ctl_2")), Qt::LeftButton);
    });
    // The click comes back only when the prompt has closed, so the checks below see the final
    // state.
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly one message, from the wrong password; Cancel adds none.
    EXPECT_EQ(messages, QStringList{UiText(165)});
    EXPECT_TRUE(dlg->TrayLock().IsLocked());
    EXPECT_FALSE(dlg->isVisible());

    WhenModal(QStringLiteral("dlg_133"), [](QWidget* login) {
        login->findChild<QLineEdit*>(QStringLiteral("ctl_1054"))->setText(QStringLiteral("Pelto"));
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("ctl_1")), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(dlg->TrayLock().IsLocked());
    EXPECT_FALSE(dlg->TrayLock().HasTrayIcon());
    EXPECT_TRUE(dlg->isVisible());

    // Not locked: the notice only shows the window.
    dlg->hide();
    // Called directly, as there is no tray icon to send it.
    EXPECT_EQ(dlg->OnTrayNotify(kWmLButtonDblClk), 1);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(ViewerDlgTest, FullScreenHidesTheControlsAndEnterOrEscLeavesIt) {
    Make();
    // Each key gets a full round, entering full screen and leaving it, so the second round also
    // shows that the first one restored everything.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        QTest::mouseClick(Ctl(1019), Qt::LeftButton);
        EXPECT_TRUE(dlg->Layout().IsFullScreen());
        EXPECT_FALSE(Ctl(1056)->isVisible());
        EXPECT_FALSE(Ctl(1361)->isVisible());
        EXPECT_EQ(dlg->findChild<QWidget*>(QStringLiteral("logo_0"))->geometry(),
                  QRect(4, 4, 255, 191));
        // Any other key must not leave full screen; F4 stands for those.
        QTest::keyClick(dlg.get(), Qt::Key_F4);
        EXPECT_TRUE(dlg->Layout().IsFullScreen());
        // Enter and Esc commonly close a dialog. Here they may only end full screen, hence the
        // check that the window is still visible.
        QTest::keyClick(dlg.get(), static_cast<Qt::Key>(key));
        EXPECT_FALSE(dlg->Layout().IsFullScreen());
        EXPECT_TRUE(dlg->isVisible()) << "the key does not end the window";
        EXPECT_TRUE(Ctl(1056)->isVisible());
        EXPECT_EQ(dlg->findChild<QWidget*>(QStringLiteral("logo_0"))->geometry(),
                  QRect(14, 17, 194, 147));
    }
}

TEST_F(ViewerDlgTest, ExitWithNoOpenTabShowsTheThreeSecondNotice) {
    Make();
    // The notice runs inside this click and is ended by the hand-ticked timer, so the window has
    // already closed when the click returns.
    QTest::mouseClick(Ctl(1000), Qt::LeftButton);
    EXPECT_EQ(notices, QList<int>{3000});
    EXPECT_EQ(dlg->LastExitNoticeMs(), 3000);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), CViewerDlg::IDOK);
}

// The search button opens the search window on the first free tab, which
// it holds; pressing it again replaces the window; closing gives it back.
TEST_F(ViewerDlgTest, SearchButtonOpensTheSearchWindowOnAHeldTab) {
    Make();
    // Counts visible windows only, since a closed or replaced one may still be a child of the main
    // window.
    const auto searchWindows = [this] {
        QList<QDialog*> shown;
        for (QDialog* d : dlg->findChildren<QDialog*>(QStringLiteral("dlg_139"))) {
            if (d->isVisible()) {
                shown << d;
            }
        }
        return shown;
    };
    QTest::mouseClick(Ctl(1011), Qt::LeftButton);
    ASSERT_EQ(searchWindows().size(), 1);
    QDialog* first = searchWindows().front();
    EXPECT_EQ(dlg->Connections()->ReservedTab(), 0);
    // Tab 0 is held by the search window though nothing plays on it, so the search for a free tab
    // has to pass over it.
    EXPECT_EQ(dlg->Connections()->FindFreeTab(), 1);
    QTest::mouseClick(Ctl(1011), Qt::LeftButton);
    ASSERT_EQ(searchWindows().size(), 1);
    EXPECT_NE(searchWindows().front(), first);
    // The replacement stays on tab 0; it must not move to tab 1 because the window before it held
    // 0.
    EXPECT_EQ(dlg->Connections()->ReservedTab(), 0);
    searchWindows().front()->close();
    EXPECT_TRUE(searchWindows().isEmpty());
    EXPECT_EQ(dlg->Connections()->ReservedTab(), -1);
    EXPECT_EQ(dlg->Connections()->FindFreeTab(), 0);
}

TEST_F(ViewerDlgTest, AScreenBelow1024x768EndsTheStartWithTheNotice) {
    // The last two sizes are one pixel short in one direction each, so width and height are both
    // shown to count on their own.
    for (QSize screen : {QSize(800, 800), QSize(1023, 768), QSize(1024, 767)}) {
        CViewerDlg::Options o;
        o.programFolder = dir.path() + QLatin1Char('/');
        o.settingsFile = dir.filePath(QStringLiteral("Kestrin.ini"));
        o.screenSize = screen;
        // The records add up over the rounds, so they are emptied to let each window be judged by
        // its own notice.
        notices.clear();
        noticeTexts.clear();
        CViewerDlg small(std::move(o));
        EXPECT_EQ(small.DoModal(), CViewerDlg::IDCANCEL);
        EXPECT_EQ(notices, QList<int>{3000});
        ASSERT_EQ(noticeTexts.size(), 1);
        EXPECT_EQ(noticeTexts[0], (QStringList{UiText(185), QString(), UiText(186), QString()}));
        // The start ends before the controls are built, so none can be found.
        EXPECT_EQ(small.findChild<QWidget*>(QStringLiteral("ctl_1001")), nullptr);
    }
    // The program itself on an 800 x 800 offscreen screen: the notice, then
    // the end.
    const QString config = dir.filePath(QStringLiteral("screen800.json"));
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": 800, "height": 800,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closed before the program starts, so that the whole text is on disk when Qt's offscreen
    // platform reads it.
    f.close();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    // A folder of its own, still empty, so a database found there afterwards can only come from
    // this run.
    env.insert(QStringLiteral("KX_PROGRAM_FOLDER"), dir.filePath(QStringLiteral("small")));
    env.insert(QStringLiteral("KX_SETTINGS_FILE"), dir.filePath(QStringLiteral("small.ini")));
    QDir().mkpath(dir.filePath(QStringLiteral("small")));
    program.setProcessEnvironment(env);
    program.start(qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/Kestrin"));
    ASSERT_TRUE(program.waitForStarted(30000));
    // qWait keeps the event loop going, which lets the process state change. 3000 rounds of 20 ms
    // give it at least a minute.
    for (int i = 0; i < 3000 && program.state() != QProcess::NotRunning; ++i) {
        QTest::qWait(20);
    }
    ASSERT_EQ(program.state(), QProcess::NotRunning);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // A screen that is too small is an orderly end with 0, unlike an unreadable settings file,
    // which ends with 1.
    EXPECT_EQ(program.exitCode(), 0);
    // It made its database from the built-in seed on the way.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("small/Manzor.mdb"))));
}

TEST_F(ViewerDlgTest, ManagerButtonStartsTheManagerWithATokenOnlyThisWindowConfirms) {
    Make();
    // Missing: the message box with text 187.
    QString shown;
    // The manager is not in the program folder yet, so the first click brings up the message box.
    // The step copies the text before accepting, because the box is gone once the click returns.
    WhenModal(QStringLiteral("msg_sibling"), [&](QWidget* box) {
        shown = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->accept();
    });
    QTest::mouseClick(Ctl(1008), Qt::LeftButton);
    EXPECT_EQ(shown, UiText(187));

    // Present: started with "VIEWCALL" and a token in its environment.
    const QString out = dir.filePath(QStringLiteral("manzor.out"));
    QFile script(dir.filePath(QStringLiteral("Manzor")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script stands in for the manager and writes its arguments and its token. It writes under
    // another name and renames at the end, so the file the test waits for appears complete.
    script.write(QStringLiteral("#!/bin/sh\necho \"$*\" > '%1.tmp'\necho \"$KX_LAUNCH_TOKEN\" >> "
                                "'%1.tmp'\nmv '%1.tmp' '%1'\n")
                     .arg(out)
                     .toUtf8());
    // Linux refuses to run a file that is still open for writing, so it is closed before the
    // click.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTest::mouseClick(Ctl(1008), Qt::LeftButton);
    ASSERT_TRUE([&] {
        for (int i = 0; i < 1500 && !QFile::exists(out); ++i) {
            QTest::qWait(20);
        }
        return QFile::exists(out);
    }());
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(result.readAll()).split(QLatin1Char('\n'));
    // The two echoed lines both end in a newline, so the split normally gives a third, empty part.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("VIEWCALL"));
    const QString token = lines[1];
    EXPECT_EQ(token.size(), CLaunchToken::kTokenLength);
    // The started manager asks this window: yes once, then no.
    for (bool expected : {true, false}) {
        std::atomic<int> answer{-1};
        std::thread asker([&] {
            answer = CLaunchToken::AskLauncher(QStringLiteral("Kestrin"), token, 3000) ? 1 : 0;
        });
        while (answer.load() < 0) {
            QTest::qWait(10);
        }
        asker.join();
        EXPECT_EQ(answer.load() == 1, expected);
    }
}

// Settings confirmed with OK: every logo pane takes the new selection
// colour, and the selected one shows it at once.
TEST_F(ViewerDlgTest, SettingsOkGivesEveryLogoPaneTheNewSelectionColour) {
    // A pane draws (its frame too) once it has its picture.
    ASSERT_TRUE(
        QFile::copy(kxtest::Bin("kvx_logo.jpg"), dir.filePath(QStringLiteral("kvx_logo.jpg"))));
    Make();
    auto* pane = dlg->findChild<CImageView*>(QStringLiteral("logo_3"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(kxtest::WaitFor([pane] { return pane->HasPicture(); }, 30000));
    // Selected before the settings open, so that the colour change has a visible frame to act on.
    QTest::mouseClick(pane, Qt::LeftButton);
    ASSERT_TRUE(pane->IsSelected());
    // A COLORREF keeps red in its lowest byte and blue in its third. Magenta has both at FF, so it
    // is the same in either order.
    constexpr platform::COLORREF kMagenta = 0x00FF00FF;
    // An ASSERT inside the step leaves only the step, so this flag tells the test whether it ran
    // to its end.
    bool confirmed = false;
    WhenModal(QStringLiteral("dlg_138"), [&confirmed](QWidget* settings) {
        auto* picker = settings->findChild<CColourPicker*>(QStringLiteral("ctl_1022"));
        ASSERT_NE(picker, nullptr);
        // Sends the notice of a chosen colour straight to the picker, without opening its palette.
        platform::SendNotice(picker, WM_COLOUR_SELENDOK, kMagenta, 0);
        QTest::mouseClick(settings->findChild<QPushButton*>(QStringLiteral("ctl_1")),
                          Qt::LeftButton);
        confirmed = true;
    });
    QTest::mouseClick(Ctl(1006), Qt::LeftButton);
    ASSERT_TRUE(confirmed);
    // Panes 16 and 17 are included although they are hidden in the 4 x 4 layout: they must have
    // the colour when they appear later.
    for (int p = 0; p < 18; ++p) {
        auto* view = dlg->findChild<CImageView*>(QStringLiteral("logo_%1").arg(p));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->SelectionColor(), kMagenta) << p;
    }
    const QImage frame = pane->grab().toImage();
    // The selection frame covers the left edge of the pane, so its first column shows the colour
    // itself and not the picture.
    EXPECT_EQ(frame.pixelColor(0, frame.height() / 2), QColor(255, 0, 255));
}

TEST_F(ViewerDlgTest, ASecondCopyAsksThisOneToComeBackAndEnds) {
    Make();
    // This process builds only the window, so the test takes the instance lock itself; holding it
    // makes the second copy find the program already running.
    platform::FileLock held(CViewerApp::InstanceLockPath(), 0);
    ASSERT_TRUE(held.Locked());
    // Hidden first, so that being visible at the end can only come from the second copy's request.
    dlg->hide();
    QProcess second;
    second.setProgram(qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/Kestrin"));
    second.start();
    ASSERT_TRUE(second.waitForStarted(30000));
    // This process answers the second one's message while it waits.
    for (int i = 0; i < 3000 && second.state() != QProcess::NotRunning; ++i) {
        QTest::qWait(20);
    }
    ASSERT_EQ(second.state(), QProcess::NotRunning);
    EXPECT_EQ(second.exitCode(), 0);
    // Gives a request that is still waiting in the event loop time to be handled after the second
    // copy has ended.
    QTest::qWait(100);
    EXPECT_TRUE(dlg->isVisible());
}

}  // namespace
