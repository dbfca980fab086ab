// A tree of the PC's folders, filled a level at a time as items open. The
// top items are the root folder "/" and the user's home folder, each
// labelled with its whole path; deeper items with their own name. An item
// whose folder holds sub-folders gets one empty child until it is opened,
// so that it shows an expand button.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

class CFolderTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CFolderTreeCtrl(QWidget* parent = nullptr);

    // Fills the tree. An empty root shows the top folders; otherwise the root
    // alone, opened one level.
    bool DisplayTree(const QString& root, bool showFiles);
    // The item of a path under parent (nullptr: a top item); nullptr when
    // the path does not exist.
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& path);
    // Adds the sub-folders of path (and its files, when shown) under parent.
    void DisplayPath(QTreeWidgetItem* parent, const QString& path);
    bool HasSubFolders(const QString& path) const;
    // The item's folder with a trailing '/', e.g. "/home/ana/Record/2007/".
    QString GetFullPath(const QTreeWidgetItem* item) const;

    // Opens the tree down to a folder and makes it the current item, as a
    // click on it does. False when the folder is not reachable in the tree.
    bool SelectPath(const QString& folder);

    // The folders shown at the top of a tree without root.
    static QStringList TopFolders();

    const QString& ErrorText() const { return m_strError; }
    const QString& RootPath() const { return m_strRoot; }

private:
    void OnItemExpanded(QTreeWidgetItem* item);
    void OnItemCollapsed(QTreeWidgetItem* item);
    static void AddPlaceholder(QTreeWidgetItem* item);
    static void RemoveChildren(QTreeWidgetItem* item);

    QIcon m_folderIcon;  // closed and, in its On state, open
    QIcon m_fileIcon;
    QString m_strError;
    QString m_strRoot;
    bool m_bShowFiles = false;
    bool m_bFilling = false;
};
