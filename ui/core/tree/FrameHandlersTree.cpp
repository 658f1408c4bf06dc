// The frame's handlers for the nodes of the subscription tree: new channels and folders, renaming,
// marking read, moving a channel between lists, and removing feeds and branches.

#include "ui/core/tree/FrameHandlersTree.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/IStatusBarPort.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/frame/TreeLabels.h"
#include "ui/core/tree/CTreeViewCore.h"
#include "ui/core/tree/FrameTreeSupport.h"
#include "ui/core/tree/TreeDrop.h"
#include "ui/core/tree/TreeEditing.h"

#include "feeds/CFeedStore.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/messaging/FrameMessages.h"
#include "settings/StringTable.h"

#include <atomic>
#include <memory>

namespace
{

void NewChannel(ITreePort& tree)
{
    const CUtf8String label = MakeUniqueLabel(tree, "New Channel", TreeNodeChannel);
    // A top-level node with empty item text; MakeUniqueLabel supplies a name that differs from
    // those of the existing channels.
    tree.InsertItem(kNoTreeItem, kNoTreeItem, label, TreeImages::kChannel, TreeImages::kChannel,
                    std::make_unique<CTreeItemData>(CUtf8String(), TreeNodeChannel));
}

void NewFolder(ITreePort& tree, TreeItem from)
{
    // Searches upward from the given node for a group to hold the folder; finding none adds
    // nothing.
    const TreeItem target = FindGroupUpward(tree, from);
    if (target == kNoTreeItem)
        return;
    const CUtf8String label = MakeUniqueLabel(tree, "New Folder", TreeNodeFolder);
    tree.InsertItem(target, kNoTreeItem, label, TreeImages::kFolder, TreeImages::kFolderSelected,
                    std::make_unique<CTreeItemData>(CUtf8String(), TreeNodeFolder));
    // The target is opened so the new folder can be seen at once.
    tree.Expand(target, TreeExpand::Expand);
}

void MarkAllRead(CMainFrameCore& frame, TreeItem item)
{
    ITreePort& tree = *frame.GetPanes().tree;
    const CTreeItemData* data = tree.GetItemData(item);
    if (data == nullptr)
        return;
    CFeedStore store;
    // A list marks each of its feed children read in the list's own database; other children such
    // as placeholders are skipped.
    if (data->GetKind() == TreeNodeList)
    {
        store.SetDatabaseFile(GetListDatabaseName(*data));
        for (TreeItem feed = tree.GetChildItem(item); feed != kNoTreeItem;
             feed = tree.GetNextSiblingItem(feed))
        {
            if (GetItemKind(tree, feed) == TreeNodeFeed)
                store.MarkFeedRead(tree.GetItemData(feed)->GetText());
        }
        // The list's database name goes out as the message text so every view of that list
        // refreshes.
        frame.GetRouter().Send(FrameMessages::WM_APP_FEED_REFRESHED, 0, 0, GetListDatabaseName(*data));
        return;
    }
    const CUtf8String list = GetFeedListName(tree, item);
    // An empty name means the feed sits under no list, so nothing is marked.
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
        // The feed is both old and new key, so only the title changes, taken from the label with
        // its decorations stripped; the two channel options are read back and kept.
        store.UpdateChannel(feed, feed, BareFeedTitle(tree.GetItemText(item)),
                            store.HasChannelAttribute(feed, CFeedStore::kChannelArchivePages),
                            store.HasChannelAttribute(feed, CFeedStore::kChannelDownloadEnclosures));
        // The label is rebuilt from the store, so the decorations come back after the rename.
        UpdateChannelLabel(tree, store, list, item);
        break;
    }
    case TreeNodeList:
        // A renamed list only changes the list selector, because its database name comes from the
        // item data.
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
    // A feed outside any list has no database to remove rows from, so nothing happens.
    if (list.IsEmpty())
        return;
    if (GetMessageBoxPort().Show(
            FormatResourceString(kIdsConfirmUnsubscribe, BareFeedTitle(tree.GetItemText(item))).GetString(),
            "", kMessageBoxYesNo | kMessageBoxIconQuestion) != kMessageBoxResultYes)
        return;
    // The rows are deleted while the node still exists, because its item data gives the feed;
    // after DeleteItem that data is gone.
    DeleteChannelRows(list, tree.GetItemData(item)->GetText());
    tree.DeleteItem(item);
    // Clears the item view if it was showing the removed feed.
    ForgetShownItemIfGone(frame);
}

// What the transfers lane did with a dropped channel.
struct CMovedChannel
{
    // True only when the target database holds a channel row for the feed afterwards.
    bool stored = false;
    CUtf8String error;
    CUtf8String title;
    CUtf8String iconFile;
};

