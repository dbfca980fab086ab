/*
 * Implements the tree control interface on a Qt tree widget, so that the filling logic can work
 * with plain handles. A handle is the pointer to a QTreeWidgetItem, and each inserted item carries
 * its record pointer and image number under two data roles. The delegate reads both roles back
 * while painting and asks the session states for colours, which is why a changed state needs only
 * a repaint and no change to the items.
 */
#include "viewer/lists/CServerTree.h"

#include "uictrl/UtrixSupport.h"
#include "viewer/lists/CServerTreeDelegate.h"
#include "viewer/lists/ServerTreeFill.h"
#include "viewer/lists/ServerTreeLook.h"

#include <QBitmap>
#include <QHeaderView>
#include <QPixmap>

namespace {

constexpr unsigned kTreeBitmap = 134;

}  // namespace

// Cuts the strip into cells side by side, cell i starting at i times the image width. A missing or
// too short strip leaves a null icon in that place, so image numbers still match their array
// index.
std::array<QIcon, 6> CServerTree::LoadImages() {
    std::array<QIcon, 6> icons;
    const QImage strip = utrix::LoadBitmapResource(kTreeBitmap);
    for (int i = 0; i < kServerTreeImageCount; ++i) {
        const QRect cell(i * kServerTreeImageWidth, 0, kServerTreeImageWidth,
                         kServerTreeImageHeight);
        if (strip.isNull() || !strip.rect().contains(cell)) {
            continue;
        }
        QPixmap picture = QPixmap::fromImage(strip.copy(cell));
        // Black is the strip's mask colour.
        picture.setMask(picture.createMaskFromColor(Qt::black, Qt::MaskInColor));
        icons[static_cast<std::size_t>(i)] = QIcon(picture);
    }
    return icons;
}

CServerTree::CServerTree(QWidget* parent)
    : QTreeWidget(parent), m_images(LoadImages()), m_delegate(new CServerTreeDelegate(this)) {
    utrix::SetControlId(this, kControlId);
    setColumnCount(1);
    setHeaderHidden(true);
    setIconSize(QSize(kServerTreeImageWidth, kServerTreeImageHeight));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(m_delegate);
}

CServerTree::~CServerTree() = default;

// The delegate keeps only the pointer, so the states object must stay alive until another one or
// null is set here.
void CServerTree::SetSessionStates(const ISessionStates* states) {
    m_delegate->SetSessionStates(states);
    RefreshStates();
}

void CServerTree::RefreshStates() {
    viewport()->update();
}

// The signal comes after the refill, when handles taken before it point to deleted items and must
// be dropped.
void CServerTree::Fill(CDeviceLists& lists) {
    FillServerTree(lists, *this);
    emit SelectionCleared();
}

QIcon CServerTree::ImageIcon(int image) const {
    if (image < 0 || image >= kServerTreeImageCount) {
        return {};
    }
    return m_images[static_cast<std::size_t>(image)];
}

void CServerTree::DeleteAllItems() {
    clear();
}

HTREEITEM CServerTree::InsertItem(const QString& text, int image, void* data, HTREEITEM parent) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kItemDataRole, QVariant::fromValue(data));
    SetItemImage(item, image);
    if (parent == nullptr) {
        addTopLevelItem(item);
    } else {
        Item(parent)->addChild(item);
    }
    return item;
}

// Deleting a QTreeWidgetItem also detaches it from the tree and deletes its children. Handles
// stored in records are not cleared here.
void CServerTree::DeleteItem(HTREEITEM item) {
    delete Item(item);
}

// The handles are copied into a vector, so a caller can delete items while going through the
// result.
std::vector<HTREEITEM> CServerTree::GetChildItems(HTREEITEM parent) const {
    std::vector<HTREEITEM> items;
    if (parent == nullptr) {
        for (int i = 0; i < topLevelItemCount(); ++i) {
            items.push_back(topLevelItem(i));
        }
    } else {
        const QTreeWidgetItem* p = Item(parent);
        for (int i = 0; i < p->childCount(); ++i) {
            items.push_back(p->child(i));
        }
    }
    return items;
}

void* CServerTree::GetItemData(HTREEITEM item) const {
    return Item(item)->data(0, kItemDataRole).value<void*>();
}

QString CServerTree::GetItemText(HTREEITEM item) const {
    return Item(item)->text(0);
}

int CServerTree::GetItemImage(HTREEITEM item) const {
    return Item(item)->data(0, kImageRole).toInt();
}

void CServerTree::SetItemText(HTREEITEM item, const QString& text) {
    Item(item)->setText(0, text);
}

// The number is stored beside the icon because an icon cannot be turned back into its number,
// which GetItemImage and the delegate need.
void CServerTree::SetItemImage(HTREEITEM item, int image) {
    Item(item)->setData(0, kImageRole, image);
    Item(item)->setIcon(0, ImageIcon(image));
}

void CServerTree::Expand(HTREEITEM item) {
    if (item != nullptr) {
        Item(item)->setExpanded(true);
    }
}

void CServerTree::SetRedraw(bool on) {
    setUpdatesEnabled(on);
}

void CServerTree::Invalidate() {
    viewport()->update();
}
