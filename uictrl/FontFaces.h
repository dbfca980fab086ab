// The Windows face names that the controls ask for, mapped to the fonts
// installed here (Korean faces to Nanum, which has the Hangul glyphs).
#pragma once

#include <QFont>
#include <QString>

namespace utrix {

inline QString InstalledFace(const QString& face) {
    if (face == QStringLiteral("굴림") || face == QStringLiteral("Gulim") ||
        face == QStringLiteral("MS UI Gothic") || face == QStringLiteral("MS Sans Serif") ||
        face.isEmpty()) {
        return QStringLiteral("NanumGothic");
    }
    return face;
}

// A font of the face (mapped) at a pixel height, as a LOGFONT with a
// negative height would ask for.
inline QFont PixelFont(const QString& face, int pixelHeight, int weight = 400) {
    QFont font(InstalledFace(face));
    font.setPixelSize(pixelHeight > 0 ? pixelHeight : 12);
    font.setWeight(static_cast<QFont::Weight>(weight > 0 ? weight : 400));
    return font;
}

}  // namespace utrix
