/*
 * Shows folders as a tree that reads the disk one level at a time. DisplayTree creates the top
 * items, and opening an item replaces its children with what DisplayPath finds on disk at that
 * moment. No item stores its path: GetFullPath joins the labels from the top down, so labels must
 * stay exact folder names. SelectPath walks the same labels in the other direction and opens each
 * level as it goes.
 */
#include "viewer/search/CFolderTreeCtrl.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>

namespace {

QString WithSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Stops at one character, so the root "/" stays as it is and does not become empty.
QString WithoutSlash(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) {
        p.chop(1);
    }
    return p;
}

void SortNoCase(QStringList& names) {
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

// Without NoDotAndDotDot every folder would list itself and its parent as sub-folders, and each
// would get an expand button.
constexpr QDir::Filters kFolders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden;

// Keeps redrawing off and the wait cursor up for the life of a fill.
class FillScope {
public:
    explicit FillScope(QWidget* w) : m_w(w), m_updates(w->updatesEnabled()) {
        m_w->setUpdatesEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~FillScope() {
        QApplication::restoreOverrideCursor();
        m_w->setUpdatesEnabled(m_updates);
    }
    FillScope(const FillScope&) = delete;
    FillScope& operator=(const FillScope&) = delete;

private:
    QWidget* m_w;
    bool m_updates;
};

}  // namespace

CFolderTreeCtrl::CFolderTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_folderIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    m_folderIcon.addPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16),
                           QIcon::Normal, QIcon::On);
    m_fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    connect(this, &QTreeWidget::itemExpanded, this, &CFolderTreeCtrl::OnItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &CFolderTreeCtrl::OnItemCollapsed);
}

// The home folder is left out when it is the root itself, so no top item appears twice.
QStringList CFolderTreeCtrl::TopFolders() {
    QStringList top{QStringLiteral("/")};
    const QString home = WithoutSlash(QDir::homePath());
    if (!home.isEmpty() && home != top.front()) {
        top << home;
    }
    return top;
}

// Starts over with an empty tree and a cleared error text. It returns false only when a given root
// does not exist; with an empty root the result is true.
bool CFolderTreeCtrl::DisplayTree(const QString& root, bool showFiles) {
    m_bFilling = true;
    clear();
    m_bFilling = false;
    m_strError.clear();
    m_bShowFiles = showFiles;
    if (root.isEmpty()) {
        m_strRoot.clear();
        for (const QString& top : TopFolders()) {
            QTreeWidgetItem* item = AddItem(nullptr, top);
            if (item != nullptr && HasSubFolders(top)) {
                AddPlaceholder(item);
            }
        }
        return true;
    }
    m_strRoot = WithSlash(root);
    QTreeWidgetItem* item = AddItem(nullptr, root);
    if (item == nullptr) {
        return false;
    }
    // The root's children are added here directly, without waiting for the item to be opened.
    DisplayPath(item, root);
    return true;
}

QTreeWidgetItem* CFolderTreeCtrl::AddItem(QTreeWidgetItem* parent, const QString& path) {
    const QString bare = WithoutSlash(path);
    const QFileInfo info(bare);
    if (!info.exists()) {
        m_strError = QStringLiteral("Error Gettting SystemFileInfo!");
        return nullptr;
    }
    auto* item = new QTreeWidgetItem;
    // A top item shows its whole path, so the tree says where it starts.
    item->setText(0, parent == nullptr ? bare : QFileInfo(bare).fileName());
    item->setIcon(0, info.isDir() ? m_folderIcon : m_fileIcon);
    if (parent == nullptr) {
        addTopLevelItem(item);
    } else {
        parent->addChild(item);
    }
    return item;
}

// Only adds children and removes none, so whoever fills an item again must empty it first, as
// OnItemExpanded does. Folders come before files, each group sorted without regard to case.
void CFolderTreeCtrl::DisplayPath(QTreeWidgetItem* parent, const QString& path) {
    const QDir dir(path);
    QStringList folders = dir.entryList(kFolders, QDir::Unsorted);
    QStringList files;
    if (m_bShowFiles) {
        files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    }
    SortNoCase(folders);
    FillScope scope(this);
    const QString base = WithSlash(path);
    for (const QString& name : folders) {
        QTreeWidgetItem* item = AddItem(parent, base + name);
        if (item != nullptr && HasSubFolders(base + name)) {
            AddPlaceholder(item);
        }
    }
    if (m_bShowFiles) {
        SortNoCase(files);
        for (const QString& name : files) {
            AddItem(parent, base + name);
        }
    }
}

