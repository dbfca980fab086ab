/*
 * Brings the channel panel and two tooltips into each wanted state, lets the event loop run so
 * they can repaint, and saves each as a PNG. A failed picture is counted and the run goes on. The
 * panel's own view comes first, then two views forced by model number, and the tooltips last.
 */
#include "tools/kestrin_screens/ChannelPanelScreens.h"

#include "uictrl/CToolTipWnd.h"
#include "viewer/channels/CChannelControls.h"
#include "viewer/channels/CChannelPanelDlg.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CViewerDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

namespace {

// Keeps events flowing for at least ms milliseconds, so timers and repaints get their turn, which
// a plain sleep would not allow. The short sleep keeps the wait from spinning.
void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool SaveShot(QWidget* w, const QString& out, const QString& name) {
    const QString path = QDir(out).filePath(name + QStringLiteral(".png"));
    const bool ok = w != nullptr && w->grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

bool SaveTooltip(const QString& out, const QString& name) {
    // Nothing here holds a pointer to the tooltip, so it is looked up among the top-level widgets,
    // and the first visible one is taken.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* tip = qobject_cast<CToolTipWnd*>(w); tip != nullptr && tip->isVisible()) {
            return SaveShot(tip, out, name);
        }
    }
    std::printf("FAILED %s: no tooltip shown\n", qPrintable(name));
    return false;
}

}  // namespace

int ShootChannelPanel(CViewerDlg& dlg, const QString& out) {
    CChannelControls* controls = dlg.ChannelControls();
    if (controls == nullptr) {
        return 1;
    }
    int failures = 0;
    // The first tile of the live tab: the simulated DVR (8001) gives the
    // mixed view; the other two views as a recorder and a video server
    // would show them.
    dlg.Layout().SetSelectedPlace(0);
    controls->RefreshPanel();
    Settle(300);
    CChannelPanelDlg* panel = controls->Panel();
    // The ! makes a failure 1 and a success 0, so the sum is the number of failed pictures.
    failures += !SaveShot(panel, out, QStringLiteral("dlg_394_mixed"));
    panel->ShowModel(0x8003, 0);
    Settle(100);
    failures += !SaveShot(panel, out, QStringLiteral("dlg_394_readonly"));
    panel->ShowModel(0x2001, 0);
    Settle(100);
    failures += !SaveShot(panel, out, QStringLiteral("dlg_394_editable"));
    // Ends the forced views before the tooltips are asked for.
    controls->RefreshPanel();

    controls->ChannelAction(1, 0);
    Settle(400);
    failures += !SaveTooltip(out, QStringLiteral("tooltip_device_info"));
    controls->OnCommand(1200);
    Settle(400);
    failures += !SaveTooltip(out, QStringLiteral("tooltip_disk_space"));
    return failures;
}
