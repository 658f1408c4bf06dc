#include "ui/core/items/ShownCounts.h"

#include "feeds/CFeedStore.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/IFrameWindowPort.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/items/ItemListFrame.h"

namespace
{

constexpr const char* kProductName = "Quenlark";

void CollectWatches(const ITreePort& tree, TreeItem first, std::vector<TreeItem>& out)
{
    for (TreeItem item = first; item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        const CTreeItemData* data = tree.GetItemData(item);
        if (data != nullptr && data->GetKind() == TreeNodeWatch)
            out.push_back(item);
        // A list's children are its feeds, and the directory collection holds no watch.
        if (data == nullptr || (data->GetKind() != TreeNodeList && data->GetKind() != TreeNodeDirectoryRoot))
            CollectWatches(tree, tree.GetChildItem(item), out);
    }
}

// Every list node of that database (the same file may stand in the tree more than once).
void RelabelList(ITreePort& tree, TreeItem first, const CUtf8String& listFile, CFeedStore& store)
{
    for (TreeItem item = first; item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        const CTreeItemData* data = tree.GetItemData(item);
        if (data != nullptr && data->GetKind() == TreeNodeList)
        {
            if (GetListDatabaseName(*data).Equals(listFile))
                UpdateListLabels(tree, item, store);
            continue;
        }
        if (data == nullptr || data->GetKind() != TreeNodeDirectoryRoot)
            RelabelList(tree, tree.GetChildItem(item), listFile, store);
    }
}

} // namespace

CUtf8String GetNodeTitle(const ITreePort& tree, TreeItem node)
{
    const CTreeItemData* data = node != kNoTreeItem ? tree.GetItemData(node) : nullptr;
    if (data == nullptr)
        return CUtf8String();
    CUtf8String title(kProductName);
    const TreeItem parent = tree.GetParentItem(node);
    const bool underList = parent != kNoTreeItem && tree.GetItemData(parent) != nullptr &&
                           tree.GetItemData(parent)->GetKind() == TreeNodeList;
    if (data->GetKind() == TreeNodeFeed && underList && !data->GetText().IsEmpty())
        title << " - " << tree.GetItemText(node) << " - " << data->GetText();
    else if (data->GetKind() == TreeNodeWatch)
        title << " News Watch - " << tree.GetItemText(node);
    else if (!data->GetText().IsEmpty())
        title << " - " << tree.GetItemText(node);
    else
        return CUtf8String();
    return title;
}

void UpdateWindowTitle(CMainFrameCore& frame)
{
    IFrameWindowPort* window = frame.GetPanes().window;
    const ITreePort* tree = frame.GetPanes().tree;
    if (window == nullptr || tree == nullptr)
        return;
    if (frame.GetListMode() == kListModeSearch)
    {
        window->SetTitle(GetSearchResultsTitle(frame.GetItemQuery()));
        return;
    }
    const CUtf8String title = GetNodeTitle(*tree, tree->GetSelectedItem());
    if (!title.IsEmpty())
        window->SetTitle(title);
}

void UpdateWatchLabels(CMainFrameCore& frame)
{
    ITreePort* tree = frame.GetPanes().tree;
    if (tree == nullptr)
        return;
    std::vector<TreeItem> watches;
    CollectWatches(*tree, tree->GetRootItem(), watches);
    for (TreeItem watch : watches)
        UpdateWatchLabel(frame, watch);
}

void ShowListChanged(CMainFrameCore& frame, const CUtf8String& listFile)
{
    ITreePort* tree = frame.GetPanes().tree;
    if (tree == nullptr)
        return;
    CFeedStore store;
    RelabelList(*tree, tree->GetRootItem(), listFile, store);
    const bool showsList =
        frame.GetListMode() == kListModeChannel && frame.GetChannelKey().list.Equals(listFile);
    if (showsList || frame.GetListMode() == kListModeWatch)
        RefillItemList(frame);
    UpdateWatchLabels(frame);
    UpdateWindowTitle(frame);
}