// Decides whether an item gets an expand button. Files count only when the tree shows them.
bool CFolderTreeCtrl::HasSubFolders(const QString& path) const {
    const QDir dir(path);
    if (!dir.entryList(kFolders, QDir::Unsorted).isEmpty()) {
        return true;
    }
    // Hidden files do not count; without the Hidden filter they are left out.
    return m_bShowFiles && !dir.entryList(QDir::Files | QDir::System, QDir::Unsorted).isEmpty();
}

// Top labels are whole paths and deeper ones plain names. The labels "/", "home" and "u" grow to
// "/", "/home/" and "/home/u/"; a null item gives an empty string.
QString CFolderTreeCtrl::GetFullPath(const QTreeWidgetItem* item) const {
    QStringList labels;
    for (const QTreeWidgetItem* i = item; i != nullptr; i = i->parent()) {
        labels.prepend(i->text(0));
    }
    QString path;
    for (const QString& label : labels) {
        path = WithSlash(path + label);
    }
    return path;
}

void CFolderTreeCtrl::AddPlaceholder(QTreeWidgetItem* item) {
    item->addChild(new QTreeWidgetItem);
}

// takeChildren detaches the items and hands over their ownership, so they have to be deleted here.
void CFolderTreeCtrl::RemoveChildren(QTreeWidgetItem* item) {
    qDeleteAll(item->takeChildren());
}

void CFolderTreeCtrl::OnItemExpanded(QTreeWidgetItem* item) {
    if (m_bFilling) {
        return;
    }
    // Removes the placeholder or older children first, since DisplayPath would add the folders
    // next to them.
    RemoveChildren(item);
    DisplayPath(item, GetFullPath(item));
}

void CFolderTreeCtrl::OnItemCollapsed(QTreeWidgetItem* item) {
    if (m_bFilling) {
        return;
    }
    // A collapsed item forgets its folders, so the next opening reads the
    // disk afresh; the button stays only while there is something to open.
    const bool selectedBelow = [&] {
        // Walks up from the current item; it lies below the collapsed one if some ancestor step
        // has that item as parent.
        for (const QTreeWidgetItem* i = currentItem(); i != nullptr; i = i->parent()) {
            if (i->parent() == item) {
                return true;
            }
        }
        return false;
    }();
    if (selectedBelow) {
        // The current item is about to be deleted, so the selection moves to the collapsed folder
        // first. Listeners see this as a normal change of selection.
        setCurrentItem(item);
    }
    RemoveChildren(item);
    AddPlaceholder(item);
}

bool CFolderTreeCtrl::SelectPath(const QString& folder) {
    // Relative paths and parts such as ".." are resolved first, because the labels are compared as
    // plain text.
    const QString target = WithoutSlash(QDir::cleanPath(QDir(folder).absolutePath()));
    QTreeWidgetItem* item = nullptr;
    QString start;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        const QString label = top->text(0);
        // The added slash keeps "/home/u" from matching "/home/u2".
        const bool holds = target == label || target.startsWith(WithSlash(label));
        // The longest matching top item wins. For "/home/u/Record/2007" both "/" and "/home/u"
        // match; the second is taken, leaving "Record" and "2007" to walk.
        if (holds && label.size() >= start.size()) {
            item = top;
            start = label;
        }
    }
    if (item == nullptr) {
        return false;
    }
    const QStringList parts = target.mid(start.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // Opening an item fills it through OnItemExpanded before the call returns, so the search
        // below sees real folders and not the placeholder.
        item->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int c = 0; c < item->childCount(); ++c) {
            if (item->child(c)->text(0) == part) {
                next = item->child(c);
                break;
            }
        }
        if (next == nullptr) {
            // Levels opened so far stay open, and the current item is not changed.
            return false;
        }
        item = next;
    }
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}
