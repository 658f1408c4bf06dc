/*
 * Two tree helpers: one climbs parent links up to the item that has no parent, the other reads an
 * item's kind from its data record.
 */
#include "ui/core/ITreePort.h"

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
    return data != nullptr ? data->GetKind() : -1;
}
