#include "manager/main/CManagerTree.h"

#include <QDragMoveEvent>
#include <QDropEvent>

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
    QTreeWidget::startDrag(actions);
    m_pDragged = nullptr;
}

void CManagerTree::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (event->source() == this && IsDropTarget(m_pDragged, target)) {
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