// Off the UI thread: the feed fetched and stored in the target list with the two options it had, and
// on a move its rows out of the source list, only once the target holds it.
CMovedChannel StoreMovedChannel(const CMoveChannelRequest& request, const CUtf8String& target,
                                CPageFetchPool* pageFetches, const std::atomic<bool>* abort)
{
    CMovedChannel result;
    CFeedStore source;
    source.SetDatabaseFile(request.sourceList);
    // The two options are read from the source list before anything is fetched, so the copy keeps
    // them.
    const bool archivePages = source.HasChannelAttribute(request.feed, CFeedStore::kChannelArchivePages);
    const bool downloadEnclosures =
        source.HasChannelAttribute(request.feed, CFeedStore::kChannelDownloadEnclosures);
    // The source store is closed before the target store opens.
    source.Disconnect();
    CFeedStore store;
    store.SetDatabaseFile(target);
    store.SetPageFetchPool(pageFetches);
    store.SetAbortFlag(abort);
    // A failed fetch returns its error with stored false and the source untouched.
    if (!store.FetchAndParse(request.feed, /*timeoutSeconds=*/0, /*loginFlag=*/true, /*showErrors=*/false))
    {
        result.error = store.GetErrorText();
        return result;
    }
    // The channel is stored under the requested URL, so later lookups by that feed find it.
    store.GetChannel().link = request.feed;
    store.StoreChannel(target, /*showErrors=*/false, /*checkExisting=*/true, archivePages,
                       downloadEnclosures);
    store.UpdateChannel(request.feed, request.feed, CUtf8String(), archivePages, downloadEnclosures);
    // Storing is checked by looking for the row, since StoreChannel reports no result here.
    result.stored = store.RowExists("channel", "feed", request.feed) > 0;
    if (!result.stored)
    {
        result.error = store.GetErrorText();
        return result;
    }
    result.title = store.GetChannel().title;
    result.iconFile = store.GetChannel().iconFile;
    // Only a move deletes the source rows, and only after the target holds the channel, so a
    // failed move never loses the feed.
    if (!request.copy)
        DeleteChannelRows(request.sourceList, request.feed);
    return result;
}

void ShowMoveStatus(CMainFrameCore& frame, const CUtf8String& text)
{
    // The status bar pane may be absent, in which case nothing is shown.
    if (frame.GetPanes().status != nullptr)
        frame.GetPanes().status->SetPaneText(IStatusBarPort::kMessagePane, text);
}

// Back on the UI thread: the channel's node in the target list (selected when the dragged one was),
// and on a move the source node gone. A fetch that failed is named; one the user cancelled is not.
void OnChannelMoved(CMainFrameCore& frame, const CMoveChannelRequest& request, const CUtf8String& targetList,
                    const CUserFetches::Flag& abort, const CMovedChannel& moved)
{
    // Ends the user fetch on every path, including the cancelled one, releasing the abort flag
    // registered by MoveChannel.
    frame.GetUserFetches().End(abort);
    if (!moved.stored)
    {
        // A set abort flag means the user cancelled, so only the status line reports it and no
        // error box appears.
        if (abort->load())
        {
            ShowMoveStatus(frame, FormatResourceString(kIdsSubscriptionCancelled, request.feed));
            return;
        }
        ShowMoveStatus(frame, LoadResourceString(kIdsIdleMessage));
        if (!moved.error.IsEmpty())
            GetMessageBoxPort().Show(moved.error.GetString(), "", kMessageBoxOk | kMessageBoxIconError);
        return;
    }
    ShowMoveStatus(frame, LoadResourceString(kIdsIdleMessage));
    ITreePort* tree = frame.GetPanes().tree;
    if (tree == nullptr)
        return;
    // The source node is found again by list name and feed instead of a handle kept from the drop,
    // so a node removed while the work ran is just not found.
    const TreeItem sourceList =
        FindTreeItem(*tree, request.sourceList, kNoTreeItem, TreeMatch::Text, TreeNodeList);
    const TreeItem source =
        sourceList != kNoTreeItem ? FindFeedNode(*tree, sourceList, request.feed) : kNoTreeItem;
    // Noted before the source node is deleted, since deleting it changes the selection.
    const bool wasSelected = source != kNoTreeItem && tree->GetSelectedItem() == source;
    if (!request.copy)
    {
        if (source != kNoTreeItem)
            tree->DeleteItem(source);
        const CChannelKey& shown = frame.GetChannelKey();
        // The item view drops the channel if it was showing the moved one.
        if (shown.list.Equals(request.sourceList) && shown.feed.Equals(request.feed))
            ClearShownChannel(frame);
    }
    const TreeItem list = FindTreeItem(*tree, targetList, kNoTreeItem, TreeMatch::Text, TreeNodeList);
    // If the target list node is gone, a move still removes the source node but adds nothing.
    if (list == kNoTreeItem)
        return;
    const TreeItem node = ShowStoredFeed(*tree, list, request.feed,
                                         moved.title.IsEmpty() ? request.feed : moved.title, moved.iconFile);
    // The moved channel takes the selection along.
    if (wasSelected && !request.copy && node != kNoTreeItem)
        tree->SelectItem(node);
}

