// The print dialog's picture for kestrin_screens.
#pragma once

#include <QString>

class CKVXLiveWnd;

// Opens the print dialog on the tile, saves it as OUTDIR/dlg_147.png and
// closes it. False when the picture could not be written.
bool ShootPrintDialog(CKVXLiveWnd* tile, const QString& settingsFile, const QString& out);
