/*
 * Shows the print dialog for a tile with a sample text filled in, lets it paint for 300 ms, saves
 * its picture and dismisses it.
 */
#include "tools/kestrin_screens/print_shot.h"

#include "platform/settings.h"
#include "viewer/search/CPrintImageDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QThread>

#include <cstdio>

bool ShootPrintDialog(CKVXLiveWnd* tile, const QString& settingsFile, const QString& out) {
    if (tile == nullptr) {
        return false;
    }
    platform::Settings settings(settingsFile);
    CPrintImageDlg dlg(tile, settings);
    // The text box is found by its object name, made from the control number. If there is none,
    // the picture is taken without the text.
    if (auto* text = dlg.findChild<QPlainTextEdit*>(
            QStringLiteral("ctl_%1").arg(CPrintImageDlg::IDC_TEXT))) {
        text->setPlainText(QStringLiteral("정문 카메라 점검 기록"));
    }
    dlg.show();
    QElapsedTimer t;
    t.start();
    // Events must run here, or the shown dialog would not get its layout and paint events before
    // the grab.
    while (t.elapsed() < 300) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    const QString path = QDir(out).filePath(QStringLiteral("dlg_147.png"));
    const bool ok = dlg.grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    dlg.reject();
    return ok;
}
