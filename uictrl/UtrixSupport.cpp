/*
 * Ties widgets to numeric ids through their object names, and loads numbered bitmaps from the Qt
 * resources in one fixed pixel format.
 */
#include "uictrl/UtrixSupport.h"

#include <QString>
#include <QWidget>

namespace utrix {

int ControlId(const QWidget* w) {
    if (w == nullptr) {
        return 0;
    }
    const QString name = w->objectName();
    if (!name.startsWith(QLatin1String("ctl_"))) {
        return 0;
    }
    bool ok = false;
    const int id = name.mid(4).toInt(&ok);
    // The whole rest must be a number: "ctl_12" gives 12, "ctl_12a" gives 0.
    return ok ? id : 0;
}

void SetControlId(QWidget* w, int id) {
    if (w != nullptr) {
        w->setObjectName(QStringLiteral("ctl_%1").arg(id));
    }
}

QImage LoadBitmapResource(unsigned id) {
    QImage img(QStringLiteral(":/bmp/%1.png").arg(id));
    if (img.isNull()) {
        return img;
    }
    return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace utrix
