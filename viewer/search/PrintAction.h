// The print action of the selected channel, as the main window calls it.
#pragma once

class CKVXGateWnd;
class CKVXLiveWnd;
class QWidget;

namespace platform {
class Settings;
}

// Runs the print dialog to its end on the selected live window, then on the
// selected gateway window; either may be null, and nothing is shown for a
// null one. parent centres the dialogs.
void RunPrintAction(CKVXLiveWnd* liveWnd, CKVXGateWnd* gateWnd, const platform::Settings& settings,
                    QWidget* parent);
