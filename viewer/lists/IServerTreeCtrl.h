// The tree control operations the server tree's logic uses, in the terms of
// a tree control: items are handles, each with a text, an image number of the
// tree's image list and one pointer of item data. The viewer's tree widget
// implements it; the logic that fills the tree and applies change notices
// needs nothing else, so it runs without a display.
#pragma once

#include "common/CGroupInfo.h"

#include <QString>

#include <vector>

class IServerTreeCtrl {
public:
    virtual ~IServerTreeCtrl() = default;

    virtual void DeleteAllItems() = 0;
    // Appends an item at the end of parent's level (a root item when parent
    // is null), with the same image selected or not.
    virtual HTREEITEM InsertItem(const QString& text, int image, void* data, HTREEITEM parent) = 0;
    // Deletes the item and everything under it.
    virtual void DeleteItem(HTREEITEM item) = 0;
    // The items one level under parent (the root items when parent is null),
    // in order.
    virtual std::vector<HTREEITEM> GetChildItems(HTREEITEM parent) const = 0;
    virtual void* GetItemData(HTREEITEM item) const = 0;
    virtual QString GetItemText(HTREEITEM item) const = 0;
    virtual int GetItemImage(HTREEITEM item) const = 0;
    virtual void SetItemText(HTREEITEM item, const QString& text) = 0;
    virtual void SetItemImage(HTREEITEM item, int image) = 0;
    virtual void Expand(HTREEITEM item) = 0;
    // Off: changes are not shown until redrawing is switched on again.
    virtual void SetRedraw(bool on) = 0;
    virtual void Invalidate() = 0;

protected:
    IServerTreeCtrl() = default;
    IServerTreeCtrl(const IServerTreeCtrl&) = default;
    IServerTreeCtrl& operator=(const IServerTreeCtrl&) = default;
};