// WM_APP_MOVE_CHANNEL: wParam the target list node, lParam the request. The feed is fetched on the
// transfers lane while the status bar says so; the nodes follow once the target list holds it.
std::intptr_t MoveChannel(CMainFrameCore& frame, const CFrameCall& call)
{
    if (frame.GetPanes().tree == nullptr)
        return 0;
    ITreePort& tree = *frame.GetPanes().tree;
    const TreeItem target = static_cast<TreeItem>(call.wParam);
    const auto* request = reinterpret_cast<const CMoveChannelRequest*>(call.lParam);
    const CTreeItemData* data = tree.GetItemData(target);
    // A null request, a target that is not a list, or a target that is the source list returns 0,
    // which OnDrop's callback reads as a refused move.
    if (request == nullptr || data == nullptr || data->GetKind() != TreeNodeList ||
        data->GetText().Equals(request->sourceList))
        return 0;
    const CUtf8String targetList = data->GetText();
    const CUtf8String database = GetListDatabaseName(*data);
    // Copied because the request lives only as long as the drop's Send; the posted work keeps its
    // own copy.
    const CMoveChannelRequest move = *request;
    CPageFetchPool* pageFetches = frame.GetPageFetches();
    // One abort flag is shared: the worker reads it through get(), and the follow-up ends it.
    const CUserFetches::Flag abort = frame.GetUserFetches().Start();
    ShowMoveStatus(frame, FormatResourceString(kIdsSubscribing, move.feed));
    const bool posted = frame.GetItemWork().Transfers().Post(
        [&frame, move, targetList, database, pageFetches, abort]() -> CFrameWorkQueue::FollowUp {
            auto moved =
                std::make_shared<CMovedChannel>(StoreMovedChannel(move, database, pageFetches, abort.get()));
            return [&frame, move, targetList, abort, moved]() {
                OnChannelMoved(frame, move, targetList, abort, *moved);
            };
        });
    // If the work cannot be posted, the fetch is ended and the status reset at once, and 0 tells
    // the drop that nothing moved.
    if (!posted)
    {
        frame.GetUserFetches().End(abort);
        ShowMoveStatus(frame, LoadResourceString(kIdsIdleMessage));
        return 0;
    }
    return 1;
}

} // namespace

void DeleteInTree(CMainFrameCore& frame)
{
    const CFramePanes& panes = frame.GetPanes();
    // Does nothing unless both tree panes exist and the tree has the focus.
    if (panes.tree == nullptr || panes.treeView == nullptr || !panes.treeView->IsActivePane())
        return;
    ITreePort& tree = *panes.tree;
    // Acts on the selection, not on CTreeViewCore's context item.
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
        // Clears the shown item only when the branch was really removed.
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
    // Adapts a handler that takes the frame into OnTreeNode's tree-and-item form, ignoring the
    // tree argument.
    const auto onNode = [&frame](void (*act)(CMainFrameCore&, TreeItem)) {
        return OnTreeNode(frame, [&frame, act](ITreePort&, TreeItem item) { act(frame, item); });
    };

    router.Register(FrameMessages::WM_APP_NEW_CHANNEL,
                    OnTreeNode(frame, [](ITreePort& tree, TreeItem) { NewChannel(tree); }));
    // The menu command goes through the same message as the tree's own command, so both share one
    // handler.
    commands.Register(FrameCommandIds::kNewChannel,
                      [&frame]() { frame.GetRouter().Send(FrameMessages::WM_APP_NEW_CHANNEL); });
    router.Register(FrameMessages::WM_APP_NEW_FOLDER, OnTreeNode(frame, NewFolder));
    commands.Register(FrameCommandIds::kNewFolder,
                      [&frame]() { frame.GetRouter().Send(FrameMessages::WM_APP_NEW_FOLDER); });
    router.Register(FrameMessages::WM_APP_MARK_ALL_READ, onNode(MarkAllRead));
    router.Register(FrameMessages::WM_APP_TREE_RENAMED, onNode(Renamed));
    router.Register(FrameMessages::WM_APP_UNSUBSCRIBE, onNode(Unsubscribe));
    // Registered without OnTreeNode because it needs the raw call's wParam and lParam.
    router.Register(FrameMessages::WM_APP_MOVE_CHANNEL,
                    [&frame](const CFrameCall& call) { return MoveChannel(frame, call); });
}
