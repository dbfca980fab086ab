/*
 * Draws the label's text on one line over a fixed fill, reading the public font and colour members
 * at each paint, so changing them needs an update().
 */
#include "uictrl/CTalvekStatic.h"

#include "uictrl/FontFaces.h"

#include <QPainter>

CTalvekStatic::CTalvekStatic(QWidget* parent) : QLabel(parent) {
    // Holds because paintEvent first fills the whole rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CTalvekStatic::~CTalvekStatic() = default;

void CTalvekStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), platform::ColorrefToQColor(0x323232));
    if (text().isEmpty()) {
        return;
    }
    painter.setFont(utrix::PixelFont(m_fontName, m_fontHeight, m_fontWeight));
    painter.setPen(platform::ColorrefToQColor(m_textColor));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
