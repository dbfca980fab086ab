/*
 * Shows a grid of colours with optional text cells above and below it, and reports to the picker
 * by notices. Create lays out the window and shows it; mouse moves and arrow keys then go through
 * ChangeSelection, which previews a colour, and a release, a key or hiding goes through
 * EndSelection, which sends the final notice once and closes. m_nChosenColourSel keeps the cell of
 * the opening colour while m_nCurrentSel follows the user. A null text rectangle means that the
 * text cell is absent, and layout, hit testing and navigation all rely on this.
 */
#include "uictrl/CColourPopup.h"

#include <qdrawutil.h>
#include <QColorDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

using namespace utrix;

namespace {

// A function-local static is built on first use, so the hook can be set from other static
// initialisers. While it is empty, the Qt dialog is used.
CColourPopup::ColourDialog& DialogHook() {
    static CColourPopup::ColourDialog dialog;
    return dialog;
}

std::optional<COLORREF> RunColourDialog(COLORREF initial, QWidget* owner) {
    if (DialogHook()) {
        return DialogHook()(initial, owner);
    }
    const QColor c = QColorDialog::getColor(FromColorRef(initial), owner);
    // Qt returns an invalid colour when the user cancels the dialog.
    if (!c.isValid()) {
        return std::nullopt;
    }
    return ToColorRef(c);
}

}  // namespace

CColourPopup::CColourPopup() : QWidget(nullptr, Qt::Popup) {
    // close() also deletes the object, so whoever holds a pointer to it needs one that notices
    // deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    // A press on the picker that closes the popup must not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    Initialise();
}

CColourPopup::CColourPopup(QPoint p, COLORREF crColour, QWidget* picker, const QString& defaultText,
                           const QString& customText)
    : CColourPopup() {
    Create(p, crColour, picker, defaultText, customText);
}

CColourPopup::~CColourPopup() = default;

void CColourPopup::SetColourDialog(ColourDialog dialog) {
    DialogHook() = std::move(dialog);
}

void CColourPopup::Initialise() {
    // The classic edge width: the cells keep their 18-pixel size.
    m_nMargins = 2;
    m_nBoxSize = 18;
    if (m_nBoxSize - 2 * m_nMargins - 2 < 5) {
        m_nBoxSize = 2 * m_nMargins + 7;
    }
    // Without tracking, Qt sends moves only while a button is held, and cells would not highlight
    // under a free pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
}

bool CColourPopup::Create(QPoint p, COLORREF crColour, QWidget* picker, const QString& defaultText,
                          const QString& customText) {
    m_pParent = picker;
    m_crColour = m_crInitialColour = crColour;
    m_strDefaultText = defaultText;
    m_strCustomText = customText;
    m_nChosenColourSel =
        ColourCellFor(crColour, !m_strDefaultText.isEmpty(), !m_strCustomText.isEmpty());
    m_nCurrentSel = m_nChosenColourSel;
    // Must come before the placement below, which works from size(), and before any hit test,
    // which needs the text rectangles.
    SetWindowSize();
    const QScreen* screen = picker != nullptr && picker->screen() != nullptr
                                ? picker->screen()
                                : QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 4096, 4096);
    const int pickerTop = picker != nullptr ? picker->mapToGlobal(QPoint(0, 0)).y() : p.y();
    move(PlaceColourPopup(p, size(), area, pickerTop));
    show();
    setFocus(Qt::PopupFocusReason);
    return true;
}

// With a margin of 2 and text 13 pixels high, a text cell is 13 + 8 + 2 = 23 high. The default
// cell then covers y 2 to 24 and the grid starts at 27. Widths take the larger of the grid and the
// longer text, so both text cells fit on one line.
void CColourPopup::SetWindowSize() {
    const QFontMetrics fm(font());
    const int m = m_nMargins;
    QSize text(0, 0);
    for (const QString& s : {m_strDefaultText, m_strCustomText}) {
        if (!s.isEmpty()) {
            text = text.expandedTo(fm.size(Qt::TextSingleLine, s));
        }
    }
    const int textHeight = text.height() + 4 * m + 2;
    int width = kColourColumns * m_nBoxSize + 2 * m;
    width = std::max(width, text.width() + 4 * m);
    int height = kColourRows * m_nBoxSize + 2 * m;
    if (!m_strDefaultText.isEmpty()) {
        m_DefaultTextRect = QRect(m, m, width - 2 * m, textHeight);
        height += textHeight + 2 * m;
    } else {
        m_DefaultTextRect = QRect();
    }
    if (!m_strCustomText.isEmpty()) {
        m_CustomTextRect = QRect(m, height - m, width - 2 * m, textHeight);
        height += textHeight + 2 * m;
    } else {
        m_CustomTextRect = QRect();
    }
    resize(width, height);
}

