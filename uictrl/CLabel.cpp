/*
 * Paints a text label from state gathered by chained setters. The setters store a value and return
 * the label, and those that change the look also ask for a repaint, so paintEvent is where
 * colours, gradient, blink phase, rotation and 3D text come together. QLabel still holds the text,
 * while m_font is the master copy of the font and ReconstructFont pushes it down to QLabel. A
 * single timer flips m_bState for both kinds of blinking. A left click either notifies the parent
 * or opens the link through one opener shared by all labels.
 */
#include "uictrl/CLabel.h"

#include <qdrawutil.h>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>

using namespace utrix;

namespace {

CLabel::UrlOpener& Opener() {
    // Built on first use and then kept for the whole process, so SetUrlOpener changes the opener
    // of labels that already exist as well.
    static CLabel::UrlOpener opener = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    return opener;
}

}  // namespace

CLabel::CLabel(QWidget* parent) : CLabel(QString(), parent) {}

CLabel::CLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent),
      m_crText(ToColorRef(palette().color(QPalette::WindowText))),
      m_font(font()) {
    // Each tick flips the phase, so a full blink of off and on takes two ticks, or one second.
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_bState = !m_bState;
        UpdateSurface();
    });
}

CLabel::~CLabel() = default;

void CLabel::SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

void CLabel::UpdateSurface() {
    update();
    // A transparent label shows the parent's face, so that is redrawn too.
    if (m_bTransparent && parentWidget() != nullptr) {
        parentWidget()->update(geometry());
    }
}

void CLabel::UpdateFrame() {
    // One pixel for each frame option, so 0 to 2. paintEvent fills and writes inside contentsRect,
    // which these margins shrink, and so leaves the edge line drawn there intact.
    const int m = (m_bSunken ? 1 : 0) + (m_bBorder ? 1 : 0);
    setContentsMargins(m, m, m, m);
}

QColor CLabel::Face() const {
    return palette().color(QPalette::Button);
}

