/*
 * Opens two panels in a live window, finds them by object name and saves them as PNGs. The first
 * is taken in two modes, switched by mouse events sent to its keys. Events are processed after
 * each change so the panel can redraw before the grab. A panel that is not found counts as a
 * failed picture, and its mode keys are left alone.
 */
#include "tools/kestrin_screens/DevicePanelShots.h"

#include "viewer/main/CMainLayout.h"
#include "viewer/main/CViewerDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>

namespace {

void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

bool Save(QWidget* w, const QString& out, const QString& name) {
    const QString path = QDir(out).filePath(name + QStringLiteral(".png"));
    const bool ok = w != nullptr && w->grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The mode keys act on the button going down and up.
void PressAndRelease(QWidget* key) {
    if (key == nullptr) {
        return;
    }
    const QPointF at(4, 4);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument lists what is still held after the event, so it is empty on
        // release, while the button argument names the left button both times.
        QMouseEvent e(type, at, key->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        // sendEvent delivers before it returns and takes no ownership, so an event on the stack
        // will do.
        QCoreApplication::sendEvent(key, &e);
    }
}

}  // namespace

int ShootDevicePanels(CViewerDlg& dlg, const QString& out) {
    int failures = 0;
    dlg.Layout().SetSelectedPlace(0);
    dlg.DevicePanelAction(4, 1);
    Settle(300);
    auto* ptz = dlg.findChild<QWidget*>(QStringLiteral("dlg_134"));
    failures += !Save(ptz, out, QStringLiteral("dlg_134_pan_tilt"));
    if (ptz != nullptr) {
        PressAndRelease(ptz->findChild<QWidget*>(QStringLiteral("ctl_1670")));
        Settle(300);
        failures += !Save(ptz, out, QStringLiteral("dlg_134_zoom_focus"));
        // Presses the other mode key, undoing the switch made for the second picture.
        PressAndRelease(ptz->findChild<QWidget*>(QStringLiteral("ctl_1669")));
    }
    dlg.DevicePanelAction(5, 1);
    Settle(300);
    failures +=
        !Save(dlg.findChild<QWidget*>(QStringLiteral("dlg_395")), out, QStringLiteral("dlg_395"));
    dlg.DevicePanelAction(5, 0);
    dlg.Layout().SetSelectedPlace(-1);
    return failures;
}
