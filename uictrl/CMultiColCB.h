// A combo box whose drop-down list shows rows of several text columns with
// grid lines, and whose selection field shows one bound column. Every row
// keeps its columns together, also when the combo sorts what it is given.
#pragma once

#include "uictrl/UtrixExport.h"

#include "platform/notice.h"

#include <QComboBox>
#include <QStringList>

#include <initializer_list>
#include <vector>

// Posted to the combo itself when it gets the focus: opens the list.
constexpr unsigned WM_MULTICOLCB_SETFOCUSDROP = platform::WM_USER + 105;

class QListView;
class QStandardItemModel;

class UTRIX_API CMultiColCB : public QComboBox {
    Q_OBJECT

public:
    // Alignments of the original DrawText flags.
    static constexpr int DT_LEFT = 0;
    static constexpr int DT_CENTER = 1;
    static constexpr int DT_RIGHT = 2;

    // sorted: rows are placed by their bound text, as a sorted combo does.
    explicit CMultiColCB(QWidget* parent = nullptr, bool sorted = false);
    ~CMultiColCB() override;

    // false when there are no columns or the bound column is not one of them.
    bool FormatComboBox(unsigned columns, unsigned boundColumn = 0);
    // One width per column (0 hides a column); false on a count mismatch.
    bool SetColumnWidth(std::initializer_list<int> widths);
    bool SetColumnAlignStyle(std::initializer_list<int> alignments);
    // One text per column; 1 when added, 0 on a count mismatch.
    int AddRow(std::initializer_list<QString> texts);
    int AddRow(const QStringList& texts);
    void ResetContent();

    unsigned ColumnCount() const { return m_columns; }
    unsigned BoundColumn() const { return m_bound; }
    QString ColumnText(unsigned column, int row) const;
    int ColumnWidth(unsigned column) const;
    int DroppedWidth() const { return m_droppedWidth; }
    int ItemHeight() const { return m_itemHeight; }
    bool IsDroppedDown() const { return m_dropped; }
    // The column shown in the selection field.
    int ShownColumn() const { return modelColumn(); }

    // How a list row is laid out from its left edge: the cell of every
    // visible column, and the x of the grid line before each but the first.
    struct RowLayout {
        struct Cell {
            unsigned column = 0;
            int left = 0;
            int right = 0;  // exclusive
        };
        std::vector<Cell> cells;
        std::vector<int> gridX;
    };
    RowLayout LayoutRow(int left) const;
    // Paints one row of the list (or the selection field) as the list does.
    void DrawRow(class QPainter& painter, const QRect& rect, int row, bool selected,
                 bool selectionField) const;

    void showPopup() override;
    void hidePopup() override;

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void ApplyShownColumn();

    class Delegate;
    QStandardItemModel* m_model;
    QListView* m_view;
    bool m_sorted;
    unsigned m_columns = 0;
    unsigned m_bound = 0;
    std::vector<int> m_widths;
    std::vector<int> m_aligns;
    int m_droppedWidth = 0;
    int m_itemHeight = 12;
    bool m_dropped = false;
};
