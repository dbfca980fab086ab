// Kestrin, the viewer.
#include "platform/qt_translations.h"
#include "viewer/gateway/RegisterGatewayTiles.h"
#include "viewer/main/CViewerApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The QApplication must exist before any widget, and it outlives the temporary CViewerApp,
    // which ends with the return expression.
    QApplication app(argc, argv);
    platform::InstallQtTranslations();
    RegisterGatewayTiles();
    return CViewerApp().InitInstance(app);
}
