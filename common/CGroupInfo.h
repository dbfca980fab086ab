// One server group of the device list, as the viewer and the manager hold it
// in memory: the Group row's key and name, and where the group shows in the
// program's trees.
#pragma once

#include <QString>

// A program's tree item handle (the same type CInfoServer keeps): opaque to
// the lists, owned by the tree that made it.
using HTREEITEM = void*;

class CGroupInfo {
public:
    CGroupInfo() = default;
    CGroupInfo(int nIndex, const QString& strName) : m_nIndex(nIndex), m_strName(strName) {}
    virtual ~CGroupInfo();
    CGroupInfo(const CGroupInfo&) = delete;
    CGroupInfo& operator=(const CGroupInfo&) = delete;

    int m_nIndex = -1;  // Group.Index
    QString m_strName;
    HTREEITEM m_hTreeItem = nullptr;        // item in the server tree
    HTREEITEM m_hSearchTreeItem = nullptr;  // item in the record search tree
};
