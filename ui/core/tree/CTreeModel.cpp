/*
 * Keeps a tree control's contents in memory. Nodes live in a lookup keyed by TreeItem handles.
 * Each node holds its parent, its ordered children, its label, its images, owned item data and an
 * expanded flag. The top-level order is kept apart in m_topLevel, and kNoTreeItem stands for that
 * level wherever a parent is taken. Handles come from a counter that only grows, so DeleteAllItems
 * never reuses one. Selection, expansion and the icon cache follow the tree control's habits.
 */
#include "ui/core/tree/CTreeModel.h"

#include <algorithm>
#include <utility>

const CTreeModel::Node* CTreeModel::Find(TreeItem item) const
{
    const auto found = m_nodes.find(item);
    return found == m_nodes.end() ? nullptr : &found->second;
}

CTreeModel::Node* CTreeModel::Find(TreeItem item)
{
    const auto found = m_nodes.find(item);
    return found == m_nodes.end() ? nullptr : &found->second;
}

std::vector<TreeItem>& CTreeModel::Siblings(TreeItem parent)
{
    // kNoTreeItem picks the top level; any other parent must exist.
    return parent == kNoTreeItem ? m_topLevel : Find(parent)->children;
}

const std::vector<TreeItem>& CTreeModel::Siblings(TreeItem parent) const
{
    return parent == kNoTreeItem ? m_topLevel : Find(parent)->children;
}

TreeItem CTreeModel::InsertItem(TreeItem parent, TreeItem after, const CUtf8String& label, int image,
                                int selectedImage, std::unique_ptr<CTreeItemData> data)
{
    if (parent != kNoTreeItem && Find(parent) == nullptr)
        return kNoTreeItem;
    std::vector<TreeItem>& siblings = Siblings(parent);
    auto position = siblings.end();
    // kInsertFirst puts the new item at the front and kNoTreeItem puts it at the end. Any other
    // handle puts it after that sibling, so with [5,7] and after 5 the list becomes [5,new,7]. A
    // sibling not found refuses the insert.
    if (after == kInsertFirst)
    {
        position = siblings.begin();
    }
    else if (after != kNoTreeItem)
    {
        position = std::find(siblings.begin(), siblings.end(), after);
        if (position == siblings.end())
            return kNoTreeItem;
        ++position;
    }
    // The handle is taken only after every check has passed, so a refused insert uses none.
    const TreeItem item = m_nextItem++;
    Node node;
    node.parent = parent;
    node.label = label;
    node.image = image;
    node.selectedImage = selectedImage;
    node.data = std::move(data);
    siblings.insert(position, item);
    m_nodes.emplace(item, std::move(node));
    return item;
}

void CTreeModel::Erase(TreeItem item)
{
    Node* node = Find(item);
    if (node == nullptr)
        return;
    // The child list is moved out, and each child's subtree is erased before the node itself.
    const std::vector<TreeItem> children = std::move(node->children);
    for (TreeItem child : children)
        Erase(child);
    // A selection anywhere in the removed subtree is cleared.
    if (m_selected == item)
        m_selected = kNoTreeItem;
    m_nodes.erase(item);
}

bool CTreeModel::DeleteItem(TreeItem item)
{
    const Node* node = Find(item);
    if (node == nullptr)
        return false;
    const TreeItem parent = node->parent;
    std::vector<TreeItem>& siblings = Siblings(parent);
    // Erase leaves sibling lists alone, so the item is unlinked from its parent's list here, once.
    siblings.erase(std::find(siblings.begin(), siblings.end(), item));
    // A node that loses its last child is collapsed, as the tree control does.
    if (parent != kNoTreeItem && siblings.empty())
        Find(parent)->expanded = false;
    Erase(item);
    return true;
}

void CTreeModel::DeleteAllItems()
{
    // The handle counter and the icon cache are left as they were.
    m_nodes.clear();
    m_topLevel.clear();
    m_selected = kNoTreeItem;
}

TreeItem CTreeModel::GetRootItem() const
{
    // The root is the first top-level item.
    return m_topLevel.empty() ? kNoTreeItem : m_topLevel.front();
}

TreeItem CTreeModel::GetParentItem(TreeItem item) const
{
    const Node* node = Find(item);
    return node != nullptr ? node->parent : kNoTreeItem;
}

