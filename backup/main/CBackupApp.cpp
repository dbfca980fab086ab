/*
 * Starts the program: it reads the options, prepares the link folder, takes the lock, checks the
 * settings and runs the dialog. The folder comes before the lock because the lock file lies in it.
 * A refused folder or settings store gives exit code 1; a lock held elsewhere gives 0 without a
 * message.
 */
#include "backup/main/CBackupApp.h"

#include "backup/main/CBackupDlg.h"
#include "common/dialogs/CStartupCheck.h"
#include "platform/file_lock.h"
#include "platform/settings.h"
#include "platform/window_link.h"

#include <QApplication>

#include <memory>

QString CBackupApp::LockPath() {
    return platform::WindowLinkFolder() + QStringLiteral("/Talvek of Bakmor.lock");
}

// Makes no QApplication itself, so the caller must already have one.
int CBackupApp::InitInstance(int argc, char** argv) {
    QString programFolder;
    QString settingsFile;
    // An option counts only when a value follows it, so a trailing "--settings" is ignored; the
    // inner ++i steps over the value.
    for (int i = 1; i + 1 < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QStringLiteral("--program-folder")) {
            programFolder = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QStringLiteral("--settings")) {
            settingsFile = QString::fromLocal8Bit(argv[++i]);
        }
    }
    if (programFolder.isEmpty()) {
        programFolder = platform::Settings::ProgramFolder();
    }
    if (!programFolder.endsWith(QChar('/'))) {
        programFolder += QChar('/');
    }

    // The lock's folder is the user's private link folder: made private when
    // missing, and refused (never changed) when it is anything else, as the
    // viewer and the manager do.
    const QString title = QStringLiteral("Bakmor");
    const QString folderProblem = CStartupCheck::PrepareLinkFolder(platform::WindowLinkFolder());
    if (!folderProblem.isEmpty()) {
        CStartupCheck::Refuse(title, folderProblem);
        return 1;
    }
    // A local, so the lock is held until this method returns, after the dialog is destroyed.
    platform::FileLock lock(LockPath(), 0);
    if (!lock.Locked()) {
        return 0;
    }

    std::unique_ptr<platform::Settings> settings =
        settingsFile.isEmpty() ? std::make_unique<platform::Settings>()
                               : std::make_unique<platform::Settings>(settingsFile);
    const QString settingsProblem = CStartupCheck::SettingsProblem(*settings);
    if (!settingsProblem.isEmpty()) {
        CStartupCheck::Refuse(title, settingsProblem);
        return 1;
    }
    CBackupDlg dlg(programFolder, settings.get());
    dlg.OnInitDialog();
    dlg.ListenForSiblings();
    return dlg.exec() == QDialog::Accepted ? 0 : 0;
}
