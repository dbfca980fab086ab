// Kestrin, the viewer.
#include "viewer/main/CViewerApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return CViewerApp().InitInstance(app);
}
