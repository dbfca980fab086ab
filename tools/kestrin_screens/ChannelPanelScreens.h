// kestrin_screens' pictures of the channel panel (its three views) and of
// the device information and disk space tooltips, taken on a live tab.
#pragma once

#include <QString>

class CViewerDlg;

// The number of pictures that failed.
int ShootChannelPanel(CViewerDlg& dlg, const QString& out);
