/*
 * Edits the subscription tree's own nodes through ITreePort. A branch copy is built in two steps:
 * InsertNodeLike makes the label and images, then CopyBranch adds the record and children, so a
 * caller can check the node exists before filling it. Removal first re-creates every list of the
 * branch at the top level. A new list pairs a copy of the template database with a node whose
 * record holds the file name.
 */
#include "ui/core/tree/TreeEditing.h"
#include "ui/core/frame/TreeLabels.h"

#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/files/CDiskFile.h"
#include "settings/StringTable.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/SubscriptionTree.h"

#include <vector>

namespace
{

std::unique_ptr<CTreeItemData> CopyOf(const CTreeItemData* data)
{
    // Only the text and kind are copied; a null record gives a null copy.
    return data != nullptr ? std::make_unique<CTreeItemData>(data->GetText(), data->GetKind()) : nullptr;
}

// Collects lists below the item but not the item itself. The walk does not descend into a list, so
// its feeds are never visited.
void CollectLists(const ITreePort& tree, TreeItem item, std::vector<TreeItem>& out)
{
    for (TreeItem child = tree.GetChildItem(item); child != kNoTreeItem;
         child = tree.GetNextSiblingItem(child))
    {
        if (GetItemKind(tree, child) == TreeNodeList)
            out.push_back(child);
        else
            CollectLists(tree, child, out);
    }
}

} // namespace

TreeItem InsertNodeLike(ITreePort& tree, TreeItem parent, TreeItem after, TreeItem source)
{
    int image = 0;
    int selectedImage = 0;
    tree.GetItemImage(source, image, selectedImage);
    // The node is inserted without a record; CopyBranch or the caller sets one.
    return tree.InsertItem(parent, after, tree.GetItemText(source), image, selectedImage, nullptr);
}

void CopyBranch(ITreePort& tree, TreeItem target, TreeItem source, bool move)
{
    const CTreeItemData* data = tree.GetItemData(source);
    if (data != nullptr && data->GetKind() == TreeNodeList)
    {
        // A list's record is copied even on a move, since the source node keeps its own until it
        // is deleted.
        tree.SetItemData(target, CopyOf(data));
        if (tree.ItemHasChildren(source))
            tree.InsertItem(target, kNoTreeItem, CUtf8String(), TreeImages::kList, TreeImages::kList,
                            nullptr);
        return;
    }
    // On a move TakeItemData leaves the source without a record, so the source has to be deleted
    // afterwards, as PlaceBranch does.
    tree.SetItemData(target, move ? tree.TakeItemData(source) : CopyOf(data));
    for (TreeItem child = tree.GetChildItem(source); child != kNoTreeItem;
         child = tree.GetNextSiblingItem(child))
    {
        const TreeItem copy = InsertNodeLike(tree, target, kNoTreeItem, child);
        // A child whose copy cannot be inserted is skipped along with its branch.
        if (copy != kNoTreeItem)
            CopyBranch(tree, copy, child, move);
    }
    if (tree.GetSelectedItem() == source)
        tree.Expand(target, TreeExpand::Expand);
}

bool RemoveBranchKeepingLists(ITreePort& tree, TreeItem item)
{
    std::vector<TreeItem> lists;
    CollectLists(tree, item, lists);
    for (TreeItem list : lists)
    {
        const TreeItem kept =
            tree.InsertItem(kNoTreeItem, kNoTreeItem, tree.GetItemText(list), TreeImages::kList,
                            TreeImages::kList, CopyOf(tree.GetItemData(list)));
        // A list that cannot be put back keeps the whole branch where it is.
        if (kept == kNoTreeItem)
            return false;
        // The placeholder lets the kept list be opened and filled again.
        tree.InsertItem(kept, kNoTreeItem, CUtf8String(), TreeImages::kList, TreeImages::kList, nullptr);
    }
    return tree.DeleteItem(item);
}

bool ConfirmAndRemoveBranch(ITreePort& tree, TreeItem item)
{
    // The question names the node, not its unread count.
    const CTreeItemData* data = tree.GetItemData(item);
    const bool counted =
        data != nullptr && (data->GetKind() == TreeNodeWatch || data->GetKind() == TreeNodeFeed);
    const CUtf8String label = counted ? BareFeedTitle(tree.GetItemText(item)) : tree.GetItemText(item);
    // The first top-level node is refused with an information box, before any question is asked.
    if (item == tree.GetRootItem())
    {
        GetMessageBoxPort().Show(FormatResourceString(kIdsCannotRemoveChannel, label).GetString(), "",
                                 kMessageBoxOk | kMessageBoxIconInformation);
        return false;
    }
    if (GetMessageBoxPort().Show(FormatResourceString(kIdsConfirmRemove, label).GetString(), "",
                                 kMessageBoxYesNo | kMessageBoxIconQuestion) != kMessageBoxResultYes)
        return false;
    return RemoveBranchKeepingLists(tree, item);
}

bool IsRenameAccepted(const ITreePort& tree, TreeItem item, const CUtf8String& label)
{
    if (label.IsEmpty() || tree.GetItemData(item) == nullptr || IsInDirectory(tree, item))
        return false;
    const TreeItem parent = tree.GetParentItem(item);
    // A top-level node has no parent, so its siblings are read from the first top-level node
    // onward.
    for (TreeItem sibling = parent == kNoTreeItem ? tree.GetRootItem() : tree.GetChildItem(parent);
         sibling != kNoTreeItem; sibling = tree.GetNextSiblingItem(sibling))
    {
        if (sibling != item && tree.GetItemText(sibling).EqualsNoCase(label))
            return false;
    }
    return true;
}

CUtf8String MakeUniqueLabel(const ITreePort& tree, const char* base, int kind)
{
    CUtf8String label(base);
    // The label is rebuilt from the base on each pass. For example, with "Folder" and "Folder 1"
    // taken, the result is "Folder 2".
    for (int n = 1; FindTreeItem(tree, label, kNoTreeItem, TreeMatch::Label, kind) != kNoTreeItem; ++n)
    {
        label = base;
        label << " " << n;
    }
    return label;
}

CUtf8String MakeListFileName(const CUtf8String& folder)
{
    // For example, with user0.mdb and user1.mdb present, the result is user2.mdb. There is no
    // upper bound on the number.
    for (int n = 0;; ++n)
    {
        CUtf8String name("user");
        name << n << ".mdb";
        if (!CDiskFile(folder.GetString(), name.GetString()).Exists())
            return name;
    }
}

TreeItem AddNewListNode(ITreePort& tree, TreeItem parent, const CUtf8String& templatePath,
                        const CUtf8String& listFolder)
{
    const CUtf8String name = MakeListFileName(listFolder);
    const CDiskFile target(listFolder.GetString(), name.GetString());
    // A failed copy returns before the tree is touched.
    if (!CDiskFile(templatePath.GetString()).CopyTo(target))
        return kNoTreeItem;
    const TreeItem list =
        tree.InsertItem(parent, kNoTreeItem, "New List", TreeImages::kList, TreeImages::kList,
                        std::make_unique<CTreeItemData>(name, TreeNodeList));
    // The placeholder child makes the new list expandable, and OpenList fills it when it is first
    // opened.
    if (list != kNoTreeItem)
        tree.InsertItem(list, kNoTreeItem, CUtf8String(), TreeImages::kList, TreeImages::kList, nullptr);
    return list;
}