CLabel& CLabel::SetBkColor(COLORREF crBkgnd, COLORREF crBkgndHigh, BackFillMode mode) {
    m_crLoColor = crBkgnd;
    m_crHiColor = crBkgndHigh;
    m_fillmode = mode;
    // The brush is kept only for a plain fill. In gradient mode it stays empty, and paintEvent
    // then uses the face colour wherever it needs a single background colour, such as for text
    // that is blinked out.
    m_crBrush.reset();
    if (mode == Normal) {
        m_crBrush = crBkgnd;
    }
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetTextColor(COLORREF crText) {
    m_crText = crText;
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetText3DHiliteColor(COLORREF cr3DHiliteColor) {
    m_cr3DHiliteColor = cr3DHiliteColor;
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetText(const QString& text) {
    setText(text);
    UpdateSurface();
    return *this;
}

void CLabel::ReconstructFont() {
    QLabel::setFont(m_font);
}

CLabel& CLabel::SetFontBold(bool bold) {
    m_font.setWeight(bold ? QFont::Bold : QFont::Normal);
    ReconstructFont();
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetFontName(const QString& face) {
    m_font.setFamily(face.left(31));
    ReconstructFont();
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetFontUnderline(bool set) {
    m_font.setUnderline(set);
    ReconstructFont();
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetFontItalic(bool set) {
    m_font.setItalic(set);
    ReconstructFont();
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetFontSize(int points) {
    // QFont accepts only point sizes above zero, so other values leave the current size as it is.
    if (points > 0) {
        m_font.setPointSize(points);
    }
    ReconstructFont();
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetFont(const QFont& font) {
    m_font = font;
    ReconstructFont();
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetRotationAngle(unsigned angle, bool rotation) {
    // Whole turns are dropped: 450 is stored as 90.
    m_nAngle = int(angle % 360);
    m_bRotation = rotation;
    ReconstructFont();
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetSunken(bool set) {
    m_bSunken = set;
    UpdateFrame();
    return *this;
}

CLabel& CLabel::SetBorder(bool set) {
    m_bBorder = set;
    UpdateFrame();
    return *this;
}

CLabel& CLabel::SetTransparent(bool set) {
    m_bTransparent = set;
    setAttribute(Qt::WA_TranslucentBackground, set);
    UpdateSurface();
    return *this;
}

CLabel& CLabel::FlashText(bool activate) {
    // Both kinds of blinking share this timer and m_Type, so starting one replaces the other. The
    // phase restarts at false, which means the text is hidden at once and first appears after 500
    // ms.
    m_timer.stop();
    if (activate) {
        m_bState = false;
        m_timer.start();
        m_Type = Text;
    } else {
        m_Type = None;
    }
    UpdateSurface();
    return *this;
}

CLabel& CLabel::FlashBackground(bool activate) {
    m_timer.stop();
    if (activate) {
        m_bState = false;
        m_timer.start();
        m_Type = Background;
    }
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetLink(bool link, bool notifyParent) {
    m_Link = link ? LinkKind::Web : LinkKind::None;
    m_bNotifyParent = notifyParent;
    return *this;
}

CLabel& CLabel::SetMailLink(bool enable, bool notifyParent) {
    m_Link = enable ? LinkKind::Mail : LinkKind::None;
    m_bNotifyParent = notifyParent;
    return *this;
}

CLabel& CLabel::SetHyperLink(const QString& link) {
    m_sLink = link;
    return *this;
}

CLabel& CLabel::SetLinkCursor(const QCursor& cursor) {
    setCursor(cursor);
    return *this;
}

CLabel& CLabel::SetFont3D(bool set, Type3D type) {
    m_bFont3d = set;
    m_3dType = type;
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetStaticStyle(unsigned style) {
    m_nStyle = style;
    UpdateSurface();
    return *this;
}

void CLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_bBorder || m_bSunken) {
        qDrawShadeRect(&p, rect(), palette(), m_bSunken, 1);
    }
    const QRect r = contentsRect();
    const QString label = text();
    const QColor brushColour = m_crBrush ? FromColorRef(*m_crBrush) : Face();
    if (!m_bTransparent) {
        const bool blinkedOut = m_Type == Background && m_timer.isActive() && !m_bState;
        if (blinkedOut) {
            // A blinking background shows the plain face every other tick.
            p.fillRect(r, Face());
        } else if (m_fillmode != Normal) {
            for (const GradientBand& b : GradientBands(r, m_crLoColor, m_crHiColor, 100)) {
                p.fillRect(b.rect, FromColorRef(b.colour));
            }
        } else {
            p.fillRect(r, brushColour);
        }
    }
    QColor textColour = FromColorRef(m_crText);
    // Hidden text is still drawn, but in the background's single colour.
    if (m_Type == Text && !m_bState) {
        textColour = brushColour;
    }
    p.setFont(m_font);
    if (m_bRotation) {
        p.save();
        p.translate(r.center());
        // QPainter turns clockwise for positive angles, so the sign is flipped to make 90 read
        // from bottom to top. The text is centred along its baseline, and this branch returns
        // before the static style and the 3D copy are applied.
        p.rotate(-m_nAngle);
        p.setPen(textColour);
        const int w = p.fontMetrics().horizontalAdvance(label);
        p.drawText(QPoint(-w / 2, 0), label);
        p.restore();
        return;
    }
    const int flags = LabelTextFlags(m_nStyle, label);
    p.setPen(textColour);
    p.drawText(r, flags, label);
    if (m_bFont3d) {
        p.setPen(FromColorRef(m_cr3DHiliteColor));
        p.drawText(m_3dType == Sunken ? r.translated(1, 1) : r.translated(-1, -1), flags, label);
    }
}

void CLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // Notifying the parent takes precedence: the label then opens nothing itself, even if a
        // link is set.
        if (m_bNotifyParent) {
            platform::SendNotice(parentWidget(), WM_NOTIFY,
                                 static_cast<platform::WPARAM>(ControlId(this)), LABEL_LINKCLICK);
            emit linkClicked();
        } else if (const auto url = LabelLinkUrl(m_Link, m_sLink, text())) {
            Opener()(*url);
        }
    }
    QLabel::mousePressEvent(e);
}