// An absent text cell or an index outside the grid gives a null rectangle, which DrawCell skips.
// For the grid, a cell in column 1 starts at x = 18 + 2 = 20.
QRect CColourPopup::CellRect(int index) const {
    if (index == kCellDefault) {
        return m_DefaultTextRect;
    }
    if (index == kCellCustom) {
        return m_CustomTextRect;
    }
    if (index < 0 || index >= kColourCount) {
        return {};
    }
    const int extra = m_DefaultTextRect.isNull() ? 0 : m_DefaultTextRect.height() + m_nMargins;
    return QRect((index % kColourColumns) * m_nBoxSize + m_nMargins,
                 (index / kColourColumns) * m_nBoxSize + m_nMargins + extra, m_nBoxSize,
                 m_nBoxSize);
}

// A text cell's code in either argument wins over the grid, but only if that cell is present.
int CColourPopup::GetIndex(int row, int column) const {
    for (int v : {row, column}) {
        if (v == kCellCustom && !m_CustomTextRect.isNull()) {
            return kCellCustom;
        }
        if (v == kCellDefault && !m_DefaultTextRect.isNull()) {
            return kCellDefault;
        }
    }
    return ColourGridIndex(row, column);
}

int CColourPopup::HitCell(QPoint p) const {
    if (!m_CustomTextRect.isNull() && m_CustomTextRect.contains(p)) {
        return kCellCustom;
    }
    if (!m_DefaultTextRect.isNull() && m_DefaultTextRect.contains(p)) {
        return kCellDefault;
    }
    const int extra = m_DefaultTextRect.isNull() ? 0 : m_DefaultTextRect.height() + m_nMargins;
    const int x = p.x() - m_nMargins;
    const int y = p.y() - m_nMargins - extra;
    // Integer division rounds towards zero, so without this test -1 / 18 would give 0 and the
    // margin would count as the first row or column.
    if (x < 0 || y < 0) {
        return kCellNone;
    }
    return ColourGridIndex(y / m_nBoxSize, x / m_nBoxSize);
}

// Indexes past the grid mean the custom cell. If the cell asked for is absent, nothing changes and
// no notice goes out.
void CColourPopup::ChangeSelection(int index) {
    if (index > kColourCount - 1) {
        index = kCellCustom;
    }
    COLORREF colour;
    if (index == kCellCustom && !m_CustomTextRect.isNull()) {
        // No custom colour is known until the dialog has run, so the preview falls back to the
        // opening colour.
        colour = m_crInitialColour;
    } else if (index == kCellDefault && !m_DefaultTextRect.isNull()) {
        colour = kColorAuto;
    } else if (index >= 0 && index < kColourCount) {
        colour = GetColour(index);
    } else {
        return;
    }
    m_nCurrentSel = index;
    m_crColour = colour;
    update();
    if (index >= 0) {
        setToolTip(GetColourName(index));
    }
    if (m_pParent) {
        platform::SendNotice(m_pParent, WM_COLOUR_SELCHANGE, colour, 0);
    }
}

void CColourPopup::EndSelection(unsigned notice) {
    if (m_bEnded) {
        return;
    }
    // Set before anything else, since both the dialog and close() can hide the popup, and
    // hideEvent calls back in here with a cancel. Without the flag, an accepted colour would be
    // followed by a cancel notice.
    m_bEnded = true;
    releaseMouse();
    if (notice == WM_COLOUR_SELENDCANCEL) {
        m_crColour = m_crInitialColour;
    } else if (m_nCurrentSel == kCellCustom) {
        const std::optional<COLORREF> chosen = RunColourDialog(m_crInitialColour, this);
        if (chosen) {
            m_crColour = *chosen;
        } else {
            // Cancelling the dialog cancels the whole popup, so the picker gets its opening colour
            // back.
            notice = WM_COLOUR_SELENDCANCEL;
            m_crColour = m_crInitialColour;
        }
    }
    if (m_pParent) {
        platform::SendNotice(m_pParent, notice, m_crColour, 0);
    }
    close();
}

