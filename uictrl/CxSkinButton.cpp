/*
 * Draws a button from bitmaps and keeps its own check state, separate from the one QAbstractButton
 * offers. Skin images are masked once when set, and paintEvent then picks one by state: disabled,
 * down or checked, hover, focus, normal. Mouse and key handlers change the check state through
 * SetCheck before they call the base class. A radio button that becomes checked sends a notice to
 * the rest of its group, and event() clears the check in each skin button that receives it.
 */
#include "uictrl/CxSkinButton.h"

#include "uictrl/BitmapRegion.h"

#include <qdrawutil.h>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

namespace {
constexpr const char* kGroupStart = "utrixGroupStart";
}

// The text colour is taken from the palette once, here; a later palette change does not reach it,
// only SetTextColor does.
CxSkinButton::CxSkinButton(QWidget* parent)
    : QAbstractButton(parent),
      m_TextColor(utrix::ToColorRef(palette().color(QPalette::ButtonText))) {
    setFocusPolicy(Qt::StrongFocus);
}

CxSkinButton::~CxSkinButton() = default;

int CxSkinButton::KindFromStyle(unsigned style) {
    // The order matters for a style such as 0xB, which passes both tests and becomes a check box.
    // A style of 0x2 has just one of the bits and gives a push button.
    if ((style & 0x3U) == 0x3U) {
        return kCheck;
    }
    if ((style & 0x9U) == 0x9U) {
        return kRadio;
    }
    return kPush;
}

void CxSkinButton::SetSkin(unsigned normal, unsigned down, unsigned over, unsigned disabled,
                           unsigned focus, unsigned mask, short drawmode, short border,
                           short margin) {
    const auto load = [](unsigned id) {
        return id == 0 ? QImage() : utrix::LoadBitmapResource(id);
    };
    SetSkinImages(load(normal), load(down), load(over), load(disabled), load(focus), load(mask),
                  drawmode, border, margin);
}

QImage CxSkinButton::Masked(const QImage& bmp) const {
    if (bmp.isNull() || m_bMask.isNull()) {
        return bmp;
    }
    // Where the mask is white the background shows through.
    QImage out = bmp.convertToFormat(QImage::Format_ARGB32);
    // scaled() does not smooth by default, so resizing the mask blends no white pixels with their
    // neighbours and the exact test for white below still works.
    const QImage mask = m_bMask.size() == out.size()
                            ? m_bMask.convertToFormat(QImage::Format_RGB32)
                            : m_bMask.scaled(out.size()).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // The alpha byte is left out of the comparison. Writing 0 makes the pixel fully
            // transparent, which is why the copy has to be in ARGB32.
            if ((m[x] & 0x00FFFFFFU) == 0x00FFFFFFU) {
                line[x] = 0;
            }
        }
    }
    return out;
}

void CxSkinButton::SetSkinImages(const QImage& normal, const QImage& down, const QImage& over,
                                 const QImage& disabled, const QImage& focus, const QImage& mask,
                                 short drawmode, short border, short margin) {
    // Must be stored first, because Masked reads m_bMask for the images that follow.
    m_bMask = mask;
    m_bNormal = Masked(normal);
    m_bDown = Masked(down);
    m_bOver = Masked(over);
    m_bFocus = Masked(focus);
    // The fallback is already masked, so it is copied as it is.
    m_bDisabled = disabled.isNull() ? m_bNormal : Masked(disabled);
    m_DrawMode = drawmode > 1 ? 2 : drawmode < 0 ? 0 : drawmode;
    m_Border = border;
    m_FocusRectMargin = margin < 0 ? 0 : margin;
    if (!mask.isNull()) {
        setMask(CreateRgnFromBitmap(mask));
        // In own-size mode the bitmap is not fitted to the button, so the button takes the size of
        // the mask instead.
        if (m_DrawMode == 0) {
            resize(mask.size());
        }
    }
    update();
}

QRegion CxSkinButton::CreateRgnFromBitmap(const QImage& mask) {
    return utrix::NonWhiteRegion(mask);
}

utrix::COLORREF CxSkinButton::SetTextColor(utrix::COLORREF c) {
    const utrix::COLORREF old = m_TextColor;
    m_TextColor = c;
    update();
    return old;
}

void CxSkinButton::SetToolTipText(const QString& text) {
    setToolTip(text);
}

void CxSkinButton::BtnSelect(bool select) {
    m_bSelect = select;
    update();
}

void CxSkinButton::SetGroupStart(QWidget* w, bool start) {
    w->setProperty(kGroupStart, start);
}

void CxSkinButton::SetCheck(bool check) {
    const bool was = m_Checked;
    m_Checked = check && m_Style != kPush;
    // Only the change to checked sends notices, so clicking a radio button that is already checked
    // leaves the group alone.
    if (m_Checked && !was && m_Style == kRadio) {
        NotifyGroup();
    }
    update();
}

// Walks the siblings in child order and collects those between the group mark at or before this
// button and the next mark. With children A, B, C, D, E and marks on A and C, a call on D gathers
// A and B, drops them at C, gathers C, passes itself and adds E, so C and E are notified. Child
// windows such as dialogs are skipped.
void CxSkinButton::NotifyGroup() {
    QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return;
    }
    QList<QWidget*> group;
    bool mine = false;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || w->isWindow()) {
            continue;
        }
        if (w->property(kGroupStart).toBool()) {
            if (mine) {
                break;
            }
            group.clear();
        }
        if (w == this) {
            mine = true;
        } else {
            group.append(w);
        }
    }
    for (QWidget* w : group) {
        platform::PostNotice(w, WM_RADIOINFO, 0, 0);
    }
}

