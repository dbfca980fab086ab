#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtTranslations(const QString& language) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return false;
    }
    const QString name = QStringLiteral("qt_%1").arg(language);
    // Installed once: a second call must not stack another copy.
    for (const QTranslator* t : app->findChildren<QTranslator*>(name)) {
        if (!t->isEmpty()) {
            return true;
        }
    }
    // "qt_<language>" is Qt's catalogue of its modules' translations.
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    if (!translator->load(name, QtTranslationsFolder()) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

}  // namespace platform
