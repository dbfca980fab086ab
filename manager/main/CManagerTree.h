// The main window's device tree (1000): groups at the root, their servers
// below, each item holding its record and each record its item
// (m_hTreeItem). A server can be dragged onto another group; the drop
// itself is the main window's decision, so the tree moves nothing on its own.
#pragma once

#include <QTreeWidget>

#include <functional>

class CGroupInfo;
class CInfoServer;

class CManagerTree : public QTreeWidget {
    Q_OBJECT
public:
    // Item data roles: the record and what kind of record it is.
    static constexpr int kRecordRole = Qt::UserRole + 1;
    static constexpr int kKindRole = Qt::UserRole + 2;
    enum Kind { kGroup = 0, kServer = 1 };

    explicit CManagerTree(QWidget* parent = nullptr);

    // Called with the dragged server item and the item under the pointer
    // (null outside any item) when a drag ends over the tree.
    using DropHandler = std::function<void(QTreeWidgetItem* dragged, QTreeWidgetItem* target)>;
    void SetDropHandler(DropHandler handler) { m_onDrop = std::move(handler); }

    // A group item other than the dragged server's own group.
    static bool IsDropTarget(const QTreeWidgetItem* dragged, const QTreeWidgetItem* target);

    // The record an item holds (null for none), and a record's item.
    template <class T>
    static T* RecordOf(const QTreeWidgetItem* item) {
        return item == nullptr ? nullptr
                               : reinterpret_cast<T*>(item->data(0, kRecordRole).value<quintptr>());
    }
    static QTreeWidgetItem* ItemOf(const void* handle) {
        return static_cast<QTreeWidgetItem*>(const_cast<void*>(handle));
    }

    // A root item for the group, last.
    QTreeWidgetItem* AddGroupItem(CGroupInfo* group);
    // An item for the server under its group's item, last; none when the
    // group has no item.
    QTreeWidgetItem* AddServerItem(CInfoServer* server);
    // The server's item shows its name (or address, or MAC) and its picture.
    void SetServerItem(CInfoServer* server);
    // Opens the item of the server's group.
    void ExpandGroupOf(CInfoServer* server);
    // What is selected once the item goes: the sibling after it, else the
    // one before; null when it has none.
    static QTreeWidgetItem* NeighbourOf(QTreeWidgetItem* item);

protected:
    void startDrag(Qt::DropActions actions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* m_pDragged = nullptr;
    DropHandler m_onDrop;
};
