// kestrin_screens OUTDIR
// Offscreen pictures of the viewer: for each of the screens 1024 x 768 and
// 1920 x 1080 (an offscreen screen set up by its configfile, one run of this
// program per screen) the main window idle, live on the device simulator
// (started from the program folder on a loopback port, added with kx_mkdb
// --demo-server) and in full screen; on the first screen also the password
// prompt, the timed notice and the unlock window that stands in for the
// tray. Nothing of the user's profile is read or written: everything lives
// in a temporary folder.
#include "common/db/CDaoDatabase.h"
#include "common/db/CUiStringTable.h"
#include "common/dialogs/CLoginDlg.h"
#include "common/dialogs/CNoticeDlg.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "tools/kestrin_screens/ChannelPanelScreens.h"
#include "tools/toolargs/ToolArgs.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/session/CViewerConnections.h"

#include "outside/Servoc/CInfoServer.h"
#include "tools/kestrin_screens/DevicePanelShots.h"
#include "tools/kestrin_screens/control_bar_shot.h"
#include "tools/kestrin_screens/file_search_shot.h"
#include "tools/kestrin_screens/pane_shot.h"
#include "tools/kestrin_screens/print_shot.h"
#include "tools/kestrin_screens/search_window_shot.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

// Width and height in pixels. The screen file written by main sets a device pixel ratio of 1.
struct Screen {
    int w, h;
};
// The parent passes a position in this table to each child, so both must be built with the same
// order. Position 0 is also the run that takes the dialogs.
constexpr Screen kScreens[] = {{1024, 768}, {1920, 1080}};

// Runs the event loop for at least ms, so timers, socket data and repaints go on while the caller
// waits. The short sleep keeps the loop from using a whole processor core.
void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Tests done before the clock, so a condition that already holds succeeds at once. Events run
// between tests, which lets a condition that depends on the viewer's own work come true.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) {
            return false;
        }
        Wait(20);
    }
    return true;
}

// Draws the widget into a pixmap and prints the outcome. Callers add the negated result to a
// counter, so a file that could not be written counts as 1.
bool Save(QWidget* w, const QString& out, const QString& name) {
    const QString path = QDir(out).filePath(name + QStringLiteral(".png"));
    const bool ok = w->grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// One screen, in this process (its offscreen screen is already set up).
int Shoot(const QString& out, const Screen& s, bool dialogs) {
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // Spreads simultaneous runs over 30000 to 49980 in steps of 20. Process 41234 gives 234 * 20 +
    // 30000 = 34680; two runs share a base port only when their process ids agree in the last
    // three digits.
    const int port = 30000 + static_cast<int>(QCoreApplication::applicationPid() % 1000) * 20;
    QProcess devsim;
    devsim.start(
        bin + QStringLiteral("/devsim"),
        {QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--base-port"),
         QString::number(port), QStringLiteral("--channels"), QStringLiteral("16"),
         QStringLiteral("--model"), QStringLiteral("8001"), QStringLiteral("--account"),
         QStringLiteral("demo:devsim16:1")});
    if (!devsim.waitForStarted(5000)) {
        std::fprintf(stderr, "kestrin_screens: no devsim in %s\n", qPrintable(bin));
        return 1;
    }
    // A started process need not be listening yet, so this tries to connect, with a new socket
    // each time, until the simulator accepts.
    WaitFor(
        [port] {
            QTcpSocket t;
            t.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
            return t.waitForConnected(100);
        },
        5000);
    // The database has to be in the folder before the viewer initialises from it. The id and
    // password in this entry must match the account given to the simulator above.
    QProcess::execute(bin + QStringLiteral("/kx_mkdb"),
                      {QStringLiteral("--demo-server"),
                       QStringLiteral("DEVSIM,127.0.0.1,%1,demo,devsim16").arg(port),
                       CDaoDatabase::DefaultPath(folder)});
    // Set before the viewer is made, so that OnLock further down brings up the unlock window,
    // which can be grabbed.
    CTrayLock::SetTrayAllowed(false);
    const QString size = QStringLiteral("%1x%2").arg(s.w).arg(s.h);
    int failures = 0;
    {
        // The viewer lives only in this block: it is gone before the simulator is stopped and the
        // temporary folder removed.
        CViewerDlg::Options o;
        o.programFolder = folder;
        o.settingsFile = dir.filePath(QStringLiteral("Kestrin.ini"));
        o.managerCall = true;
        CViewerDlg dlg(std::move(o));
        if (!dlg.OnInitDialog()) {
            return 1;
        }
        dlg.show();
        Wait(700);
        failures += !Save(&dlg, out, QStringLiteral("dlg_102_idle_") + size);

        CInfoServer* server =
            dlg.Lists()->Servers().empty() ? nullptr : dlg.Lists()->Servers().front();
        if (server != nullptr && dlg.Connections()->Connect(server)) {
            // Ready means that tiles live_0_0 to live_0_15 all exist and have a nonzero last frame
            // time. One missing tile keeps the wait going, up to 15 seconds.
            WaitFor(
                [&dlg] {
                    for (int p = 0; p < 16; ++p) {
                        auto* tile =
                            dlg.findChild<CKVXLiveWnd*>(QStringLiteral("live_0_%1").arg(p));
                        if (tile == nullptr || tile->m_tLastFrame.load() == 0) {
                            return false;
                        }
                    }
                    return true;
                },
                15000);
            Wait(500);
        }
        failures += !Save(&dlg, out, QStringLiteral("dlg_102_live_") + size);
        // Added without negation, as this helper returns a number of failures. Helpers that return
        // true for success are negated before they are added.
        failures += ShootControlBar(dlg, out, size);
        dlg.Layout().EnterFullScreen();
        Wait(500);
        failures += !Save(&dlg, out, QStringLiteral("dlg_102_fullscreen_") + size);
        dlg.Layout().LeaveFullScreen();

        // These pictures carry no screen size in their names, so a run for a second screen would
        // overwrite them.
        if (dialogs) {
            failures += !ShootPrintDialog(dlg.findChild<CKVXLiveWnd*>(QStringLiteral("live_0_0")),
                                          dir.filePath(QStringLiteral("Kestrin.ini")), out);
            failures += ShootChannelPanel(dlg, out);
            failures += ShootDevicePanels(dlg, out);
            CLoginDlg login(CLoginDlg::ForViewer(), {}, CLoginDlg::kUnlock);
            login.show();
            Wait(200);
            failures += !Save(&login, out, QStringLiteral("dlg_133"));
            CNoticeDlg notice(CNoticeDlg::ForViewer());
            notice.SetTexts(UiText(185), QString(), UiText(191), QString());
            // The notice must outlast the wait before its picture: it is grabbed after about 1200
            // of its 3000 ms.
            notice.SetDuration(3000);
            notice.show();
            Wait(1200);
            failures += !Save(&notice, out, QStringLiteral("dlg_144"));
            notice.reject();
            dlg.OnLock();
            Wait(300);
            // The unlock window is looked up by object name among the top-level windows, as no
            // pointer to it is at hand here.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == QStringLiteral("dlg_386") && w->isVisible()) {
                    failures += !Save(w, out, QStringLiteral("dlg_386"));
                }
            }
            failures += !ShootFileSearch(out);
            failures += !ShootSearchWindow(out);
            failures += !ShootPaneMenus(dlg, out);
        }
        // The connections are closed while the simulator is still running, with the closing state
        // set first.
        dlg.Connections()->SetClosing(true);
        dlg.Connections()->Close();
    }
    devsim.terminate();
    devsim.waitForFinished(5000);
    return failures == 0 ? 0 : 1;
}

}  // namespace

