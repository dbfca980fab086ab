/*
 * Builds the dialog's options from the command line, runs it modally and returns 0 however it
 * closes; a relative folder argument is made absolute.
 */
#include "player/main/CPlayerApp.h"

#include "player/main/CPlayerDlg.h"

#include <QCoreApplication>
#include <QDir>

int CPlayerApp::InitInstance(const QStringList& arguments) {
    CPlayerDlg::Options options;
    options.programFolder = QCoreApplication::applicationDirPath();
    if (arguments.size() > 1) {
        options.startFolder = QDir(arguments.at(1)).absolutePath();
    }
    CPlayerDlg dlg(std::move(options));
    return dlg.exec() == QDialog::Accepted ? 0 : 0;
}
