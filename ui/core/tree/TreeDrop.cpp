/*
 * Decides what dragging one subscription tree node onto another does, and carries out the cases
 * that only touch the tree. DropTreeItem applies its guards and then takes the first rule that
 * matches. Branch moves and copies go through PlaceBranch, which builds a look-alike node and
 * fills it with CopyBranch. A feed dropped onto another list goes through DropFeed to the frame's
 * ChannelMover.
 */
#include "ui/core/tree/TreeDrop.h"

#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/tree/TreeEditing.h"

namespace
{

bool IsGroup(int kind)
{
    return kind == TreeNodeChannel || kind == TreeNodeFolder;
}

// The source's branch, copied to a new node under `parent` after `after`; the source goes on a move.
CTreeDropResult PlaceBranch(ITreePort& tree, TreeItem source, TreeItem parent, TreeItem after, bool copy)
{
    const TreeItem placed = InsertNodeLike(tree, parent, after, source);
    // A node that could not be made leaves the source where it was.
    if (placed == kNoTreeItem)
        return {};
    // On a move CopyBranch takes the source's records, so the source is deleted only after they
    // have been handed over.
    CopyBranch(tree, placed, source, /*move=*/!copy);
    if (copy)
        return {TreeDropOutcome::Copied, placed};
    // Read before the deletion, which can move the selection away from the source.
    const bool wasSelected = tree.GetSelectedItem() == source;
    tree.DeleteItem(source);
    if (wasSelected)
        tree.SelectItem(placed);
    return {TreeDropOutcome::Moved, placed};
}

CTreeDropResult DropFeed(ITreePort& tree, TreeItem source, TreeItem target, bool copy,
                         const ChannelMover& moveChannel)
{
    // A feed target stands for the list that holds it.
    const TreeItem targetList =
        GetItemKind(tree, target) == TreeNodeFeed ? tree.GetParentItem(target) : target;
    const TreeItem sourceList = tree.GetParentItem(source);
    const CTreeItemData* targetData = tree.GetItemData(targetList);
    const CTreeItemData* sourceData = tree.GetItemData(sourceList);
    // Two lists naming the same database, or no mover, refuse the drop.
    if (targetData == nullptr || sourceData == nullptr || targetData->GetKind() != TreeNodeList ||
        sourceData->GetKind() != TreeNodeList || targetData->GetText().Equals(sourceData->GetText()) ||
        !moveChannel)
        return {};
    CMoveChannelRequest request;
    request.sourceList = sourceData->GetText();
    request.feed = tree.GetItemData(source)->GetText();
    request.copy = copy;
    // The frame fetches the feed away from the window and moves the nodes once the target holds it.
    if (!moveChannel(targetList, request))
        return {TreeDropOutcome::ChannelNotMoved, kNoTreeItem};
    return {copy ? TreeDropOutcome::Copied : TreeDropOutcome::Moved, kNoTreeItem};
}

} // namespace

CTreeDropResult DropTreeItem(ITreePort& tree, TreeItem source, TreeItem target, bool copy,
                             const ChannelMover& moveChannel)
{
    const int sourceKind = GetItemKind(tree, source);
    const int targetKind = GetItemKind(tree, target);
    // A negative kind means the node has no record.
    if (sourceKind < 0 || targetKind < 0 || IsInDirectory(tree, source) || IsInDirectory(tree, target) ||
        IsSameOrBelow(tree, target, source))
        return {};

    if ((sourceKind == TreeNodeFolder || sourceKind == TreeNodeWatch || sourceKind == TreeNodeList) &&
        IsGroup(targetKind))
        return PlaceBranch(tree, source, target, kNoTreeItem, copy);
    if (sourceKind == TreeNodeFeed && (targetKind == TreeNodeList || targetKind == TreeNodeFeed))
        return DropFeed(tree, source, target, copy, moveChannel);
    if (sourceKind == TreeNodeChannel && targetKind == TreeNodeChannel)
        return PlaceBranch(tree, source, kNoTreeItem, target, copy);
    if (tree.GetParentItem(source) == tree.GetParentItem(target) && sourceKind != TreeNodeFeed &&
        targetKind != TreeNodeFeed)
        return PlaceBranch(tree, source, tree.GetParentItem(target), target, copy);
    return {};
}