// Works in two roles. Without KX_SCREENS_CHILD it starts itself once per screen, one after the
// other; with it, it takes the pictures of that screen. Separate processes are needed because the
// offscreen platform gets its screen setup when QApplication is constructed.
int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: kestrin_screens OUTDIR\nSaves pictures of the viewer's windows at several "
        "screen sizes.\n";
    // A result of 0 or more is an exit code and ends the program; a negative one means go on.
    if (const int exit = toolargs::Check(argc, argv, {}, kUsage); exit >= 0) {
        return exit;
    }
    const QByteArray child = qgetenv("KX_SCREENS_CHILD");
    if (child.isEmpty()) {
        if (argc != 2) {
            std::fputs(kUsage, stderr);
            return toolargs::kUsageExit;
        }
        QDir().mkpath(QString::fromLocal8Bit(argv[1]));
        int rc = 0;
        for (std::size_t i = 0; i < std::size(kScreens); ++i) {
            // Lives until the end of the loop pass, and so until the child that reads the screen
            // file has finished.
            QTemporaryDir tmp;
            const QString config = tmp.filePath(QStringLiteral("screen.json"));
            QFile f(config);
            if (!f.open(QIODevice::WriteOnly)) {
                return 1;
            }
            f.write(QStringLiteral(
                        R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
 "screens": [{"name": "main", "x": 0, "y": 0, "width": %1, "height": %2,
              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                        .arg(kScreens[i].w)
                        .arg(kScreens[i].h)
                        .toUtf8());
            // Closing flushes the text to disk before the child opens it.
            f.close();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + config);
            // The first screen gives "0", which is not empty, so the child still recognises its
            // role.
            env.insert(QStringLiteral("KX_SCREENS_CHILD"), QString::number(i));
            QProcess p;
            p.setProcessEnvironment(env);
            // The children's "wrote" and "FAILED" lines appear in the parent's own output.
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(QString::fromLocal8Bit(argv[0]), {QString::fromLocal8Bit(argv[1])});
            // A child that cannot start, takes over two minutes or reports an error makes the
            // whole run fail, but the next screen is still taken.
            if (!p.waitForFinished(120000) || p.exitCode() != 0) {
                rc = 1;
            }
        }
        return rc;
    }
    QApplication app(argc, argv);
    // A negative number becomes a huge unsigned one and fails the range test below.
    const std::size_t index = static_cast<std::size_t>(child.toInt());
    if (argc != 2 || index >= std::size(kScreens)) {
        return 2;
    }
    return Shoot(QString::fromLocal8Bit(argv[1]), kScreens[index], index == 0);
}
