/*
 * Starts the program in a strict order: token, application object, single-copy lock, viewer call,
 * settings check, main window. Each check that fails ends the start with an exit code before the
 * window exists. The lock, the window and the link are locals of InitInstance, so they last until
 * the window's event loop returns and are then released in reverse order.
 */
#include "manager/main/CManagerApp.h"

#include "common/CLaunchToken.h"
#include "common/dialogs/CStartupCheck.h"
#include "manager/main/CManagerDlg.h"
#include "manager/main/CManagerLink.h"
#include "platform/file_lock.h"
#include "platform/qt_translations.h"
#include "platform/settings.h"
#include "platform/window_link.h"

#include <QApplication>

QString CManagerApp::CommandLineOf(const QStringList& arguments) {
    return arguments.join(QLatin1Char(' '));
}

bool CManagerApp::IsViewerCall(const QString& commandLine, const QString& token,
                               const QString& viewerTitle) {
    // The launcher is asked only when the line matches, so an ordinary start never contacts it.
    return commandLine == QLatin1String(kViewerCall) &&
           CLaunchToken::AskLauncher(viewerTitle, token);
}

int CManagerApp::InitInstance(int argc, char** argv) {
    // Taken before anything else, so no child ever inherits it.
    const QString token = CLaunchToken::TakeFromEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Manzor"));
    platform::InstallQtTranslations();

    // 1. One copy: the lock lives in the user's private link folder.
    const QString folder = platform::WindowLinkFolder();
    const QString folderProblem = CStartupCheck::PrepareLinkFolder(folder);
    if (!folderProblem.isEmpty()) {
        CStartupCheck::Refuse(QStringLiteral("Manzor"), folderProblem);
        return 1;
    }
    // Must stay in scope until the function returns, because the lock is what keeps a second copy
    // out.
    platform::FileLock lock(folder + QStringLiteral("/%1.lock").arg(QLatin1String(kLockName)), 0);
    if (!lock.Locked()) {
        return 0;  // a copy runs already: end without a word
    }

    // 3. Started by the viewer?
    const QString line = CommandLineOf(QApplication::arguments().mid(1));
    CManagerDlg::Options options;
    options.viewerCall = IsViewerCall(line, token);
    options.programFolder = qEnvironmentVariable(kProgramFolderEnv);
    options.settingsFile = qEnvironmentVariable(kSettingsFileEnv);
    {
        const platform::Settings settings = options.settingsFile.isEmpty()
                                                ? platform::Settings()
                                                : platform::Settings(options.settingsFile);
        const QString problem = CStartupCheck::SettingsProblem(settings);
        if (!problem.isEmpty()) {
            CStartupCheck::Refuse(QStringLiteral("Manzor"), problem);
            return 1;
        }
    }

    // 4. The main window, until it ends.
    CManagerDlg dlg(options);
    CManagerLink link;
    link.Listen(QString::fromLatin1(CManagerDlg::kTitle), &dlg);
    // Both captures are references, which is sound because link and dlg outlive dlg.exec(). The
    // third argument is ignored and the window's own program folder is passed instead.
    dlg.SetViewerStarter(
        [&link, &dlg](const QString& program, const QString& argument, const QString&) {
            return link.StartWithToken(program, argument, dlg.ProgramFolder());
        });
    dlg.show();
    dlg.exec();
    return 0;
}
