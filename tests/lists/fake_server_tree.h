// A tree control in memory for the display-free tests of the server tree's
// logic. Deleted items are freed at once, so a handle kept past its item's
// deletion shows up under the address sanitizer.
#pragma once

#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

#include "viewer/lists/IServerTreeCtrl.h"

// Keeps the tree as nested nodes, each owned by its parent, under a hidden root that stands for a
// null parent handle. The handle of an item is the address of its node. Inserting appends, so
// children are listed in the order they came in, and deleting an item frees its whole subtree
// along with the handles into it. Expansion and redraw draw nothing; they are recorded for the
// tests to read back.
class FakeServerTree : public IServerTreeCtrl {
public:
    struct Node {
        QString text;
        int image = 0;
        void* data = nullptr;
        bool expanded = false;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    // Count the calls of SetRedraw by their argument, so a test can tell one balanced off and on
    // pair from no call at all.
    int redrawOffs = 0;
    int redrawOns = 0;
    bool redraw = true;

    void DeleteAllItems() override { m_root.children.clear(); }
    HTREEITEM InsertItem(const QString& text, int image, void* data, HTREEITEM parent) override {
        Node* p = parent == nullptr ? &m_root : N(parent);
        auto node = std::make_unique<Node>();
        node->text = text;
        node->image = image;
        node->data = data;
        node->parent = p;
        // The vector may move its pointers as it grows, but the nodes stay where they are, so
        // handles given out earlier remain valid.
        p->children.push_back(std::move(node));
        return p->children.back().get();
    }
    void DeleteItem(HTREEITEM item) override {
        Node* n = N(item);
        auto& siblings = n->parent->children;
        // The item must still be in the tree: erasing at the end position is undefined.
        siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                                    [n](const std::unique_ptr<Node>& c) { return c.get() == n; }));
    }
    std::vector<HTREEITEM> GetChildItems(HTREEITEM parent) const override {
        const Node* p = parent == nullptr ? &m_root : N(parent);
        std::vector<HTREEITEM> out;
        for (const auto& c : p->children) {
            out.push_back(c.get());
        }
        return out;
    }
    void* GetItemData(HTREEITEM item) const override { return N(item)->data; }
    QString GetItemText(HTREEITEM item) const override { return N(item)->text; }
    int GetItemImage(HTREEITEM item) const override { return N(item)->image; }
    void SetItemText(HTREEITEM item, const QString& text) override { N(item)->text = text; }
    void SetItemImage(HTREEITEM item, int image) override { N(item)->image = image; }
    void Expand(HTREEITEM item) override { N(item)->expanded = true; }
    void SetRedraw(bool on) override {
        redraw = on;
        ++(on ? redrawOns : redrawOffs);
    }
    void Invalidate() override {}

    static bool IsExpanded(HTREEITEM item) { return N(item)->expanded; }
    // As if the user closed every group, so a later expansion shows.
    void CollapseAll() {
        // Reaches top-level items only; the flag of a nested item is left as it was.
        for (auto& c : m_root.children) {
            c->expanded = false;
        }
    }

private:
    static Node* N(HTREEITEM item) { return static_cast<Node*>(item); }
    Node m_root;
};
