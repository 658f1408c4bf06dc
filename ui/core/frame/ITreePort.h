#pragma once

// The subscription tree as the frame's decisions see it: the tree control's operations over opaque
// item handles. CTreeModel implements it in memory (tests, and whatever needs a tree without a
// window); the window layer implements it on its tree control. Both must behave alike, which
// the shared contract tests check.
//
// Top-level items have no parent (kNoTreeItem); they stand in for the children of the control's
// root. Every item owns its record (null for a placeholder child); deleting an item frees its
// records and those of its descendants.

#include "foundation/desktop/CIconFile.h"
#include "ui/core/frame/CTreeItemData.h"

#include <cstdint>
#include <memory>

using TreeItem = std::uintptr_t;
constexpr TreeItem kNoTreeItem = 0;
// Insert position: before every other child.
constexpr TreeItem kInsertFirst = ~static_cast<TreeItem>(0);

enum class TreeExpand
{
    Expand,
    Collapse,
    Toggle,
};

class ITreePort
{
public:
    virtual ~ITreePort() = default;

    // Inserts under `parent` (kNoTreeItem: the top level) after the sibling `after` (kNoTreeItem:
    // at the end; kInsertFirst: at the start). kNoTreeItem when the parent or sibling is unknown.
    virtual TreeItem InsertItem(TreeItem parent, TreeItem after, const CUtf8String& label, int image,
                                int selectedImage, std::unique_ptr<CTreeItemData> data) = 0;
    // The item with its subtree; false for an unknown item.
    virtual bool DeleteItem(TreeItem item) = 0;
    virtual void DeleteAllItems() = 0;

    // Navigation; kNoTreeItem where there is none.
    virtual TreeItem GetRootItem() const = 0; // the first top-level item
    virtual TreeItem GetParentItem(TreeItem item) const = 0;
    virtual TreeItem GetChildItem(TreeItem item) const = 0; // the first child
    virtual TreeItem GetNextSiblingItem(TreeItem item) const = 0;
    virtual TreeItem GetPrevSiblingItem(TreeItem item) const = 0;
    virtual bool ItemHasChildren(TreeItem item) const = 0;

    virtual CUtf8String GetItemText(TreeItem item) const = 0;
    virtual bool SetItemText(TreeItem item, const CUtf8String& label) = 0;
    virtual bool GetItemImage(TreeItem item, int& image, int& selectedImage) const = 0;
    virtual bool SetItemImage(TreeItem item, int image, int selectedImage) = 0;

    // Null for a placeholder or an unknown item; the tree keeps ownership.
    virtual CTreeItemData* GetItemData(TreeItem item) const = 0;
    // Replaces the item's record (a null one makes it a placeholder).
    virtual bool SetItemData(TreeItem item, std::unique_ptr<CTreeItemData> data) = 0;
    // Hands the record over, leaving a placeholder: a moved node keeps its record.
    virtual std::unique_ptr<CTreeItemData> TakeItemData(TreeItem item) = 0;

    // Expanding a childless item changes nothing; it counts as collapsed.
    virtual bool Expand(TreeItem item, TreeExpand action) = 0;
    virtual bool IsExpanded(TreeItem item) const = 0;

    virtual TreeItem GetSelectedItem() const = 0;
    // Opens the item's ancestors, so that it shows. kNoTreeItem clears the selection.
    virtual bool SelectItem(TreeItem item) = 0;

    // The index in the tree's images of a channel's icon file (ReadChannelIcon), added after the
    // images the tree has on first use and found again for the same path; -1 when the file holds no
    // icon that can be shown.
    virtual int GetIconImage(const CUtf8String& path) = 0;
};

// The item's top-level ancestor (the item itself at the top level).
TreeItem GetTopLevelAncestor(const ITreePort& tree, TreeItem item);
// The kind of the item's record, or -1 without one.
int GetItemKind(const ITreePort& tree, TreeItem item);
// The item lies under the directory collection (its top-level ancestor is the collection node).
bool IsInDirectory(const ITreePort& tree, TreeItem item);
// `item` is `ancestor` or lies below it.
bool IsSameOrBelow(const ITreePort& tree, TreeItem item, TreeItem ancestor);

// The 16-pixel image of an icon file, decoded; null when it has none that can be decoded.
std::unique_ptr<CIconBitmap> ReadChannelIcon(const CUtf8String& path);
