/*
 * Rebuilds the server tree from the device lists and can write a tree out as indented text. Groups
 * are inserted before servers, because a server's item hangs under the handle just stored in its
 * group's record.
 */
#include "viewer/lists/ServerTreeFill.h"

#include "common/CGroupInfo.h"
#include "outside/Servoc/CInfoServer.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/IServerTreeCtrl.h"
#include "viewer/lists/ServerTreeLook.h"

void FillServerTree(CDeviceLists& lists, IServerTreeCtrl& tree) {
    tree.DeleteAllItems();
    // Records that were in the tree before must not keep a handle to a
    // deleted item, including records no longer in the lists.
    for (CGroupInfo* group : lists.Groups()) {
        group->m_hTreeItem = nullptr;
    }
    for (CInfoServer* server : lists.Servers()) {
        server->m_hTreeItem = nullptr;
    }
    for (CGroupInfo* group : lists.Groups()) {
        group->m_hTreeItem = tree.InsertItem(group->m_strName, kTreeImageGroup, group, nullptr);
    }
    for (CInfoServer* server : lists.Servers()) {
        auto* group = static_cast<CGroupInfo*>(server->m_pGroup);
        // A server without a group, or whose group has no item, is skipped and keeps its null
        // handle.
        if (group == nullptr || group->m_hTreeItem == nullptr) {
            continue;
        }
        server->m_hTreeItem = tree.InsertItem(server->m_strName, ServerTreeImageOf(*server), server,
                                              group->m_hTreeItem);
    }
    if (!lists.Servers().empty() && !lists.Groups().empty()) {
        tree.Expand(lists.Groups().front()->m_hTreeItem);
        for (CGroupInfo* group : lists.Groups()) {
            tree.Expand(group->m_hTreeItem);
        }
    }
    tree.Invalidate();
}

namespace {

// Appends a line for each item of one level and goes into its children before the next sibling; a
// level without items ends the recursion. A server "B" with image 3 at depth 1 gives "  B [3]".
// The item's text is joined on outside arg(), so a "%1" in a name stays as it is.
void DumpLevel(const IServerTreeCtrl& tree, HTREEITEM parent, int depth, QStringList* out) {
    for (HTREEITEM item : tree.GetChildItems(parent)) {
        out->append(QString(depth * 2, QLatin1Char(' ')) + tree.GetItemText(item) +
                    QStringLiteral(" [%1]").arg(tree.GetItemImage(item)));
        DumpLevel(tree, item, depth + 1, out);
    }
}

}  // namespace

QStringList DumpServerTree(const IServerTreeCtrl& tree) {
    QStringList lines;
    DumpLevel(tree, nullptr, 0, &lines);
    return lines;
}
