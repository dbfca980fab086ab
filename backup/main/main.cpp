// Bakmor: copies recordings of a DVR into a folder on the PC.
#include "backup/main/CBackupApp.h"
#include "platform/qt_translations.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::InstallQtTranslations();
    QApplication::setOrganizationName(QStringLiteral("Quellmar Ostvane"));
    CBackupApp backup;
    return backup.InitInstance(argc, argv);
}
