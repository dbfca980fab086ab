// Pictures of the PTZ panel (both modes) and the camera menu, each in its
// place on a live main window.
#pragma once

#include <QString>

class CViewerDlg;

// The number of pictures that could not be written.
int ShootDevicePanels(CViewerDlg& dlg, const QString& out);
