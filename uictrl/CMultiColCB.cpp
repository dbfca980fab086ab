/*
 * Holds rows of texts in a standard item model, one model column per combo column, and paints the
 * list through a delegate that hands each row to DrawRow. FormatComboBox comes first: while the
 * column count is zero, the width, alignment and row calls refuse their input. The column widths
 * drive three things together: the width of the popup, the cells from LayoutRow and the column the
 * closed combo shows. Getting the focus posts a notice, and event() opens the list when that
 * notice arrives.
 */
#include "uictrl/CMultiColCB.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// An unknown style falls back to left, so SetColumnAlignStyle need not check its values.
Qt::Alignment AlignmentOf(int style) {
    switch (style) {
        case CMultiColCB::DT_CENTER:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case CMultiColCB::DT_RIGHT:
            return Qt::AlignRight | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

// Draws whole rows: every visible column of the row, with grid lines.
class CMultiColCB::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(CMultiColCB* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    // The view lists one model column, so an item's rectangle stands for the whole row and only
    // the row number of the index is used.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        m_combo->DrawRow(*painter, option.rect, index.row(), selected, false);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(m_combo->m_droppedWidth, m_combo->m_itemHeight);
    }

private:
    CMultiColCB* m_combo;
};

CMultiColCB::CMultiColCB(QWidget* parent, bool sorted)
    : QComboBox(parent),
      m_model(new QStandardItemModel(this)),
      m_view(new QListView(this)),
      m_sorted(sorted) {
    setModel(m_model);
    setView(m_view);
    // The delegate is installed on the current view, so this has to follow setView().
    setItemDelegate(new Delegate(this));
}

CMultiColCB::~CMultiColCB() = default;

bool CMultiColCB::FormatComboBox(unsigned columns, unsigned boundColumn) {
    // A bound column outside the row would show nothing and index past the
    // column lists; refuse it.
    if (columns == 0 || boundColumn >= columns || columns > 64) {
        return false;
    }
    ResetContent();
    m_columns = columns;
    m_bound = boundColumn;
    m_model->setColumnCount(static_cast<int>(columns));
    // Until widths are set the list is as wide as the control.
    const int oldWidth = m_droppedWidth > 0 ? m_droppedWidth : width();
    m_widths.assign(columns, std::max(0, oldWidth - 4));
    m_aligns.assign(columns, DT_LEFT);
    // Agrees with the sum in SetColumnWidth: a new combo 100 pixels wide with 3 columns gets
    // widths of 96 and 6 + 3 * 97 = 297, the same as 103 + 97 + 97.
    m_droppedWidth = 6 + static_cast<int>(columns) * (oldWidth - 3);
    m_itemHeight = std::max(1, QFontMetrics(font()).height() - 1);
    ApplyShownColumn();
    return true;
}

bool CMultiColCB::SetColumnWidth(std::initializer_list<int> widths) {
    if (m_columns == 0 || widths.size() != m_columns) {
        return false;
    }
    m_widths.assign(widths.begin(), widths.end());
    int total = 0;
    for (unsigned c = 0; c < m_columns; ++c) {
        const int w = std::max(0, m_widths[c]);
        m_widths[c] = w;
        // The first column brings 7 extra pixels even when it is hidden; a later visible one adds
        // 1 for its grid line. Widths 50, 0, 30 give 57 + 0 + 31 = 88.
        if (c == 0) {
            total = w + 7;
        } else if (w != 0) {
            total += w + 1;
        }
    }
    m_droppedWidth = total;
    ApplyShownColumn();
    return true;
}

bool CMultiColCB::SetColumnAlignStyle(std::initializer_list<int> alignments) {
    if (m_columns == 0 || alignments.size() != m_columns) {
        return false;
    }
    m_aligns.assign(alignments.begin(), alignments.end());
    // Rows already in the model are realigned here; rows added later take their alignment from
    // m_aligns in AddRow.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (unsigned c = 0; c < m_columns; ++c) {
            if (QStandardItem* item = m_model->item(row, static_cast<int>(c))) {
                item->setTextAlignment(AlignmentOf(m_aligns[c]));
            }
        }
    }
    return true;
}

int CMultiColCB::AddRow(std::initializer_list<QString> texts) {
    return AddRow(QStringList(texts));
}

int CMultiColCB::AddRow(const QStringList& texts) {
    if (m_columns == 0 || static_cast<unsigned>(texts.size()) != m_columns) {
        return 0;
    }
    const QString& key = texts.at(static_cast<qsizetype>(m_bound));
    int position = m_model->rowCount();
    // The new row goes before the first one with a greater key, so equal keys keep the order they
    // came in: after "apple" and "Pear", a new "pear" lands at position 2.
    if (m_sorted) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QString other = m_model->item(row, static_cast<int>(m_bound))->text();
            if (QString::compare(key, other, Qt::CaseInsensitive) < 0) {
                position = row;
                break;
            }
        }
    }
    QList<QStandardItem*> items;
    for (unsigned c = 0; c < m_columns; ++c) {
        auto* item = new QStandardItem(texts.at(static_cast<qsizetype>(c)));
        item->setTextAlignment(AlignmentOf(m_aligns[c]));
        item->setEditable(false);
        items.append(item);
    }
    // The model takes ownership of the items.
    m_model->insertRow(position, items);
    return 1;
}

