// The control bar's pictures for kestrin_screens.
#pragma once

#include <QString>

class CViewerDlg;

// Writes dlg_140_live_<size> (channel 3 blinking, caught lit) and
// dlg_140_playback_<size> (playing forward, a part-recorded file, the
// marker at 3:20) and leaves the bar as the current tab shows it. Returns
// the number of pictures that could not be written.
int ShootControlBar(CViewerDlg& dlg, const QString& out, const QString& size);
