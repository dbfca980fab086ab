/*
 * Paints a label as a caption over a band image that is built at the first paint and then reused.
 * The constant text is drawn into that image, while the window text is drawn over it at every
 * paint, so only the latter follows later changes.
 */
#include "uictrl/CPrefsStatic.h"

#include "uictrl/FontFaces.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

// The soft shadow: four copies in the shadow colour, then the text itself.
void DrawShadowedText(QPainter& painter, const QRect& rect, int flags, const QString& text,
                      const QColor& shadow, const QColor& color) {
    // The offsets point right and down, so the shadow falls to the lower right.
    static constexpr QPoint kOffsets[4] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    painter.setPen(shadow);
    for (const QPoint& o : kOffsets) {
        painter.drawText(rect.translated(o), flags, text);
    }
    painter.setPen(color);
    painter.drawText(rect, flags, text);
}

}  // namespace

CPrefsStatic::CPrefsStatic(QWidget* parent) : QLabel(parent) {
    // The control covers its own background, so Qt need not erase it before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CPrefsStatic::~CPrefsStatic() = default;

QImage CPrefsStatic::MakeBands(int width, int height) {
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    const int w = std::max(1, width / 128);
    // The square times 192 passes the 32-bit range from a distance of 3345 pixels, hence the
    // 64-bit type.
    const qint64 W = std::max(1, width);
    // Pure blue under everything; the bands cover it from the right.
    image.fill(platform::ColorrefToQColor(0xFF0000));
    QPainter painter(&image);
    for (int k = 1;; ++k) {
        const int right = width - (k - 1) * w;
        const int left = width - k * w;
        const qint64 kw = static_cast<qint64>(k) * w;
        // Green and red fall with the square of the distance from the right edge. At width 256 the
        // bands are 2 pixels wide; the first gets 192, the one reaching the middle 192 - 48 = 144.
        const int g = static_cast<int>(((192 - kw * kw * 192 / (W * W)) % 256 + 256) % 256);
        painter.fillRect(QRect(left, 0, right - left, height), QColor(g, g, 255));
        // Stops with at most one band width left over, which keeps the pure blue fill.
        if (left - 0 <= w) {
            break;
        }
    }
    return image;
}

void CPrefsStatic::MakeCaptionBitmap() {
    m_caption = MakeBands(width(), height());
    if (m_constantText.isEmpty()) {
        return;
    }
    QPainter painter(&m_caption);
    QFont font = utrix::PixelFont(m_fontName, 14, 700);
    font.setStyleHint(QFont::TypeWriter);
    painter.setFont(font);
    const QRect area(0, 10, width() - 5, height() - 10);
    DrawShadowedText(painter, area, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_constantText, palette().color(QPalette::Dark),
                     platform::ColorrefToQColor(0x00FFFF));
}

void CPrefsStatic::paintEvent(QPaintEvent*) {
    if (m_caption.isNull()) {
        MakeCaptionBitmap();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_caption);
    if (text().isEmpty()) {
        return;
    }
    QFont font = parentWidget() != nullptr ? parentWidget()->font() : this->font();
    // Without a font name the text follows the parent's font, and m_fontWeight has no effect.
    if (!m_fontName.isEmpty()) {
        font = utrix::PixelFont(m_fontName, 16, m_fontWeight);
    }
    painter.setFont(font);
    DrawShadowedText(painter, rect().adjusted(5, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text(),
                     palette().color(QPalette::Dark), platform::ColorrefToQColor(0xFFFFFF));
}
