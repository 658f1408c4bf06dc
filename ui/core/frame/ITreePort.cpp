/*
 * Walks any ITreePort through its parent links to find an item's top-level ancestor, its record
 * kind, directory membership and containment, and reads a channel's 16-pixel icon from disk.
 */
#include "ui/core/frame/ITreePort.h"

TreeItem GetTopLevelAncestor(const ITreePort& tree, TreeItem item)
{
    while (item != kNoTreeItem)
    {
        const TreeItem parent = tree.GetParentItem(item);
        if (parent == kNoTreeItem)
            return item;
        item = parent;
    }
    // Reached only when the starting item is already kNoTreeItem.
    return kNoTreeItem;
}

int GetItemKind(const ITreePort& tree, TreeItem item)
{
    const CTreeItemData* data = tree.GetItemData(item);
    // Placeholders and unknown items both give -1.
    return data != nullptr ? data->GetKind() : -1;
}

bool IsInDirectory(const ITreePort& tree, TreeItem item)
{
    return GetItemKind(tree, GetTopLevelAncestor(tree, item)) == TreeNodeDirectoryRoot;
}

bool IsSameOrBelow(const ITreePort& tree, TreeItem item, TreeItem ancestor)
{
    for (; item != kNoTreeItem; item = tree.GetParentItem(item))
    {
        if (item == ancestor)
            return true;
    }
    return false;
}

std::unique_ptr<CIconBitmap> ReadChannelIcon(const CUtf8String& path)
{
    constexpr int kIconSize = 16;
    CDiskFile file(path.GetString());
    // A path that is not a file yields null before any decoding.
    if (!file.IsFile())
        return nullptr;
    const CIconFile icon(file);
    return icon.GetIcon(kIconSize);
}
