/*
 * Takes the program from start to exit code: it claims the single-instance lock, gathers the
 * window's options from the environment and the launch token, checks the settings and then blocks
 * in the main window. Each refusal returns before the next step begins. A failed start-up check
 * gives 1; handing over to a running copy, or the end of the window, gives 0.
 */
#include "viewer/main/CViewerApp.h"

#include "common/CLaunchToken.h"
#include "common/dialogs/CStartupCheck.h"
#include "platform/file_lock.h"
#include "platform/settings.h"
#include "platform/window_link.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/main/StartupCommand.h"

#include <QApplication>
#include <QDir>

#include <memory>

namespace {

// Puts the lowest byte first whatever the machine's byte order: 0x0203 becomes 03 02 00 00.
QByteArray LParamBytes(std::int32_t value) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    }
    return b;
}

}  // namespace

QString CViewerApp::InstanceLockPath() {
    return platform::WindowLinkFolder() + QLatin1Char('/') + QLatin1String(kInstanceName) +
           QStringLiteral(".lock");
}

int CViewerApp::InitInstance(QApplication& app) {
    // 1. One copy: a second one asks the first to come back, and ends.
    const QString folder = platform::WindowLinkFolder();
    // The lock file lies in this folder, so the folder must be ready before the lock is tried.
    const QString folderProblem = CStartupCheck::PrepareLinkFolder(folder);
    if (!folderProblem.isEmpty()) {
        CStartupCheck::Refuse(QString::fromLatin1(CViewerDlg::kTitle), folderProblem);
        return 1;
    }
    // Held until the function returns. The window is declared later and so destroyed first, which
    // keeps the lock through its teardown.
    auto lock = std::make_unique<platform::FileLock>(InstanceLockPath(), 0);
    if (!lock->Locked()) {
        platform::SendWindowCopyData(QString::fromLatin1(CViewerDlg::kTitle), 0, WM_TRAY_NOTIFY,
                                     LParamBytes(kWmLButtonDblClk));
        return 0;
    }
    // 2. The settings' place.
    QCoreApplication::setOrganizationName(QStringLiteral("Quellmar Ostvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrin"));
    // 3. Started by the manager: only with a token the manager confirms.
    const QString token = CLaunchToken::TakeFromEnvironment();
    // A false result does not stop the start; it only makes the window ask for the password.
    const bool managerCall =
        kxstart::SkipsLogin(kxstart::CommandLineOf(app.arguments()), token, [](const QString& t) {
            return CLaunchToken::AskLauncher(QString::fromLatin1(kxstart::kManagerTitle), t);
        });
    // 4. The main window runs; the program ends with it.
    CViewerDlg::Options options;
    options.programFolder = qEnvironmentVariable("KX_PROGRAM_FOLDER");
    if (options.programFolder.isEmpty()) {
        options.programFolder = QCoreApplication::applicationDirPath();
    }
    // absolutePath drops a trailing slash, so /opt/viewer and /opt/viewer/ both end up as
    // /opt/viewer/.
    options.programFolder = QDir(options.programFolder).absolutePath() + QLatin1Char('/');
    options.settingsFile = qEnvironmentVariable("KX_SETTINGS_FILE");
    {
        const platform::Settings settings = options.settingsFile.isEmpty()
                                                ? platform::Settings()
                                                : platform::Settings(options.settingsFile);
        const QString problem = CStartupCheck::SettingsProblem(settings);
        if (!problem.isEmpty()) {
            CStartupCheck::Refuse(QString::fromLatin1(CViewerDlg::kTitle), problem);
            return 1;
        }
    }
    options.managerCall = managerCall;
    CViewerDlg dlg(std::move(options));
    dlg.DoModal();
    return 0;
}
