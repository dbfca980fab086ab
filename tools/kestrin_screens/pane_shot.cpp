/*
 * Pictures two pane menus with their sub-menus and then the sequence dialog, on a viewer that is
 * already running. The live menu comes from a context menu event sent to a tile, and a timer finds
 * and saves it while it is open. The gateway menu is built straight from a set of facts, so no
 * gateway has to be connected. Failures are added up, and later pictures are still tried after an
 * earlier one failed.
 */
#include "tools/kestrin_screens/pane_shot.h"

#include "livewnd/tile/CKVXLiveWnd.h"
#include "uictrl/CMenuXP.h"
#include "viewer/channels/CPaneMenu.h"
#include "viewer/channels/CPaneMenuModel.h"
#include "viewer/channels/CSequenceDlg.h"
#include "viewer/main/CViewerDlg.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

namespace {

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

bool Save(QWidget* w, const QString& out, const QString& name) {
    const QString path = QDir(out).filePath(name + QStringLiteral(".png"));
    const bool ok = w->grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The menu and each sub-menu, opened in turn beside it.
int SaveMenu(CMenuXP& menu, const QString& out, const QString& name) {
    int failures = !Save(&menu, out, name);
    int n = 0;
    for (const CMenuXP::Entry& e : menu.Entries()) {
        // Null for an entry with no action or with a plain one; only entries that open a menu of
        // this class go further.
        auto* sub = e.action != nullptr ? qobject_cast<CMenuXP*>(e.action->menu()) : nullptr;
        if (sub == nullptr) {
            continue;
        }
        menu.setActiveAction(e.action);
        // Top left corner at the menu's right edge, level with the entry. A menu at (100, 50), 200
        // wide, with the entry 44 down, gives (299, 94).
        sub->popup(menu.geometry().topRight() + QPoint(0, menu.actionGeometry(e.action).top()));
        Pump(150);
        failures += !Save(sub, out, QStringLiteral("%1_sub%2").arg(name).arg(++n));
        sub->hide();
    }
    return failures;
}

}  // namespace

bool ShootPaneMenus(CViewerDlg& dlg, const QString& out) {
    int failures = 0;
    // The live menu of a selected live tile, as a right click brings it.
    auto* tile = dlg.findChild<CKVXLiveWnd*>(QStringLiteral("live_0_5"));
    bool shown = false;
    if (tile != nullptr) {
        // Armed before the event is sent, because the menu may run its own event loop inside
        // sendEvent; the timer then fires there, otherwise in the Pump below. It refers to local
        // variables, so it has to fire before this function returns.
        QTimer::singleShot(300, [&] {
            if (auto* menu = qobject_cast<CMenuXP*>(QApplication::activePopupWidget())) {
                shown = true;
                failures += SaveMenu(*menu, out, QStringLiteral("menu_live"));
                menu->close();
            }
        });
        QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(30, 30),
                                tile->mapToGlobal(QPoint(30, 30)));
        QApplication::sendEvent(tile, &right);
        Pump(1500);
    }
    // Without a tile or an open menu nothing was saved, which counts as one failure.
    failures += shown ? 0 : 1;

    // The gateway menu of a gateway tab with a paused, selected tile.
    CPaneMenuModel::Facts f;
    f.currentTab = 1;
    f.tabs[0] = {1, QStringLiteral("DEVSIM")};
    f.tabs[1] = {11, QStringLiteral("Harbour gate")};
    f.model = 0x9001;
    f.split = 3;
    f.gateSelected = true;
    f.gatePaused = true;
    std::unique_ptr<CMenuXP> gate = CPaneMenu::Make(CPaneMenuModel::BuildGatewayMenu(f), &dlg);
    gate->popup(dlg.mapToGlobal(QPoint(200, 120)));
    Pump(200);
    failures += SaveMenu(*gate, out, QStringLiteral("menu_gateway"));
    gate->close();

    // The sequence dialog, as button 1032 shows it.
    dlg.OnSequence();
    Pump(300);
    if (CSequenceDlg* seq = dlg.SequenceDlg()) {
        failures += !Save(seq, out, QStringLiteral("dlg_338"));
        seq->hide();
    } else {
        ++failures;
    }
    return failures == 0;
}
