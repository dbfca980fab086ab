#include "viewer/search/PrintText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace printtext {

namespace {

// The run without the glyphs that draw the space (and whatever else the
// font maps to the same blank glyph).
QGlyphRun WithoutSpaces(const QGlyphRun& run) {
    const QList<quint32> spaces = run.rawFont().glyphIndexesForString(QStringLiteral(" "));
    const quint32 space = spaces.isEmpty() ? 0 : spaces.first();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    QList<quint32> keptGlyphs;
    QList<QPointF> keptPositions;
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
        if (space == 0 || glyphs[i] != space) {
            keptGlyphs << glyphs[i];
            keptPositions << positions[i];
        }
    }
    QGlyphRun kept = run;
    kept.setGlyphIndexes(keptGlyphs);
    kept.setPositions(keptPositions);
    return kept;
}

}  // namespace

void DrawText(QPainter& painter, const QRectF& rect, const QString& text, bool centre, bool wrap) {
    if (text.isEmpty() || rect.isEmpty()) {
        return;
    }
    // Laid out as QPainter::drawText lays it out: the painter's font on the
    // painter's device, line breaks of the text kept, lines one under the
    // other with the font's leading, clipped to the rectangle.
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFont font(painter.font(), painter.device());
    QTextLayout layout(lines, font, painter.device());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font, painter.device()).leading();
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrap ? rect.width() : 1.0e9);
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    layout.endLayout();
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal x = centre ? (rect.width() - line.naturalTextWidth()) / 2 : 0;
        const QPointF origin = rect.topLeft() + QPointF(x, 0);
        for (const QGlyphRun& run : line.glyphRuns()) {
            painter.drawGlyphRun(origin, WithoutSpaces(run));
        }
    }
    painter.restore();
}

}  // namespace printtext
