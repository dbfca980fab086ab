// The player window's recording list (1002): one row a file, with a check
// box, the row's state image, the channel and the start and end times. The
// rows' logic lives in CPlayRows; the list shows it and says which items the
// operator picked.
#pragma once

#include "player/list/CPlayRows.h"
#include "player/scan/FolderScan.h"

#include <QIcon>
#include <QTreeWidget>

#include <array>
#include <vector>

class CPlayerList : public QTreeWidget {
    Q_OBJECT

public:
    explicit CPlayerList(QWidget* parent);

    // The scan's rows, all unchecked.
    void Fill(const std::vector<player::ListRow>& rows);
    // Check marks and state images as the rows have them.
    void ShowRows(const CPlayRows& rows);
    // Tells the rows which items are selected.
    void TakeSelection(CPlayRows& rows) const;

    // -1 for none.
    int RowOfItem(QTreeWidgetItem* item) const;
    QString PathAt(int row) const;
    // The row's kind as the scan found it (CFileEntry::kKind...).
    int KindAt(int row) const;

private:
    void LoadRowIcons();

    std::array<QIcon, 6> m_rowIcons;
};
