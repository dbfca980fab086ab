// The pane menus' and the sequence dialog's pictures for kestrin_screens.
#pragma once

#include <QString>

class CViewerDlg;

// With the viewer live on the device simulator: a right click on a tile
// shows the live menu, saved with its channel, session and layout
// sub-menus (menu_live*.png); the gateway menu of a gateway tab as the
// viewer builds it (menu_gateway*.png); the sequence dialog shown by
// button 1032 (dlg_338.png). False when a picture could not be written.
bool ShootPaneMenus(CViewerDlg& dlg, const QString& out);
