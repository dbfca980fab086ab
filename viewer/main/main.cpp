// Kestrin, the viewer.
#include "viewer/gateway/RegisterGatewayTiles.h"
#include "viewer/main/CViewerApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterGatewayTiles();
    return CViewerApp().InitInstance(app);
}
