/*
 * Provides helpers that the frame's tree handlers share. OnTreeNode turns a node action into a
 * frame message handler that resolves its node from the message. RemoveListNode,
 * ForgetShownItemIfGone and RefreshListSelector keep the frame's shown item, refresh list and list
 * selector in step with the tree. On the feed store side, StoreFeedInList fetches a feed, stores
 * it as a channel of a list's database and then hands over to ShowStoredFeed. ShowStoredFeed
 * either fills a list that still holds its placeholder or adds a feed node to an open one, and
 * then relabels that node.
 */
#include "ui/core/tree/FrameTreeSupport.h"

#include "feeds/CFeedStore.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "settings/StringTable.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/IFrameWindowPort.h"
#include "ui/core/frame/IItemListPort.h"
#include "ui/core/frame/SubscriptionTree.h"

TreeItem GetMessageItem(const CMainFrameCore& frame, const CFrameCall& call)
{
    const ITreePort* tree = frame.GetPanes().tree;
    if (tree == nullptr)
        return kNoTreeItem;
    // An lParam of 0 means the message carries no node; any other value is taken as the node
    // handle itself.
    return call.lParam != 0 ? static_cast<TreeItem>(call.lParam) : tree->GetSelectedItem();
}

FrameMessageHandler OnTreeNode(CMainFrameCore& frame, std::function<void(ITreePort& tree, TreeItem item)> act)
{
    // The frame is captured by reference, so it must outlive the router that keeps this handler.
    // The tree is looked up on each call, so a handler registered before the tree exists still
    // works once it does. The answer is 0 whether or not the action ran.
    return [&frame, act = std::move(act)](const CFrameCall& call) -> std::intptr_t {
        if (frame.GetPanes().tree != nullptr)
            act(*frame.GetPanes().tree, GetMessageItem(frame, call));
        return 0;
    };
}

TreeItem FindGroupUpward(const ITreePort& tree, TreeItem item)
{
    // The item itself is tested first, then each parent up to the top. For example, a feed under a
    // list under a folder gives the folder.
    for (; item != kNoTreeItem; item = tree.GetParentItem(item))
    {
        const int kind = GetItemKind(tree, item);
        if (kind == TreeNodeChannel || kind == TreeNodeFolder)
            return item;
    }
    return kNoTreeItem;
}

CUtf8String GetFeedListName(const ITreePort& tree, TreeItem feed)
{
    const TreeItem list = tree.GetParentItem(feed);
    const CTreeItemData* data = tree.GetItemData(list);
    // A feed at the top level, or one whose parent is not a list, gives an empty name.
    if (GetItemKind(tree, feed) != TreeNodeFeed || data == nullptr || data->GetKind() != TreeNodeList)
        return CUtf8String();
    return data->GetText();
}

void ClearShownChannel(CMainFrameCore& frame)
{
    if (frame.GetPanes().items != nullptr)
        frame.GetPanes().items->ClearRows();
    frame.SetShownItem(kNoTreeItem);
    // The key is reset to a default-constructed one so that no channel stays selected in the
    // frame.
    frame.GetChannelKey() = CChannelKey();
}

void ForgetShownItemIfGone(CMainFrameCore& frame)
{
    const ITreePort* tree = frame.GetPanes().tree;
    const TreeItem shown = frame.GetShownItem();
    // A deleted node has no record any more; the shown node is a feed, which always has one.
    if (tree != nullptr && shown != kNoTreeItem && tree->GetItemData(shown) == nullptr)
        ClearShownChannel(frame);
}

void RefreshListSelector(CMainFrameCore& frame)
{
    std::vector<CUtf8String> labels;
    // The labels come from the frame's refresh list. The selector is refilled only when the frame
    // has a window.
    frame.CollectRefreshList(kNoTreeItem, labels, 1);
    if (frame.GetPanes().window != nullptr)
        frame.GetPanes().window->FillListSelector(labels);
}

// Works in a fixed order: the question first, then the file, then the refresh list and the node. A
// file that exists but cannot be deleted ends the removal before the tree changes. A list whose
// file is already gone is still removed.
bool RemoveListNode(CMainFrameCore& frame, TreeItem list, unsigned confirmText)
{
    ITreePort& tree = *frame.GetPanes().tree;
    const CTreeItemData* data = tree.GetItemData(list);
    CConfig* config = GetConfig();
    if (data == nullptr || data->GetKind() != TreeNodeList || config == nullptr)
        return false;
    if (GetMessageBoxPort().Show(FormatResourceString(confirmText, tree.GetItemText(list)).GetString(), "",
                                 kMessageBoxYesNo | kMessageBoxIconQuestion) != kMessageBoxResultYes)
        return false;
    // The name is copied out because the record is destroyed with the node when DeleteItem runs.
    const CUtf8String name = data->GetText();
    if (!name.IsEmpty())
    {
        CDiskFile file(config->GetSubscriptionFolder().GetPath().GetString(), name.GetString());
        if (file.Exists() && !file.Delete())
            return false;
    }
    // A running refresh pass works on a copy of the list: only the frame's own list changes here.
    std::vector<CUtf8String>& refreshList = frame.GetRefreshList();
    // Every entry equal to the name is dropped, duplicates included.
    std::erase_if(refreshList, [&name](const CUtf8String& entry) { return entry.Equals(name); });
    tree.DeleteItem(list);
    ForgetShownItemIfGone(frame);
    RefreshListSelector(frame);
    return true;
}

