// The server tree of the viewer's main window (control 1056): groups at the
// top level, their servers under them, each server with the picture of its
// kind, and the servers that a session is using coloured by what the
// session does.
#pragma once

#include "viewer/lists/IServerTreeCtrl.h"

#include <QIcon>
#include <QTreeWidget>

#include <array>

class CDeviceLists;
class CServerTreeDelegate;
class ISessionStates;

class CServerTree : public QTreeWidget, public IServerTreeCtrl {
    Q_OBJECT
public:
    static constexpr int kControlId = 1056;
    // Item data roles: the record pointer, and the image number.
    static constexpr int kItemDataRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;

    explicit CServerTree(QWidget* parent = nullptr);
    ~CServerTree() override;

    // Null: every session counts as idle. Repaints.
    void SetSessionStates(const ISessionStates* states);
    // Call after a session's state changed.
    void RefreshStates();

    // Fills the tree from the lists; the selection is gone afterwards.
    void Fill(CDeviceLists& lists);

    // The six pictures of bitmap 134, black shown as transparent.
    const std::array<QIcon, 6>& Images() const { return m_images; }
    // The same pictures for other trees of servers.
    static std::array<QIcon, 6> LoadImages();

    // IServerTreeCtrl
    void DeleteAllItems() override;
    HTREEITEM InsertItem(const QString& text, int image, void* data, HTREEITEM parent) override;
    void DeleteItem(HTREEITEM item) override;
    std::vector<HTREEITEM> GetChildItems(HTREEITEM parent) const override;
    void* GetItemData(HTREEITEM item) const override;
    QString GetItemText(HTREEITEM item) const override;
    int GetItemImage(HTREEITEM item) const override;
    void SetItemText(HTREEITEM item, const QString& text) override;
    void SetItemImage(HTREEITEM item, int image) override;
    void Expand(HTREEITEM item) override;
    void SetRedraw(bool on) override;
    void Invalidate() override;

signals:
    // The main window forgets its selected server and item.
    void SelectionCleared();

private:
    static QTreeWidgetItem* Item(HTREEITEM item) { return static_cast<QTreeWidgetItem*>(item); }
    QIcon ImageIcon(int image) const;

    std::array<QIcon, 6> m_images;
    CServerTreeDelegate* m_delegate;
};
