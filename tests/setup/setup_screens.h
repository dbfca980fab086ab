// Saves a widget's picture when KX_SCREENSHOT_DIR names a folder (the
// screenshots of the setup pages are made by running the tests with it).
#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdlib>

namespace setuptest {

inline void Screenshot(QWidget* widget, const QString& name) {
    const char* dir = std::getenv("KX_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == '\0' || widget == nullptr) {
        return;
    }
    QDir().mkpath(QString::fromLocal8Bit(dir));
    widget->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
}

}  // namespace setuptest
