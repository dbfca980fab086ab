/*
 * Builds the tree items, links each to its record by plain pointers in both directions, and turns
 * a drag into a callback. startDrag remembers the item, dragMoveEvent uses it to judge the target
 * under the pointer, and dropEvent passes both to the handler. A group's item has to be added
 * before those of its servers, because AddServerItem finds its parent through the group's
 * m_hTreeItem.
 */
#include "manager/main/CManagerTree.h"

#include "common/CGroupInfo.h"
#include "manager/devices/ManagerTreeImages.h"
#include "outside/Servoc/CInfoServer.h"

#include <QDragMoveEvent>
#include <QDropEvent>

namespace {

QString ServerLabel(const CInfoServer& s) {
    if (!s.m_strName.isEmpty()) {
        return s.m_strName;
    }
    return !s.m_strIP.isEmpty() ? s.m_strIP : s.m_strMAC;
}

}  // namespace

CManagerTree::CManagerTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setIconSize(QSize(19, 18));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

bool CManagerTree::IsDropTarget(const QTreeWidgetItem* dragged, const QTreeWidgetItem* target) {
    // kGroup is 0, which toInt also gives for an item without a stored kind, so every item added
    // to the tree needs its kind set.
    return dragged != nullptr && target != nullptr &&
           dragged->data(0, kKindRole).toInt() == kServer &&
           target->data(0, kKindRole).toInt() == kGroup && target != dragged->parent();
}

void CManagerTree::startDrag(Qt::DropActions actions) {
    QTreeWidgetItem* item = currentItem();
    // Only a server, an item with a parent, can be dragged.
    if (item == nullptr || item->parent() == nullptr ||
        item->data(0, kKindRole).toInt() != kServer) {
        return;
    }
    m_pDragged = item;
    // The base call blocks until the drag ends, so m_pDragged is set for all the move and drop
    // events in between and null outside a drag.
    QTreeWidget::startDrag(actions);
    m_pDragged = nullptr;
}

void CManagerTree::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (event->source() == this && IsDropTarget(m_pDragged, target)) {
        // This moves the current item during the drag, so the dragged one cannot be read from
        // currentItem() at the drop. NoUpdate leaves the selection as it was.
        setCurrentItem(target, 0, QItemSelectionModel::NoUpdate);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CManagerTree::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // The window moves the item itself; Qt must not move it again.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (m_onDrop && m_pDragged != nullptr) {
        m_onDrop(m_pDragged, target);
    }
}

QTreeWidgetItem* CManagerTree::AddGroupItem(CGroupInfo* group) {
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, group->m_strName);
    item->setIcon(0, ManagerTreeIcon(kManagerImageGroup));
    // Stored as quintptr because RecordOf reads back exactly that type.
    item->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(group)));
    item->setData(0, kKindRole, kGroup);
    item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
    group->m_hTreeItem = item;
    return item;
}

QTreeWidgetItem* CManagerTree::AddServerItem(CInfoServer* server) {
    auto* group = static_cast<CGroupInfo*>(server->m_pGroup);
    if (group == nullptr || group->m_hTreeItem == nullptr) {
        // Clearing the handle makes a later SetServerItem skip this server.
        server->m_hTreeItem = nullptr;
        return nullptr;
    }
    auto* item = new QTreeWidgetItem(ItemOf(group->m_hTreeItem));
    item->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(server)));
    item->setData(0, kKindRole, kServer);
    item->setFlags((item->flags() | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
    server->m_hTreeItem = item;
    // Finds the item through m_hTreeItem, so the handle has to be set first.
    SetServerItem(server);
    return item;
}

void CManagerTree::SetServerItem(CInfoServer* server) {
    if (QTreeWidgetItem* item = ItemOf(server->m_hTreeItem)) {
        item->setText(0, ServerLabel(*server));
        item->setIcon(0, ManagerTreeIcon(ManagerServerImage(*server)));
    }
}

QTreeWidgetItem* CManagerTree::NeighbourOf(QTreeWidgetItem* item) {
    if (item == nullptr || item->treeWidget() == nullptr) {
        return nullptr;
    }
    QTreeWidgetItem* parent =
        item->parent() != nullptr ? item->parent() : item->treeWidget()->invisibleRootItem();
    const int at = parent->indexOfChild(item);
    // child() gives null past the end. With three children, removing index 2 asks for 3, gets null
    // and falls back to 1; a lone child yields null.
    QTreeWidgetItem* next = parent->child(at + 1);
    if (next == nullptr && at > 0) {
        next = parent->child(at - 1);
    }
    return next;
}

void CManagerTree::ExpandGroupOf(CInfoServer* server) {
    if (auto* g = static_cast<CGroupInfo*>(server->m_pGroup)) {
        if (QTreeWidgetItem* item = ItemOf(g->m_hTreeItem)) {
            item->setExpanded(true);
        }
    }
}
