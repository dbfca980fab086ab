/*
 * Runs up to two print dialogs one after the other, live window first; the gateway window is
 * wrapped in a picture source that outlives its dialog.
 */
#include "viewer/search/PrintAction.h"

#include "viewer/search/CGateWndPictureSource.h"
#include "viewer/search/CPrintImageDlg.h"

void RunPrintAction(CKVXLiveWnd* liveWnd, CKVXGateWnd* gateWnd, const platform::Settings& settings,
                    QWidget* parent) {
    if (liveWnd != nullptr) {
        CPrintImageDlg dlg(liveWnd, settings, parent);
        dlg.exec();
    }
    if (gateWnd != nullptr) {
        CGateWndPictureSource source(gateWnd);
        CPrintImageDlg dlg(&source, settings, parent);
        dlg.exec();
    }
}