// Dependent rows are deleted before the channel row. Each call sits before the && so it runs even
// after an earlier one failed. The result is true only when all five deletions succeeded.
bool DeleteChannelRows(const CUtf8String& list, const CUtf8String& feed)
{
    CFeedStore store;
    store.SetDatabaseFile(list);
    bool ok = store.DeleteChannelEnclosures(feed);
    ok = store.DeleteChannelItems(feed) && ok;
    ok = store.DeleteChannelImages(feed) && ok;
    ok = store.DeleteChannelIcons(feed) && ok;
    return store.DeleteChannel(feed) && ok;
}

TreeItem StoreFeedInList(ITreePort& tree, TreeItem list, const CUtf8String& feed, bool archivePages,
                         bool downloadEnclosures, const CUtf8String& title, CDownloadManager* downloads,
                         CPageFetchPool* pageFetches)
{
    const CTreeItemData* data = tree.GetItemData(list);
    if (data == nullptr || data->GetKind() != TreeNodeList || feed.IsEmpty())
        return kNoTreeItem;
    const CUtf8String database = GetListDatabaseName(*data);
    CFeedStore store;
    store.SetDatabaseFile(database);
    store.SetDownloadManager(downloads);
    store.SetPageFetchPool(pageFetches);
    // The store shows what went wrong itself.
    if (!store.FetchAndParse(feed, /*timeoutSeconds=*/0, /*loginFlag=*/true, /*showErrors=*/true))
        return kNoTreeItem;
    // The channel's link is set to the address that was subscribed before the channel is stored
    // and updated.
    store.GetChannel().link = feed;
    store.StoreChannel(database, /*showErrors=*/true, /*checkExisting=*/true, archivePages,
                       downloadEnclosures);
    store.UpdateChannel(feed, feed, title, archivePages, downloadEnclosures);
    // The store's own results are not checked here; only the channel row being found decides. Zero
    // or a negative answer gives kNoTreeItem.
    if (store.RowExists("channel", "feed", feed) <= 0)
        return kNoTreeItem;
    // An empty title falls back to the title parsed from the feed.
    return ShowStoredFeed(tree, list, feed, title.IsEmpty() ? store.GetChannel().title : title,
                          store.GetChannel().iconFile);
}

TreeItem ShowStoredFeed(ITreePort& tree, TreeItem list, const CUtf8String& feed, const CUtf8String& label,
                        const CUtf8String& iconFile)
{
    const CTreeItemData* data = tree.GetItemData(list);
    if (data == nullptr || data->GetKind() != TreeNodeList)
        return kNoTreeItem;
    const CUtf8String database = GetListDatabaseName(*data);
    // A list not opened yet shows the channel with the others when it is filled; an open one gets a
    // node for it unless it has one (a feed subscribed again keeps its one node).
    const TreeItem first = tree.GetChildItem(list);
    TreeItem node = kNoTreeItem;
    // A first child without a record is the placeholder. Filling reads every channel of the
    // database, and the new one is then looked up among them. If the database lacks it, the node
    // stays kNoTreeItem.
    if (first != kNoTreeItem && tree.GetItemData(first) == nullptr)
    {
        FillListNode(tree, list);
        node = FindFeedNode(tree, list, feed);
    }
    else
    {
        node = FindFeedNode(tree, list, feed);
        if (node == kNoTreeItem)
        {
            // A negative image index means the icon file gave no image, so the folder images are
            // used instead.
            const int icon = GetChannelIconImage(tree, iconFile);
            node = tree.InsertItem(list, kNoTreeItem, label, icon >= 0 ? icon : TreeImages::kFolder,
                                   icon >= 0 ? icon : TreeImages::kFolderSelected,
                                   std::make_unique<CTreeItemData>(feed, TreeNodeFeed));
        }
    }
    if (node != kNoTreeItem)
    {
        CFeedStore store;
        // The label is refreshed from a fresh store that is opened on the list's database.
        UpdateChannelLabel(tree, store, database, node);
    }
    // The list is expanded even when no node was found.
    tree.Expand(list, TreeExpand::Expand);
    return node;
}
