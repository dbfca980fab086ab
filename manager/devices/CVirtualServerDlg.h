// The virtual-server dialog (168): a tree of every real channel with check
// boxes, and the sixteen rows of the virtual server. Ticking puts channels
// into the first empty rows; the rows can be moved and emptied. Apply checks
// the fields, saves the server, writes its sixteen channel rows, waits three
// seconds with the event loop running, and announces the server. Esc and
// Enter are swallowed.
#pragma once

#include "manager/devices/VirtualRows.h"

#include <QDialog>
#include <QTimer>

#include <vector>

class CChannelInfo;
class CInfoServer;
class CSkinButton;
class IManagerHost;
class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class CVirtualServerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CVirtualServerDlg(IManagerHost* owner, QWidget* parent = nullptr);
    CVirtualServerDlg(IManagerHost* owner, CInfoServer* server, QWidget* parent = nullptr);
    ~CVirtualServerDlg() override;

    int exec() override;

    // The wait between writing the rows and announcing the server.
    static constexpr int kSettleMs = 3000;
    void SetSettleMs(int ms) { m_nSettleMs = ms; }

    // What the controls do, callable from tests.
    void OnApply();
    void OnTreeCheck(QTreeWidgetItem* item);
    void OnListSelection();
    void OnMoveUp();
    void OnMoveDown();
    void OnRemove();

    const VirtualRows& Rows() const { return m_rows; }
    QTreeWidget* Tree() const { return m_pTree; }
    QTreeWidget* List() const { return m_pList; }
    CInfoServer* Server() const { return m_pServer; }
    // The tree item of a channel record, or null.
    QTreeWidgetItem* ItemOf(const CChannelInfo* channel) const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Build();
    void InitDialog();
    void FillTree();
    void ShowRows(const std::vector<int>& selected);
    void SetTick(QTreeWidgetItem* item, bool on);
    void UpdateParents(QTreeWidgetItem* item);
    std::vector<int> SelectedRows() const;
    void ForgetTreeItems();

    IManagerHost* m_pOwner;
    CInfoServer* m_pServer;
    bool m_bNew;
    bool m_bInitialised = false;
    bool m_bUpdating = false;
    int m_nRow = -1;  // the one selected row, -1 for several
    int m_nSettleMs = kSettleMs;
    VirtualRows m_rows;

    QComboBox* m_pGroup = nullptr;
    QLineEdit* m_pName = nullptr;
    QTreeWidget* m_pTree = nullptr;
    QTreeWidget* m_pList = nullptr;
    CSkinButton* m_pUp = nullptr;
    CSkinButton* m_pDown = nullptr;
    CSkinButton* m_pRemove = nullptr;
};