// Only the rows go. The column count, widths and alignments stay, so AddRow can follow at once.
void CMultiColCB::ResetContent() {
    m_model->removeRows(0, m_model->rowCount());
}

QString CMultiColCB::ColumnText(unsigned column, int row) const {
    if (column >= m_columns || row < 0 || row >= m_model->rowCount()) {
        return QString();
    }
    // Relies on rows having come from AddRow, which puts an item into every column.
    return m_model->item(row, static_cast<int>(column))->text();
}

int CMultiColCB::ColumnWidth(unsigned column) const {
    return column < m_widths.size() ? m_widths[column] : 0;
}

CMultiColCB::RowLayout CMultiColCB::LayoutRow(int left) const {
    RowLayout layout;
    // With left 0 and widths 50, 0, 30, column 0 spans 3 to 53, the grid line is at 53 and column
    // 2 spans 54 to 84.
    int x = left + 2;
    bool first = true;
    for (unsigned c = 0; c < m_widths.size(); ++c) {
        const int w = m_widths[c];
        if (w == 0) {
            continue;  // hidden: neither drawn nor separated
        }
        if (!first) {
            x += 1;
            layout.gridX.push_back(x);
        }
        layout.cells.push_back(RowLayout::Cell{c, x + 1, x + w + 1});
        x += w;
        first = false;
    }
    return layout;
}

void CMultiColCB::DrawRow(QPainter& painter, const QRect& rect, int row, bool selected,
                          bool selectionField) const {
    const QPalette& pal = palette();
    const bool enabled = isEnabled();
    QColor background = pal.color(QPalette::Base);
    if (!enabled) {
        background = pal.color(QPalette::Button);
    } else if (selected) {
        background = pal.color(QPalette::Highlight);
    }
    painter.fillRect(rect, background);
    // Row -1, which means no current item, gets the background and no text.
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    painter.setPen(selected && enabled ? pal.color(QPalette::HighlightedText)
                                       : pal.color(QPalette::Text));
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter;
    if (selectionField) {
        const QRect cell = rect.adjusted(1, 0, 0, 0);
        painter.drawText(cell, flags | Qt::AlignLeft, ColumnText(modelColumn(), row));
        return;
    }
    const QColor grid = pal.color(QPalette::Midlight);
    const RowLayout layout = LayoutRow(rect.left());
    // A selected row has no grid lines, so its highlight bar stays unbroken.
    if (!selected) {
        painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), grid);
        for (int x : layout.gridX) {
            painter.fillRect(QRect(x, rect.top(), 1, rect.height()), grid);
        }
        painter.setPen(pal.color(QPalette::Text));
    }
    for (const RowLayout::Cell& cell : layout.cells) {
        const QRect r(cell.left, rect.top(), cell.right - cell.left, rect.height());
        painter.drawText(r, flags | AlignmentOf(m_aligns[cell.column]),
                         ColumnText(cell.column, row));
    }
}

// A hidden bound column cannot be shown, so the first visible one takes its place: widths 0, 40
// with bound column 0 show column 1. AddRow still sorts by the bound column. If all widths are 0,
// the bound column stays.
void CMultiColCB::ApplyShownColumn() {
    int shown = static_cast<int>(m_bound);
    if (m_bound < m_widths.size() && m_widths[m_bound] == 0) {
        for (unsigned c = 0; c < m_widths.size(); ++c) {
            if (m_widths[c] != 0) {
                shown = static_cast<int>(c);
                break;
            }
        }
    }
    setModelColumn(shown);
}

void CMultiColCB::showPopup() {
    m_dropped = true;
    m_view->setMinimumWidth(m_droppedWidth);
    QComboBox::showPopup();
}

void CMultiColCB::hidePopup() {
    // The flag stays true while the base class closes the list, so an opening notice handled
    // meanwhile is ignored.
    QComboBox::hidePopup();
    m_dropped = false;
}

void CMultiColCB::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // Focus coming back from the closed list must not open it again.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason &&
        isVisible()) {
        platform::PostNotice(this, WM_MULTICOLCB_SETFOCUSDROP, 0, 0);
    }
}

bool CMultiColCB::event(QEvent* e) {
    if (platform::NoticeEvent* n = platform::AsNotice(e)) {
        if (n->Message() == WM_MULTICOLCB_SETFOCUSDROP) {
            // The list may have opened or the combo been hidden since the notice was posted, so
            // both are checked again.
            if (!m_dropped && isVisible()) {
                showPopup();
            }
            return true;
        }
    }
    return QComboBox::event(e);
}
