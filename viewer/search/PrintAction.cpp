#include "viewer/search/PrintAction.h"

#include "viewer/search/CPrintImageDlg.h"

void RunPrintAction(CKVXLiveWnd* liveWnd, IGatePictureSource* gateWnd,
                    const platform::Settings& settings, QWidget* parent) {
    if (liveWnd != nullptr) {
        CPrintImageDlg dlg(liveWnd, settings, parent);
        dlg.exec();
    }
    if (gateWnd != nullptr) {
        CPrintImageDlg dlg(gateWnd, settings, parent);
        dlg.exec();
    }
}
