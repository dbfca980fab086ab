// PlavioPlayer [folder]: plays the recordings of a folder without a device.
#include "player/main/CPlayerApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plavio Player"));
    CPlayerApp player;
    return player.InitInstance(QApplication::arguments());
}
