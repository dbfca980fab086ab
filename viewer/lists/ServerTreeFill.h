// Filling the server tree from the lists, and writing a tree out as text.
#pragma once

#include <QStringList>

class CDeviceLists;
class IServerTreeCtrl;

// Replaces every item: one root item per group in list order (item data the
// group), under it one item per server of the group in list order (item data
// the server, image by ServerTreeImageOf). A server whose group is not in the
// list gets no item. With at least one server every group is expanded. The
// items are stored in the records' m_hTreeItem.
void FillServerTree(CDeviceLists& lists, IServerTreeCtrl& tree);

// One line per item, depth first: two spaces per level below the roots, the
// item's text and " [image]".
QStringList DumpServerTree(const IServerTreeCtrl& tree);