// The highlighted cell is drawn raised and the opening colour's cell sunken; when they are the
// same cell, raised wins.
void CColourPopup::DrawCell(QPainter& p, int index) {
    const QRect r = CellRect(index);
    if (r.isNull()) {
        return;
    }
    const QPalette& pal = palette();
    const bool chosen = index == m_nChosenColourSel;
    const bool hot = index == m_nCurrentSel;
    if (index < 0) {
        p.fillRect(r, pal.button());
        p.fillRect(r.adjusted(1, 1, -1, -1), chosen && !hot ? pal.midlight() : pal.button());
    } else {
        p.fillRect(r, chosen && !hot ? pal.light() : pal.button());
    }
    if (hot) {
        qDrawShadePanel(&p, r, pal, false, 1);
    } else if (chosen) {
        qDrawShadePanel(&p, r, pal, true, 1);
    }
    if (index >= 0) {
        // An inset of 3 on each side leaves a 12-pixel swatch in an 18-pixel cell, with room for
        // the panel edge around it.
        const int inset = m_nMargins + 1;
        const QRect swatch = r.adjusted(inset, inset, -inset, -inset);
        p.setPen(pal.color(QPalette::Dark));
        p.setBrush(FromColorRef(GetColour(index)));
        p.drawRect(swatch.adjusted(0, 0, -1, -1));
        return;
    }
    p.setPen(pal.color(QPalette::ButtonText));
    if (index == kCellDefault) {
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_strDefaultText);
        p.setPen(pal.color(QPalette::Dark));
        p.setBrush(Qt::NoBrush);
        const int i = 2 * m_nMargins;
        p.drawRect(r.adjusted(i, i, -i - 1, -i - 1));
    } else {
        const int i = 2 * m_nMargins;
        // These two lines form an etched separator above the cell, outside its own rectangle.
        const int y = r.top() - m_nMargins;
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(r.left() + i, y - 1, r.right() - i, y - 1);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.left() + i, y, r.right() - i, y);
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_strCustomText);
    }
}

void CColourPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    DrawCell(p, kCellDefault);
    for (int i = 0; i < kColourCount; ++i) {
        DrawCell(p, i);
    }
    // Drawn after the grid because its separator reaches into the bottom pixels of the last row,
    // which the cells would paint over.
    DrawCell(p, kCellCustom);
    qDrawWinPanel(&p, rect(), palette(), false);
}

void CColourPopup::mouseMoveEvent(QMouseEvent* e) {
    const int cell = HitCell(e->position().toPoint());
    // Over a margin the last highlighted cell stays selected, and skipping the current cell avoids
    // a notice for every pixel moved.
    if (cell != kCellNone && cell != m_nCurrentSel) {
        ChangeSelection(cell);
    }
}

// A release anywhere inside accepts the current selection, even over a margin. The click that
// opens the popup does not end it, as a button emits clicked only after its own release.
void CColourPopup::mouseReleaseEvent(QMouseEvent* e) {
    EndSelection(rect().contains(e->position().toPoint()) ? WM_COLOUR_SELENDOK
                                                          : WM_COLOUR_SELENDCANCEL);
}

void CColourPopup::keyPressEvent(QKeyEvent* e) {
    // Navigation is told which text cells exist so that it can take them into account. Its result
    // goes through ChangeSelection, so keys send the same preview notices as the mouse.
    const bool hasDefault = !m_DefaultTextRect.isNull();
    const bool hasCustom = !m_CustomTextRect.isNull();
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            EndSelection(WM_COLOUR_SELENDOK);
            return;
        case Qt::Key_Escape:
            m_crColour = m_crInitialColour;
            EndSelection(WM_COLOUR_SELENDCANCEL);
            return;
        case Qt::Key_Left:
            ChangeSelection(ColourNavigate(m_nCurrentSel, NavKey::Left, hasDefault, hasCustom));
            return;
        case Qt::Key_Right:
            ChangeSelection(ColourNavigate(m_nCurrentSel, NavKey::Right, hasDefault, hasCustom));
            return;
        case Qt::Key_Up:
            ChangeSelection(ColourNavigate(m_nCurrentSel, NavKey::Up, hasDefault, hasCustom));
            return;
        case Qt::Key_Down:
            ChangeSelection(ColourNavigate(m_nCurrentSel, NavKey::Down, hasDefault, hasCustom));
            return;
        default:
            QWidget::keyPressEvent(e);
    }
}

void CColourPopup::hideEvent(QHideEvent* e) {
    // Closed from outside (a click elsewhere, the application deactivated):
    // that is a cancel.
    EndSelection(WM_COLOUR_SELENDCANCEL);
    QWidget::hideEvent(e);
}
