/*
 * Shows the current colour and opens a colour popup on a click. The popup reports back with
 * notices that arrive in event(), which updates the stored colours and passes each one on to the
 * picker's own parent. m_bActive spans the time from opening to the end notice: it blocks a second
 * popup and keeps the arrow drawn pressed.
 */
#include "uictrl/CColourPicker.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

using namespace utrix;

CColourPicker::CColourPicker(QWidget* parent)
    : QPushButton(parent),
      m_crColourBk(ToColorRef(palette().color(QPalette::Button))),
      m_crColourText(ToColorRef(palette().color(QPalette::ButtonText))),
      m_strDefaultText(QStringLiteral("Automatic")),
      m_strCustomText(QStringLiteral("More Colors...")) {
    connect(this, &QPushButton::clicked, this, &CColourPicker::OpenPopup);
    SetWindowSize();
}

CColourPicker::CColourPicker(bool unused, QWidget* parent) : CColourPicker(parent) {
    m_bUnused = unused;
}

// The popup has no Qt parent, so it would outlive the picker if left open. It deletes itself on
// closing, and the QPointer is then null.
CColourPicker::~CColourPicker() {
    if (m_pPopup) {
        delete m_pPopup.data();
    }
}

// Mode 1 means the text colour; every other value, the initial 2 included, means the background.
COLORREF CColourPicker::GetColour() const {
    return m_nSelectionMode == 1 ? m_crColourText : m_crColourBk;
}

void CColourPicker::SetColour(COLORREF c) {
    if (m_nSelectionMode == 1) {
        SetTextColour(c);
    } else {
        SetBkColour(c);
    }
}

void CColourPicker::SetBkColour(COLORREF c) {
    m_crColourBk = c;
    update();
}

void CColourPicker::SetTextColour(COLORREF c) {
    m_crColourText = c;
    update();
}

// Never below 10 pixels. A scroll bar extent of 17 gives a side of 17, hence a height of 21 and a
// least width of max(60, 38) = 60.
int CColourPicker::ArrowSide() const {
    const int edge = 2;
    const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return std::max({5 * edge, thumb});
}

QSize CColourPicker::sizeHint() const {
    const int side = ArrowSide();
    return {std::max(60, 2 * (2 + side)), side + 2 * 2};
}

void CColourPicker::SetWindowSize() {
    const int side = ArrowSide();
    resize(std::max(width(), 2 * (2 + side)), side + 2 * 2);
}

// Applied to each colour coming from the popup, so the stored colour and the forwarded notice
// agree.
COLORREF CColourPicker::Resolve(COLORREF c) const {
    return c == kColorAuto ? m_crAutomatic : c;
}

void CColourPicker::Notify(unsigned message, COLORREF c) {
    platform::SendNotice(parentWidget(), message, c, ControlId(this));
}

void CColourPicker::OpenPopup() {
    if (m_bActive) {
        return;
    }
    m_bActive = true;
    // Taken before the popup exists, because with tracking on, moving through the cells already
    // changes the picker's colour.
    m_crBeforeChoice = GetColour();
    update();
    m_pPopup = new CColourPopup(mapToGlobal(rect().bottomLeft() + QPoint(0, 1)), GetColour(), this,
                                m_strDefaultText, m_strCustomText);
    Notify(WM_COLOUR_DROPDOWN, GetColour());
}

bool CColourPicker::event(QEvent* e) {
    platform::NoticeEvent* n = platform::AsNotice(e);
    if (n == nullptr) {
        return QPushButton::event(e);
    }
    const COLORREF c = Resolve(static_cast<COLORREF>(n->WParam()));
    switch (n->Message()) {
        // The parent hears of every highlighted cell, even when tracking is off and the picker
        // keeps its own colour.
        case WM_COLOUR_SELCHANGE:
            if (m_bTrackSelection) {
                SetColour(c);
            }
            Notify(WM_COLOUR_SELCHANGE, c);
            return true;
        // The parent gets close-up first, then the result, then a change notice only if the colour
        // differs from the one before opening. Comparing with the current colour would miss
        // changes that tracking had already applied.
        case WM_COLOUR_SELENDOK:
            m_bActive = false;
            SetColour(c);
            Notify(WM_COLOUR_CLOSEUP, c);
            Notify(WM_COLOUR_SELENDOK, c);
            if (c != m_crBeforeChoice) {
                Notify(WM_COLOUR_SELCHANGE, c);
            }
            return true;
        // The popup sends the colour it was opened with, so setting it takes back what tracking
        // changed.
        case WM_COLOUR_SELENDCANCEL:
            m_bActive = false;
            SetColour(c);
            Notify(WM_COLOUR_CLOSEUP, c);
            Notify(WM_COLOUR_SELENDCANCEL, c);
            return true;
        default:
            return QPushButton::event(e);
    }
}

void CColourPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    const bool pressed = m_bActive || isDown();
    const int side = ArrowSide();
    p.fillRect(r, pal.button());
    qDrawWinPanel(&p, r, pal, true);
    const QRect inner = r.adjusted(2, 2, -2, -2);
    // QRect::right() is the last pixel inside, hence the + 1. In a 60-pixel button with side 17,
    // inner spans 2 to 57, the arrow 41 to 57 and the swatch 2 to 39, leaving one pixel between
    // them.
    const QRect arrow(inner.right() - side + 1, inner.top(), side, inner.height());

    QStyleOptionButton arrowOpt;
    arrowOpt.initFrom(this);
    arrowOpt.rect = arrow;
    if (pressed) {
        arrowOpt.state |= QStyle::State_Sunken;
    }
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &arrowOpt, &p, this);
    arrowOpt.rect = arrow.adjusted(3, 3, -3, -3).translated(pressed ? 1 : 0, pressed ? 1 : 0);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOpt, &p, this);

    const QRect swatch(inner.left(), inner.top(), arrow.left() - inner.left() - 1, inner.height());
    // The automatic value is a marker and not a paintable colour, so the button face stands in for
    // it.
    const bool automatic = m_crColourBk == kColorAuto;
    p.fillRect(swatch.adjusted(1, 1, -1, -1),
               !isEnabled() || automatic ? pal.button().color() : FromColorRef(m_crColourBk));
    const QString label = text();
    if (!label.isEmpty()) {
        const int flags = Qt::AlignCenter | Qt::TextSingleLine;
        if (!isEnabled()) {
            // Disabled text looks engraved: the light copy, one pixel down and right, must go
            // first so that the dark one lies on top.
            p.setPen(pal.color(QPalette::Light));
            p.drawText(swatch.translated(1, 1), flags, label);
            p.setPen(pal.color(QPalette::Dark));
            p.drawText(swatch, flags, label);
        } else {
            p.setPen(m_crColourText == kColorAuto ? QColor(Qt::black)
                                                  : FromColorRef(m_crColourText));
            p.drawText(swatch, flags, label);
        }
    }
    if (hasFocus()) {
        QPen pen(Qt::DotLine);
        pen.setColor(pal.color(QPalette::ButtonText));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(swatch.adjusted(1, 1, -2, -2));
    }
}
