// PlavioPlayer [folder]: plays the recordings of a folder without a device.
#include "platform/qt_translations.h"
#include "player/main/CPlayerApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::InstallQtTranslations();
    QApplication::setApplicationName(QStringLiteral("Plavio Player"));
    CPlayerApp player;
    return player.InitInstance(QApplication::arguments());
}
