// The frame's handlers for the nodes of the subscription tree: new channels and folders, renaming,
// marking read, moving a channel between lists, and removing feeds and branches.

#include "ui/core/tree/FrameHandlersTree.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/frame/TreeLabels.h"
#include "ui/core/tree/CTreeViewCore.h"
#include "ui/core/tree/FrameTreeSupport.h"
#include "ui/core/tree/TreeDrop.h"
#include "ui/core/tree/TreeEditing.h"

#include "feeds/CFeedStore.h"
#include "foundation/messaging/FrameMessages.h"
#include "settings/StringTable.h"

namespace
{

void NewChannel(ITreePort& tree)
{
    const CUtf8String label = MakeUniqueLabel(tree, "New Channel", TreeNodeChannel);
    tree.InsertItem(kNoTreeItem, kNoTreeItem, label, TreeImages::kChannel, TreeImages::kChannel,
                    std::make_unique<CTreeItemData>(CUtf8String(), TreeNodeChannel));
}

void NewFolder(ITreePort& tree, TreeItem from)
{
    const TreeItem target = FindGroupUpward(tree, from);
    if (target == kNoTreeItem)
        return;
    const CUtf8String label = MakeUniqueLabel(tree, "New Folder", TreeNodeFolder);
    tree.InsertItem(target, kNoTreeItem, label, TreeImages::kFolder, TreeImages::kFolderSelected,
                    std::make_unique<CTreeItemData>(CUtf8String(), TreeNodeFolder));
    tree.Expand(target, TreeExpand::Expand);
}

void MarkAllRead(CMainFrameCore& frame, TreeItem item)
{
    ITreePort& tree = *frame.GetPanes().tree;
    const CTreeItemData* data = tree.GetItemData(item);
    if (data == nullptr)
        return;
    CFeedStore store;
    if (data->GetKind() == TreeNodeList)
    {
        store.SetDatabaseFile(GetListDatabaseName(*data));
        for (TreeItem feed = tree.GetChildItem(item); feed != kNoTreeItem;
             feed = tree.GetNextSiblingItem(feed))
        {
            if (GetItemKind(tree, feed) == TreeNodeFeed)
                store.MarkFeedRead(tree.GetItemData(feed)->GetText());
        }
        frame.GetRouter().Send(FrameMessages::WM_APP_FEED_REFRESHED, 0, 0, GetListDatabaseName(*data));
        return;
    }
    const CUtf8String list = GetFeedListName(tree, item);
    if (list.IsEmpty())
        return;
    store.SetDatabaseFile(list);
    store.MarkFeedRead(data->GetText());
    // Wherever the list's items show (its labels, the item list, the watches, the title).
    frame.GetRouter().Send(FrameMessages::WM_APP_FEED_REFRESHED, 0, 0, list);
}

void Renamed(CMainFrameCore& frame, TreeItem item)
{
    ITreePort& tree = *frame.GetPanes().tree;
    switch (GetItemKind(tree, item))
    {
    case TreeNodeFeed:
    {
        const CUtf8String list = GetFeedListName(tree, item);
        if (list.IsEmpty())
            return;
        const CUtf8String feed = tree.GetItemData(item)->GetText();
        CFeedStore store;
        store.SetDatabaseFile(list);
        store.UpdateChannel(feed, feed, BareFeedTitle(tree.GetItemText(item)),
                            store.HasChannelAttribute(feed, CFeedStore::kChannelArchivePages),
                            store.HasChannelAttribute(feed, CFeedStore::kChannelDownloadEnclosures));
        UpdateChannelLabel(tree, store, list, item);
        break;
    }
    case TreeNodeList:
        RefreshListSelector(frame);
        break;
    default:
        break;
    }
}

// Unsubscribe, and Delete on a feed: the channel's rows leave its list database with the node.
void Unsubscribe(CMainFrameCore& frame, TreeItem item)
{
    ITreePort& tree = *frame.GetPanes().tree;
    const CUtf8String list = GetFeedListName(tree, item);
    if (list.IsEmpty())
        return;
    if (GetMessageBoxPort().Show(
            FormatResourceString(kIdsConfirmUnsubscribe, BareFeedTitle(tree.GetItemText(item))).GetString(),
            "", kMessageBoxYesNo | kMessageBoxIconQuestion) != kMessageBoxResultYes)
        return;
    DeleteChannelRows(list, tree.GetItemData(item)->GetText());
    tree.DeleteItem(item);
    ForgetShownItemIfGone(frame);
}

// WM_APP_MOVE_CHANNEL: wParam the target list node, lParam the request.
std::intptr_t MoveChannel(CMainFrameCore& frame, const CFrameCall& call)
{
    if (frame.GetPanes().tree == nullptr)
        return 0;
    ITreePort& tree = *frame.GetPanes().tree;
    const TreeItem target = static_cast<TreeItem>(call.wParam);
    const auto* request = reinterpret_cast<const CMoveChannelRequest*>(call.lParam);
    const CTreeItemData* data = tree.GetItemData(target);
    if (request == nullptr || data == nullptr || data->GetKind() != TreeNodeList ||
        data->GetText().Equals(request->sourceList))
        return 0;
    // The channel keeps its two options in its new list.
    CFeedStore source;
    source.SetDatabaseFile(request->sourceList);
    const bool archivePages = source.HasChannelAttribute(request->feed, CFeedStore::kChannelArchivePages);
    const bool downloadEnclosures =
        source.HasChannelAttribute(request->feed, CFeedStore::kChannelDownloadEnclosures);
    source.Disconnect();
    // The source rows go only once the target holds the channel, and never for a copy.
    if (!StoreFeedInList(tree, target, request->feed, archivePages, downloadEnclosures, CUtf8String(),
                         /*downloads=*/nullptr, frame.GetPageFetches()))
        return 0;
    if (!request->copy)
    {
        DeleteChannelRows(request->sourceList, request->feed);
        const CChannelKey& shown = frame.GetChannelKey();
        if (shown.list.Equals(request->sourceList) && shown.feed.Equals(request->feed))
            ClearShownChannel(frame);
    }
    return 1;
}

} // namespace

