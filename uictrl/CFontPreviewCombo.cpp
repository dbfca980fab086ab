/*
 * Fills a combo box with the installed font families and draws each entry as its name, a sample
 * text or both, as m_style says. Init lists the faces and measures them, which builds up the
 * widest name and sample widths that later set the list's width and its second column. The list
 * rows, through the delegate, and the closed field, through paintEvent, share DrawEntry, so both
 * look alike except for where the second text starts.
 */
#include "uictrl/CFontPreviewCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

// Forwards painting and sizing of list rows to the combo, which holds the style, sample and
// measured widths.
class CFontPreviewCombo::Delegate final : public QStyledItemDelegate {
public:
    // The combo is also the QObject parent, so it deletes the delegate and m_combo stays valid for
    // the delegate's use.
    explicit Delegate(CFontPreviewCombo* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        m_combo->DrawEntry(*painter, option.rect, index.row(), selected, false);
        if ((option.state & QStyle::State_HasFocus) != 0) {
            painter->setPen(Qt::DotLine);
            // drawRect paints one pixel beyond the given width and height, so the rectangle is
            // shrunk to keep the focus frame inside the row.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return QSize(m_combo->DroppedWidth(), m_combo->MeasureItem(index.row()));
    }

private:
    CFontPreviewCombo* m_combo;
};

CFontPreviewCombo::CFontPreviewCombo(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new Delegate(this));
}

CFontPreviewCombo::~CFontPreviewCombo() = default;

void CFontPreviewCombo::Init() {
    clear();
    // MeasureItem only ever raises these maxima, so they must be reset or widths from an earlier
    // list would persist.
    m_iMaxNameWidth = 0;
    m_iMaxSampleWidth = 0;
    const QStringList families = QFontDatabase::families();
    for (const QString& face : families) {
        // Qt adds the generic names as families; they are not faces.
        if (face == u"Sans Serif" || face == u"Serif" || face == u"Monospace" ||
            QFontDatabase::isPrivateFamily(face)) {
            continue;
        }
        const bool scalable = QFontDatabase::isScalable(face);
        // The type is stored as the item's user data, beside the face name that serves as its
        // text.
        addItem(face, scalable ? 4 : 1);  // TRUETYPE_FONTTYPE or RASTER_FONTTYPE
    }
    for (int i = 0; i < count(); ++i) {
        MeasureItem(i);
    }
    if (count() > 0) {
        setCurrentIndex(0);
    }
}

QFont CFontPreviewCombo::FaceFont(const QString& face) const {
    QFont font(face);
    // Qt requires a pixel size above zero, hence the lower limit of 1.
    font.setPixelSize(std::max(1, m_iFontHeight));
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont CFontPreviewCombo::NameFont() const {
    return QApplication::font(this);
}

// Returns the row height from the entry's own face, so rows can differ in height. As a side effect
// it updates the column maxima in the two styles that show both texts.
int CFontPreviewCombo::MeasureItem(int index) {
    const QString face = itemText(index);
    const QFontMetrics faceMetrics(FaceFont(face));
    if (m_style == NAME_THEN_SAMPLE || m_style == SAMPLE_THEN_NAME) {
        m_iMaxNameWidth =
            std::max(m_iMaxNameWidth, QFontMetrics(NameFont()).horizontalAdvance(face));
        m_iMaxSampleWidth = std::max(m_iMaxSampleWidth, faceMetrics.horizontalAdvance(m_strSample));
    }
    return faceMetrics.height();
}

// Width of whichever text comes first for this one entry: the name in the interface font, or the
// sample in the entry's face.
int CFontPreviewCombo::FirstTextWidth(int index) const {
    if (m_style == NAME_THEN_SAMPLE) {
        return QFontMetrics(NameFont()).horizontalAdvance(itemText(index));
    }
    return QFontMetrics(FaceFont(itemText(index))).horizontalAdvance(m_strSample);
}

// List rows use the widest first text so that second texts line up; the closed field shows one
// entry and uses its own width. With left 0, a name 60 wide and a maximum of 140, the sample
// starts at 62 in the field and 142 in the list.
int CFontPreviewCombo::SecondTextLeft(int left, int index, bool selectionField) const {
    if (selectionField) {
        return left + 2 + FirstTextWidth(index);
    }
    return left + 2 + (m_style == NAME_THEN_SAMPLE ? m_iMaxNameWidth : m_iMaxSampleWidth);
}

int CFontPreviewCombo::DroppedWidth() const {
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    switch (m_style) {
        case NAME_ONLY:
        case NAME_GUI_FONT:
            return scroll + m_iMaxNameWidth;
        case SAMPLE_ONLY:
            return scroll + m_iMaxSampleWidth;
        default:
            // Room for both columns, the scroll bar and 20 spare pixels: 16 + 80 + 120 + 20 gives
            // 236.
            return scroll + m_iMaxSampleWidth + m_iMaxNameWidth + 20;
    }
}

void CFontPreviewCombo::DrawEntry(QPainter& painter, const QRect& rect, int index, bool selected,
                                  bool selectionField) const {
    const QPalette& pal = palette();
    painter.fillRect(rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    // An empty combo has current index -1; the background is still painted, but no text.
    if (index < 0 || index >= count()) {
        return;
    }
    const QString face = itemText(index);
    const QColor textColor =
        selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    // The sample's own colour gives way to the highlight text colour on a selected row, so it
    // stays readable there.
    const QColor sampleColor =
        selected ? pal.color(QPalette::HighlightedText) : platform::ColorrefToQColor(m_clrSample);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const QRect first = rect.adjusted(1, 0, 0, 0);
    auto drawName = [&](const QRect& r, const QFont& font) {
        painter.setFont(font);
        painter.setPen(textColor);
        painter.drawText(r, flags, face);
    };
    auto drawSample = [&](const QRect& r) {
        painter.setFont(FaceFont(face));
        painter.setPen(sampleColor);
        painter.drawText(r, flags, m_strSample);
    };
    // Keeps the full row width although it starts further right, so it reaches past the right edge
    // of rect; paintEvent clips for that reason.
    const QRect second(SecondTextLeft(rect.left(), index, selectionField), rect.top(), rect.width(),
                       rect.height());
    switch (m_style) {
        case NAME_ONLY:
            drawName(first, FaceFont(face));
            break;
        case NAME_GUI_FONT:
            drawName(first, NameFont());
            break;
        case NAME_THEN_SAMPLE:
            drawName(first, NameFont());
            drawSample(second);
            break;
        case SAMPLE_THEN_NAME:
            drawSample(first);
            drawName(second, NameFont());
            break;
        case SAMPLE_ONLY:
            drawSample(first);
            break;
    }
}

void CFontPreviewCombo::showPopup() {
    // Set at each opening, before the base class lays the list out, so that the latest
    // measurements apply.
    view()->setMinimumWidth(DroppedWidth());
    QComboBox::showPopup();
}

void CFontPreviewCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws only the frame and arrow; DrawEntry supplies
    // the content.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // DrawEntry changes font and pen without restoring them, and the clip keeps long text off the
    // arrow. Focus stands in for selection in the closed field.
    painter.save();
    painter.setClipRect(field);
    DrawEntry(painter, field, currentIndex(), hasFocus(), true);
    painter.restore();
}
