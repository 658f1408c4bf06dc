/*
 * Holds every node in one hash map keyed by its handle, and each node records its parent handle
 * and the ordered handles of its children, so walking the tree means looking handles up in the
 * map. Parentless items are ordered by a separate top-level list. The selection is a single
 * handle. Copying is deleted because each node owns its item data through a unique pointer.
 */
#pragma once

// The subscription tree in memory: the tree port without a window.

#include "ui/core/frame/ITreePort.h"

#include <string>
#include <unordered_map>
#include <vector>

class CTreeModel final : public ITreePort
{
public:
    CTreeModel() = default;
    CTreeModel(const CTreeModel&) = delete;
    CTreeModel& operator=(const CTreeModel&) = delete;

    TreeItem InsertItem(TreeItem parent, TreeItem after, const CUtf8String& label, int image,
                        int selectedImage, std::unique_ptr<CTreeItemData> data) override;
    bool DeleteItem(TreeItem item) override;
    void DeleteAllItems() override;

    TreeItem GetRootItem() const override;
    TreeItem GetParentItem(TreeItem item) const override;
    TreeItem GetChildItem(TreeItem item) const override;
    TreeItem GetNextSiblingItem(TreeItem item) const override;
    TreeItem GetPrevSiblingItem(TreeItem item) const override;
    bool ItemHasChildren(TreeItem item) const override;

    CUtf8String GetItemText(TreeItem item) const override;
    bool SetItemText(TreeItem item, const CUtf8String& label) override;
    bool GetItemImage(TreeItem item, int& image, int& selectedImage) const override;
    bool SetItemImage(TreeItem item, int image, int selectedImage) override;

    CTreeItemData* GetItemData(TreeItem item) const override;
    bool SetItemData(TreeItem item, std::unique_ptr<CTreeItemData> data) override;
    std::unique_ptr<CTreeItemData> TakeItemData(TreeItem item) override;

    bool Expand(TreeItem item, TreeExpand action) override;
    bool IsExpanded(TreeItem item) const override;

    TreeItem GetSelectedItem() const override { return m_selected; }
    bool SelectItem(TreeItem item) override;

    int GetIconImage(const CUtf8String& path) override;

    // Counts all map entries, nested nodes included, not only the top level.
    std::size_t GetCount() const { return m_nodes.size(); }

private:
    struct Node
    {
        // Stays kNoTreeItem for a top-level item, whose order is then kept by m_topLevel instead
        // of a parent's children.
        TreeItem parent = kNoTreeItem;
        // Child handles in display order; sibling lookups walk this list.
        std::vector<TreeItem> children;
        CUtf8String label;
        int image = 0;
        int selectedImage = 0;
        bool expanded = false;
        // The node owns its data; TakeItemData can hand it out and leave the node without any.
        std::unique_ptr<CTreeItemData> data;
    };

    // Lookup by handle, in const and non-const forms.
    const Node* Find(TreeItem item) const;
    Node* Find(TreeItem item);
    // The child list an item belongs to (the top level for a parentless item).
    std::vector<TreeItem>& Siblings(TreeItem parent);
    const std::vector<TreeItem>& Siblings(TreeItem parent) const;
    void Erase(TreeItem item);

    std::unordered_map<TreeItem, Node> m_nodes;
    std::vector<TreeItem> m_topLevel;
    TreeItem m_selected = kNoTreeItem;
    // The next handle to give out, starting at 1.
    TreeItem m_nextItem = 1;
    // Channel icons by file path; their images follow the tree's own.
    std::unordered_map<std::string, int> m_icons;
};