TreeItem CTreeModel::GetChildItem(TreeItem item) const
{
    const Node* node = Find(item);
    return node != nullptr && !node->children.empty() ? node->children.front() : kNoTreeItem;
}

TreeItem CTreeModel::GetNextSiblingItem(TreeItem item) const
{
    const Node* node = Find(item);
    if (node == nullptr)
        return kNoTreeItem;
    const std::vector<TreeItem>& siblings = Siblings(node->parent);
    const auto position = std::find(siblings.begin(), siblings.end(), item);
    // The last sibling has no next item.
    return position + 1 != siblings.end() ? *(position + 1) : kNoTreeItem;
}

TreeItem CTreeModel::GetPrevSiblingItem(TreeItem item) const
{
    const Node* node = Find(item);
    if (node == nullptr)
        return kNoTreeItem;
    const std::vector<TreeItem>& siblings = Siblings(node->parent);
    const auto position = std::find(siblings.begin(), siblings.end(), item);
    return position != siblings.begin() ? *(position - 1) : kNoTreeItem;
}

bool CTreeModel::ItemHasChildren(TreeItem item) const
{
    return GetChildItem(item) != kNoTreeItem;
}

CUtf8String CTreeModel::GetItemText(TreeItem item) const
{
    const Node* node = Find(item);
    return node != nullptr ? node->label : CUtf8String();
}

bool CTreeModel::SetItemText(TreeItem item, const CUtf8String& label)
{
    Node* node = Find(item);
    if (node == nullptr)
        return false;
    node->label = label;
    return true;
}

bool CTreeModel::GetItemImage(TreeItem item, int& image, int& selectedImage) const
{
    const Node* node = Find(item);
    if (node == nullptr)
        return false;
    image = node->image;
    selectedImage = node->selectedImage;
    return true;
}

bool CTreeModel::SetItemImage(TreeItem item, int image, int selectedImage)
{
    Node* node = Find(item);
    if (node == nullptr)
        return false;
    node->image = image;
    node->selectedImage = selectedImage;
    return true;
}

CTreeItemData* CTreeModel::GetItemData(TreeItem item) const
{
    const Node* node = Find(item);
    return node != nullptr ? node->data.get() : nullptr;
}

bool CTreeModel::SetItemData(TreeItem item, std::unique_ptr<CTreeItemData> data)
{
    Node* node = Find(item);
    if (node == nullptr)
        return false;
    node->data = std::move(data);
    return true;
}

std::unique_ptr<CTreeItemData> CTreeModel::TakeItemData(TreeItem item)
{
    Node* node = Find(item);
    // The node keeps a null data pointer afterwards.
    return node != nullptr ? std::move(node->data) : nullptr;
}

bool CTreeModel::Expand(TreeItem item, TreeExpand action)
{
    Node* node = Find(item);
    if (node == nullptr)
        return false;
    // A leaf accepts any action but keeps its flag; IsExpanded reports false for it anyway.
    if (node->children.empty())
        return true;
    switch (action)
    {
    case TreeExpand::Expand:
        node->expanded = true;
        break;
    case TreeExpand::Collapse:
        node->expanded = false;
        break;
    case TreeExpand::Toggle:
        node->expanded = !node->expanded;
        break;
    }
    return true;
}

bool CTreeModel::IsExpanded(TreeItem item) const
{
    const Node* node = Find(item);
    return node != nullptr && node->expanded && !node->children.empty();
}

bool CTreeModel::SelectItem(TreeItem item)
{
    // kNoTreeItem clears the selection.
    if (item != kNoTreeItem && Find(item) == nullptr)
        return false;
    m_selected = item;
    // The selected node is shown: its ancestors open, as the tree control opens them.
    for (TreeItem parent = GetParentItem(item); parent != kNoTreeItem; parent = GetParentItem(parent))
        Find(parent)->expanded = true;
    return true;
}

int CTreeModel::GetIconImage(const CUtf8String& path)
{
    // The key is built from the path's bytes with its length.
    const std::string key(path.GetString(), path.GetLength());
    const auto found = m_icons.find(key);
    if (found != m_icons.end())
        return found->second;
    // A failed read is not cached, so a later call tries the file again.
    if (!ReadChannelIcon(path))
        return -1;
    // Icons are numbered after the built-in images: the first cached icon gets TreeImages::kCount
    // and the second gets kCount+1.
    const int image = TreeImages::kCount + static_cast<int>(m_icons.size());
    m_icons.emplace(key, image);
    return image;
}