bool CxSkinButton::event(QEvent* e) {
    if (platform::NoticeEvent* n = platform::AsNotice(e)) {
        if (n->Message() == WM_RADIOINFO) {
            // Clearing a check sends no notice, so the members of a group do not keep answering
            // each other.
            if (m_Checked) {
                m_Checked = false;
                update();
            }
            return true;
        }
    }
    return QAbstractButton::event(e);
}

void CxSkinButton::FillWithBitmap(QPainter& p, const QImage& bmp, const QRect& r) {
    // A null image has zero width and height, so the loops below would never advance.
    if (bmp.isNull()) {
        return;
    }
    p.save();
    // The last column and row of tiles may reach past r; the clip cuts them off.
    p.setClipRect(r);
    for (int y = r.top(); y <= r.bottom(); y += bmp.height()) {
        for (int x = r.left(); x <= r.right(); x += bmp.width()) {
            p.drawImage(QPoint(x, y), bmp);
        }
    }
    p.restore();
}

void CxSkinButton::DrawBitmap(QPainter& p, const QImage& bmp, const QRect& r, int mode) {
    if (mode == 2) {
        FillWithBitmap(p, bmp, r);
    } else if (mode == 1) {
        p.drawImage(r, bmp);
    } else {
        p.drawImage(r.topLeft(), bmp);
    }
}

void CxSkinButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const int side = m_FocusRectMargin + 2;
    // A selected button gives up 6 pixels at the bottom, which lifts the centred label by 3.
    QRect textRect = r.adjusted(side, 0, -side, m_bSelect ? -6 : 0);
    const QPalette& pal = palette();
    const auto face = [&](const QImage& bmp) {
        if (bmp.isNull()) {
            p.fillRect(r, pal.button());
        } else {
            DrawBitmap(p, bmp, r, m_DrawMode);
        }
    };
    const QString label = text();
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    if (!isEnabled()) {
        face(m_bDisabled);
        if (m_Border != 0) {
            qDrawWinButton(&p, r, pal, false);
        }
        // Two passes make the engraved look: a light copy first, then the disabled colour one
        // pixel up and to the left over it.
        p.setPen(pal.color(QPalette::Light));
        p.drawText(textRect, flags, label);
        p.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
        p.drawText(textRect.translated(-1, -1), flags, label);
        return;
    }
    if (isDown() || m_Checked) {
        face(m_bDown);
        textRect.translate(1, 1);
        if (m_Border != 0) {
            qDrawWinButton(&p, r, pal, true);
        }
    } else {
        // Hover wins over focus, and a missing bitmap falls through to the next choice. Without a
        // normal bitmap neither is used and the face is a plain fill.
        const QImage& look = m_button_hover && !m_bOver.isNull() ? m_bOver
                             : hasFocus() && !m_bFocus.isNull()  ? m_bFocus
                                                                 : m_bNormal;
        face(m_bNormal.isNull() ? QImage() : look);
        if (m_Border != 0) {
            qDrawWinButton(&p, r, pal, false);
        }
        if (hasFocus() && m_FocusRectMargin > 0) {
            QPen pen(Qt::DotLine);
            pen.setColor(pal.color(QPalette::ButtonText));
            p.setPen(pen);
            const int m = m_FocusRectMargin;
            // drawRect with a thin pen covers one pixel more than the width, hence the extra -1.
            // At width 100 and margin 4 the lines fall on columns 4 and 95, leaving 4 pixels on
            // both sides.
            p.drawRect(r.adjusted(m, m, -m - 1, -m - 1));
        }
    }
    p.setPen(utrix::FromColorRef(m_TextColor));
    p.drawText(textRect, flags, label);
}

void CxSkinButton::mousePressEvent(QMouseEvent* e) {
    // Hover is set again only by enterEvent, so after a click the hover look stays off until the
    // pointer leaves and returns.
    if (m_button_hover) {
        m_button_hover = false;
        update();
    }
    QAbstractButton::mousePressEvent(e);
}

void CxSkinButton::mouseReleaseEvent(QMouseEvent* e) {
    // Runs before the base class, which resets isDown() and emits clicked(); a slot on that signal
    // therefore reads the new check state. A release outside the button changes nothing.
    if (e->button() == Qt::LeftButton && isDown() && rect().contains(e->position().toPoint())) {
        if (m_Style == kCheck) {
            SetCheck(!m_Checked);
        } else if (m_Style == kRadio) {
            SetCheck(true);
        }
    }
    QAbstractButton::mouseReleaseEvent(e);
}

void CxSkinButton::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click is one more press, so a check box toggles twice.
    mousePressEvent(e);
}

void CxSkinButton::keyPressEvent(QKeyEvent* e) {
    // Auto-repeat is ignored, so holding the space bar toggles a check box once.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        if (m_Style == kCheck) {
            SetCheck(!m_Checked);
        } else if (m_Style == kRadio) {
            SetCheck(true);
        }
    }
    QAbstractButton::keyPressEvent(e);
}

void CxSkinButton::enterEvent(QEnterEvent* e) {
    QAbstractButton::enterEvent(e);
    if (!isDown()) {
        m_button_hover = true;
        update();
    }
}

void CxSkinButton::leaveEvent(QEvent* e) {
    QAbstractButton::leaveEvent(e);
    m_button_hover = false;
    update();
}
