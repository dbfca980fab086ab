// The group page (165): the selected group's servers in a list with check
// boxes, from which servers are chosen and the ticked ones deleted. Column
// 0's header inverts every tick; the IP and MAC headers sort, reversing on
// each further click. A child of the main window's page frame.
#pragma once

#include <QDialog>

class CInfoServer;
class IManagerHost;
class QTreeWidget;
class QTreeWidgetItem;

class CGroupPage : public QDialog {
    Q_OBJECT
public:
    enum Column { kName, kType, kIP, kMAC, kPort, kModel, kSWR, kDateTime, kColumns };

    explicit CGroupPage(IManagerHost* owner, QWidget* parent = nullptr);

    void Fill(int groupIndex);
    // Deletes the ticked rows' servers, from the last row up.
    void DeleteTicked();
    int TickedCount() const;

    QTreeWidget* List() const { return m_pList; }
    CInfoServer* ServerAt(int row) const;
    // What a click does: on a row's box, on its label, on a header.
    void OnCheckClicked(int row);
    void OnLabelClicked(int row);
    void OnHeaderClicked(int column);

private:
    QTreeWidgetItem* NewRow(CInfoServer* server);
    CInfoServer* FirstTicked(int except) const;

    IManagerHost* m_pOwner;
    QTreeWidget* m_pList = nullptr;
    int m_nSortColumn = -1;
    bool m_bAscending = true;
    bool m_bFilling = false;
    // A box click also reports a click on its row; that one is not a label click.
    bool m_bBoxClicked = false;
};
