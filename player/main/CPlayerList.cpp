/*
 * Shows one row for each recording and keeps the file's path and kind in the item itself. Fill
 * rebuilds the items from a scan, ShowRows copies checks and state images in from the rows, and
 * TakeSelection carries the selection back out. Fill and ShowRows block the list's signals, so
 * their changes are not taken for clicks on a check box. Items are matched to CPlayRows by
 * position alone, so their order must stay as filled.
 */
#include "player/main/CPlayerList.h"

#include "player/main/PlayerSkin.h"
#include "uictrl/UtrixSupport.h"

#include <algorithm>

using namespace player;

namespace {

// Check box, state image, channel, start, end.
constexpr int kListColumnWidths[] = {21, 24, 102, 112, 60};

}  // namespace

CPlayerList::CPlayerList(QWidget* parent) : QTreeWidget(parent) {
    utrix::SetControlId(this, 1002);
    setColumnCount(5);
    setHeaderLabels({QString(), QString(), QStringLiteral("Channel"), QStringLiteral("Start"),
                     QStringLiteral("End")});
    for (int c = 0; c < 5; ++c) {
        setColumnWidth(c, kListColumnWidths[c]);
    }
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    setIconSize(QSize(18, 18));
}

void CPlayerList::Fill(const std::vector<ListRow>& rows) {
    QSignalBlocker block(this);
    setUpdatesEnabled(false);
    clear();
    for (const ListRow& r : rows) {
        auto* item = new QTreeWidgetItem(this);
        // Column 0 is only as wide as the check box, but its text is where PathAt finds the path.
        item->setText(0, r.path);
        item->setData(0, Qt::UserRole, r.kind);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setText(2, r.channel);
        item->setText(3, r.start);
        item->setText(4, r.end);
    }
    // The start and end columns were measured for a face the system may not
    // have; they grow to what their texts need in the face the list shows.
    for (int c : {3, 4}) {
        // With 112 measured, a text needing 130 widens the column to 130, while one needing 90
        // leaves it at 112.
        resizeColumnToContents(c);
        setColumnWidth(c, std::max(kListColumnWidths[c], columnWidth(c)));
    }
    setUpdatesEnabled(true);
}

void CPlayerList::LoadRowIcons() {
    // The six state images of bitmap 139, 18 pixels each, magenta clear.
    const QImage strip = Art(139);
    for (std::size_t i = 0; i < m_rowIcons.size(); ++i) {
        // Image 2, for example, is cut from x 36 to 53. ARGB32 gives the copy the alpha channel
        // that the clear pixels need.
        QImage icon =
            strip.copy(18 * static_cast<int>(i), 0, 18, 18).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                if (icon.pixel(x, y) == qRgb(255, 0, 255)) {
                    icon.setPixel(x, y, qRgba(0, 0, 0, 0));
                }
            }
        }
        m_rowIcons[i] = QIcon(QPixmap::fromImage(icon));
    }
}

void CPlayerList::ShowRows(const CPlayRows& rows) {
    // The images are cut at the first showing; an empty first icon marks that this is still to do.
    if (m_rowIcons[0].isNull()) {
        LoadRowIcons();
    }
    QSignalBlocker block(this);
    // Bounded by both counts, so a list and rows of different length do no harm.
    for (int r = 0; r < rows.Count() && r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        const CPlayRows::Row& row = rows.At(r);
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
        if (row.image >= 0 && row.image < static_cast<int>(m_rowIcons.size())) {
            item->setIcon(1, m_rowIcons[static_cast<std::size_t>(row.image)]);
        }
        item->setData(1, Qt::UserRole, row.image);
    }
}

void CPlayerList::TakeSelection(CPlayRows& rows) const {
    for (int r = 0; r < topLevelItemCount(); ++r) {
        // Unselected rows are reported too, which clears what an earlier selection left.
        rows.Select(r, topLevelItem(r)->isSelected());
    }
}

int CPlayerList::RowOfItem(QTreeWidgetItem* item) const {
    return item != nullptr ? indexOfTopLevelItem(item) : -1;
}

// A row outside the list has no item and gives an empty path.
QString CPlayerList::PathAt(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr ? item->text(0) : QString();
}

int CPlayerList::KindAt(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr ? item->data(0, Qt::UserRole).toInt() : -1;
}