void DeleteInTree(CMainFrameCore& frame)
{
    const CFramePanes& panes = frame.GetPanes();
    if (panes.tree == nullptr || panes.treeView == nullptr || !panes.treeView->IsActivePane())
        return;
    ITreePort& tree = *panes.tree;
    const TreeItem item = tree.GetSelectedItem();
    switch (GetItemKind(tree, item))
    {
    case TreeNodeFeed:
        Unsubscribe(frame, item);
        break;
    case TreeNodeList:
        RemoveListNode(frame, item, kIdsConfirmDeleteDatabase);
        break;
    case TreeNodeChannel:
    case TreeNodeFolder:
        if (ConfirmAndRemoveBranch(tree, item))
            ForgetShownItemIfGone(frame);
        break;
    default:
        break;
    }
}

void RegisterTreeHandlers(CMainFrameCore& frame)
{
    CFrameMessageRouter& router = frame.GetRouter();
    CFrameCommands& commands = frame.GetCommands();
    const auto onNode = [&frame](void (*act)(CMainFrameCore&, TreeItem)) {
        return OnTreeNode(frame, [&frame, act](ITreePort&, TreeItem item) { act(frame, item); });
    };

    router.Register(FrameMessages::WM_APP_NEW_CHANNEL,
                    OnTreeNode(frame, [](ITreePort& tree, TreeItem) { NewChannel(tree); }));
    commands.Register(FrameCommandIds::kNewChannel,
                      [&frame]() { frame.GetRouter().Send(FrameMessages::WM_APP_NEW_CHANNEL); });
    router.Register(FrameMessages::WM_APP_NEW_FOLDER, OnTreeNode(frame, NewFolder));
    commands.Register(FrameCommandIds::kNewFolder,
                      [&frame]() { frame.GetRouter().Send(FrameMessages::WM_APP_NEW_FOLDER); });
    router.Register(FrameMessages::WM_APP_MARK_ALL_READ, onNode(MarkAllRead));
    router.Register(FrameMessages::WM_APP_TREE_RENAMED, onNode(Renamed));
    router.Register(FrameMessages::WM_APP_UNSUBSCRIBE, onNode(Unsubscribe));
    router.Register(FrameMessages::WM_APP_MOVE_CHANNEL,
                    [&frame](const CFrameCall& call) { return MoveChannel(frame, call); });
}
