/*
 * Draws a button from a list of up to three images with a text on top. The setters only store
 * images, text, colours and font and ask for a repaint; paintEvent then picks the image through
 * ImageIndex and places the text through AlignmentFor. The position in the list is what gives an
 * image its meaning: normal, pressed, disabled.
 */
#include "uictrl/CImageTextButton.h"

#include <QPainter>
#include <QStyleOptionButton>

CImageTextButton::CImageTextButton(QWidget* parent) : QAbstractButton(parent) {}

CImageTextButton::~CImageTextButton() = default;

void CImageTextButton::SetButtonImg(unsigned normal, unsigned pressed, unsigned disabled) {
    QList<QImage> images;
    // The first zero id or failed load ends the list, since a gap would shift later images into
    // the wrong state. Ids 5, 0, 7 keep only the normal image.
    for (unsigned id : {normal, pressed, disabled}) {
        if (id == 0) {
            break;
        }
        const QImage img = utrix::LoadBitmapResource(id);
        if (img.isNull()) {
            break;
        }
        images.append(img);
    }
    SetButtonImages(images);
}

void CImageTextButton::SetButtonImages(const QList<QImage>& images) {
    m_images = images.mid(0, 3);
    // One image list of the normal image's size.
    if (!m_images.isEmpty()) {
        // The first image rules: larger ones are cropped at the right and bottom, smaller ones
        // padded there with blank pixels.
        const QSize size = m_images.front().size();
        for (QImage& img : m_images) {
            if (img.size() != size) {
                img = img.copy(QRect(QPoint(0, 0), size));
            }
        }
        m_rcImage = QRect(QPoint(0, 0), size);
    }
    update();
}

void CImageTextButton::SetButtonText(const QString& text) {
    m_strText = text;
    update();
}

void CImageTextButton::SetTextColor(const utrix::COLORREF& normal,
                                    const utrix::COLORREF& disabled) {
    m_crText = normal;
    m_crDisabled = disabled;
    update();
}

void CImageTextButton::SetFont(const QString& face, int height) {
    m_font = QFont(face);
    // QFont takes only positive pixel sizes, hence the fallback to 12.
    m_font.setPixelSize(height > 0 ? height : 12);
    m_font.setWeight(QFont::Normal);
    m_bFont = true;
    update();
}

QSize CImageTextButton::sizeHint() const {
    return m_images.isEmpty() ? QSize(32, 32) : m_rcImage.size();
}

// A missing image falls back to the normal one: a disabled, unpressed button with two images shows
// image 0.
int CImageTextButton::ImageIndex(int count, bool enabled, bool pressed) {
    if (!enabled && count >= 3) {
        return 2;
    }
    if (pressed && count >= 2) {
        return 1;
    }
    return 0;
}

Qt::Alignment CImageTextButton::AlignmentFor(unsigned format) {
    // Centring wins if several flags are set; with none the text goes left and top.
    Qt::Alignment a = (format & DT_CENTER)  ? Qt::AlignHCenter
                      : (format & DT_RIGHT) ? Qt::AlignRight
                                            : Qt::AlignLeft;
    a |= (format & DT_VCENTER)  ? Qt::AlignVCenter
         : (format & DT_BOTTOM) ? Qt::AlignBottom
                                : Qt::AlignTop;
    return a;
}

void CImageTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect area = rect();
    if (!m_images.isEmpty()) {
        if (size() != m_rcImage.size()) {
            resize(m_rcImage.size());
        }
        area = m_rcImage;
        QStyleOptionButton opt;
        opt.initFrom(this);
        opt.rect = area;
        // The panel under the image is drawn sunken in every state; only the image tells them
        // apart.
        opt.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &p, this);
        p.drawImage(area.topLeft(),
                    m_images[ImageIndex(int(m_images.size()), isEnabled(), isDown())]);
    }
    if (!m_strText.isEmpty()) {
        if (m_bFont) {
            p.setFont(m_font);
        }
        p.setPen(utrix::FromColorRef(isEnabled() ? m_crText : m_crDisabled));
        int flags = int(AlignmentFor(m_nFormat));
        if (m_nFormat & DT_SINGLELINE) {
            flags |= Qt::TextSingleLine;
        } else {
            flags |= Qt::TextWordWrap;
        }
        p.drawText(area, flags, m_strText);
    }
}
