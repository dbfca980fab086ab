// Text on a printed page. A PDF's text layer names each glyph by the first
// character the font maps to it, and many fonts (NanumGothic among them)
// map the control characters to their space glyph: a space would be copied
// out of the PDF as U+0001. So no space glyph is drawn at all: the words
// keep their places, and readers of the PDF see the gaps as spaces.
#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace printtext {

// Draws `text` in the painter's font and pen inside `rect`, from its top,
// each line centred or from the left; with wrap, long lines break at words.
// Whatever lies outside the rectangle is clipped.
void DrawText(QPainter& painter, const QRectF& rect, const QString& text, bool centre, bool wrap);

}  // namespace printtext
