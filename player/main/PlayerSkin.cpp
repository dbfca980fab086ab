#include "player/main/PlayerSkin.h"

#include <QLocale>

namespace player {

QImage Art(const QString& name) {
    return QImage(QStringLiteral(":/player/%1.png").arg(name));
}

QImage Art(int id, const char* suffix) {
    return Art(QStringLiteral("%1%2").arg(id).arg(QString::fromLatin1(suffix)));
}

QFont DialogFont() {
    const QLocale::Language lang = QLocale::system().language();
    // Korean and Japanese faces map to Nanum, which has the Hangul glyphs.
    QString face = QStringLiteral("Lucida Console");
    if (lang == QLocale::Japanese || lang == QLocale::Korean) {
        face = QStringLiteral("NanumGothic");
    }
    QFont f(face);
    f.setPointSize(9);
    return f;
}

}  // namespace player
