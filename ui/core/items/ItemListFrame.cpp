/*
 * Turns a tree selection, a refresh, a filter change or a search into the item list's rows. Every
 * fill goes through FillFromItems, which sorts and filters by the window settings. The frame keeps
 * what was last shown: the list mode, the channel key, the item query and the shown node.
 * SetViewFilter and RefillItemList read these back to redo that fill. A feed refresh fetches
 * inside a queued task and hands back a follow-up that finds the feed's node again by list
 * database and URL before it touches the tree or panes.
 */
#include "ui/core/items/ItemListFrame.h"

#include "feeds/CFeedStore.h"
#include "feeds/CItemQuery.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "settings/CConfig.h"
#include "settings/StringTable.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/IBrowserPanePort.h"
#include "ui/core/frame/IFrameWindowPort.h"
#include "ui/core/frame/IItemListPort.h"
#include "ui/core/frame/IStatusBarPort.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/frame/TreeLabels.h"
#include "ui/core/items/ItemPage.h"
#include "ui/core/items/ItemRows.h"
#include "ui/core/items/ShownCounts.h"
#include "ui/core/tree/FrameTreeSupport.h"

#include <memory>

namespace
{

// A feed the user asked for is given the preferences' time-out, as the refresh pass gives its feeds.
constexpr int kFetchTimeoutSeconds = 0;

// A row's item, to find it again among new rows.
struct CRowKey
{
    // Copied as strings, so the key still holds after SetRows has replaced the rows it was read
    // from; a row without a list file is compared as an empty string.
    std::string link;
    std::string listFile;

    explicit CRowKey(const CItemRow* row)
    {
        // A null row leaves the link empty, so FindIn gives -1 without scanning; this is how no
        // selection, or keepPlace off, makes no change.
        if (row == nullptr)
            return;
        link = row->link;
        listFile = row->listFile ? *row->listFile : std::string();
    }
    int FindIn(const IItemListPort& list) const
    {
        // An item without a link cannot be told from another one, so it is never found again.
        if (link.empty())
            return -1;
        // A linear scan where the first match wins; each key costs one pass over the rows.
        for (int index = 0; index < list.GetRowCount(); ++index)
        {
            const CItemRow* row = list.GetRow(index);
            // Both parts must match: watch results span every database, and the same link in two
            // lists gives two different rows.
            if (row->link == link && (row->listFile ? *row->listFile : std::string()) == listFile)
                return index;
        }
        return -1;
    }
};

// Replaces the rows. With `keepPlace` the row the user selected stays selected and the first row
// shown stays first, as far as the new rows still hold them.
void FillFromItems(CMainFrameCore& frame, std::vector<CFeedItem>&& items, const CUtf8String& listFile,
                   bool keepPlace = false)
{
    IItemListPort* list = frame.GetPanes().items;
    if (list == nullptr)
        return;
    // Both keys are taken before SetRows, because the rows they read are about to be replaced.
    const CRowKey selected(keepPlace ? list->GetRow(list->GetSelectedRow()) : nullptr);
    const CRowKey top(keepPlace ? list->GetRow(list->GetTopRow()) : nullptr);
    const CConfig* config = GetConfig();
    // Without a configuration, a default CWindowSettings supplies the sort column, sort order and
    // filter.
    const CWindowSettings view = config != nullptr ? config->GetWindowSettings() : CWindowSettings();
    list->SetRows(BuildItemRows(std::move(items), listFile, view.nSortColumn, view.nSortOrder,
                                view.nFilterList, GetTorrentEngine(frame)));
    // Each key is looked up on its own. A row the filter or the new items no longer hold leaves
    // that part as SetRows left it.
    const int topIndex = top.FindIn(*list);
    if (topIndex >= 0)
        list->ScrollToTopRow(topIndex);
    const int selectedIndex = selected.FindIn(*list);
    if (selectedIndex >= 0)
        list->SelectRow(selectedIndex);
}

void ShowStatusText(CMainFrameCore& frame, const CUtf8String& text)
{
    // Without a status bar the text is dropped.
    if (frame.GetPanes().status != nullptr)
        frame.GetPanes().status->SetPaneText(IStatusBarPort::kMessagePane, text);
}

void ShowChannelImage(CMainFrameCore& frame, const CFeedChannel& channel)
{
    IBrowserPanePort* browser = frame.GetPanes().browser;
    // The page is empty when the channel lacks an image URL or an image link; the browser then
    // keeps what it showed.
    const CUtf8String page = MakeChannelImagePage(channel);
    if (browser == nullptr || page.IsEmpty())
        return;
    browser->WriteHtml(page);
    browser->SetAddressText(channel.link);
}

// A feed's stored channel in the list: rows, list mode, the channel key and the shown node, the
// channel's image, its list's labels.
void ShowLoadedChannel(CMainFrameCore& frame, TreeItem feedNode, const CUtf8String& listFile,
                       CFeedStore& store)
{
    // FillItemList moves only the items out of the store; its channel stays, so the lines below
    // can still read it.
    FillItemList(frame, store);
    frame.SetListMode(kListModeChannel);
    // The key lets SetViewFilter and RefillItemList load this channel again later.
    frame.GetChannelKey() = CChannelKey{listFile, store.GetChannel().link};
    frame.SetShownItem(feedNode);
    ShowChannelImage(frame, store.GetChannel());
    // The store is connected to the list's database already.
    if (ITreePort* tree = frame.GetPanes().tree)
        UpdateListLabels(*tree, GetFeedList(*tree, feedNode), store);
}

CItemQuery WatchQuery(const CUtf8String& listFile, const CUtf8String& keywords)
{
    // Only the list and keywords are set. ShowWatch passes an empty list, because a watch spans
    // every database.
    CItemQuery query;
    query.list = listFile;
    query.keywords = keywords;
    return query;
}

// The watch's matches in every list database, in the lists' order.
std::vector<CFeedItem> CollectWatchItems(CMainFrameCore& frame, const CUtf8String& keywords)
{
    std::vector<CFeedItem> found;
    std::vector<CUtf8String> lists;
    // Each database is searched in its own store. One whose search fails is skipped, and the
    // others still count.
    frame.CollectRefreshList(kNoTreeItem, lists, 0);
    for (const CUtf8String& listFile : lists)
    {
        CFeedStore store;
        store.SetDatabaseFile(listFile);
        if (!store.SearchIntoList(WatchQuery(listFile, keywords), /*clearFirst=*/true))
            continue;
        for (CFeedItem& item : store.GetItems())
            found.push_back(std::move(item));
    }
    return found;
}

const CTreeItemData* WatchData(const ITreePort& tree, TreeItem watch)
{
    const CTreeItemData* data = tree.GetItemData(watch);
    // Null for a node that is not a watch and for a watch without keywords, so callers then do
    // nothing.
    return data != nullptr && data->GetKind() == TreeNodeWatch && !data->GetText().IsEmpty() ? data : nullptr;
}

void SetWatchLabel(ITreePort& tree, TreeItem watch, const std::vector<CFeedItem>& matches)
{
    int unread = 0;
    for (const CFeedItem& item : matches)
        unread += item.read ? 0 : 1;
    // BareFeedTitle drops the old count before FeedLabel adds the new one. For example, 3 matches
    // of which 2 are read give unread = 1.
    tree.SetItemText(watch, FeedLabel(BareFeedTitle(tree.GetItemText(watch)), unread));
}

// A list node that is not filled yet is filled from its database; a missing or empty database is
// reported and marked.
void FillListFromDatabase(ITreePort& tree, TreeItem list, const CTreeItemData& data)
{
    const CConfig* config = GetConfig();
    if (config == nullptr)
        return;
    // The database file is the node's text, taken inside the subscription folder.
    const CDiskFile file(config->GetSubscriptionFolder().GetPath().GetString(), data.GetText().GetString());
    // A missing file or a zero-byte file is reported and marked, and the node is not filled.
    if (!file.IsFile() || file.GetSize() == 0)
    {
        GetMessageBoxPort().Show(LoadResourceString(kIdsDatabaseMissing).GetString(), "", kMessageBoxOk);
        tree.SetItemImage(list, TreeImages::kListMissing, TreeImages::kListMissing);
        return;
    }
    // The node expands only when FillListNode reports that it filled it.
    if (FillListNode(tree, list))
        tree.Expand(list, TreeExpand::Expand);
}

TreeItem FindFeedBelow(const ITreePort& tree, TreeItem first, const CUtf8String& listFile,
                       const CUtf8String& feedUrl)
{
    // Depth-first over siblings. Nodes that are not lists (or have no data) are searched through
    // their children. For a list node, only its direct feed children are checked. If a list with
    // the right database lacks the feed, the search goes on to later siblings.
    for (TreeItem item = first; item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        const CTreeItemData* data = tree.GetItemData(item);
        if (data == nullptr || data->GetKind() != TreeNodeList)
        {
            const TreeItem below = FindFeedBelow(tree, tree.GetChildItem(item), listFile, feedUrl);
            if (below != kNoTreeItem)
                return below;
            continue;
        }
        // Lists are matched by database name, not by label.
        if (!GetListDatabaseName(*data).Equals(listFile))
            continue;
        for (TreeItem feed = tree.GetChildItem(item); feed != kNoTreeItem;
             feed = tree.GetNextSiblingItem(feed))
        {
            const CTreeItemData* feedData = tree.GetItemData(feed);
            if (feedData != nullptr && feedData->GetKind() == TreeNodeFeed &&
                feedData->GetText().Equals(feedUrl))
                return feed;
        }
    }
    return kNoTreeItem;
}

} // namespace

void ClearItemList(CMainFrameCore& frame)
{
    // The shown node is reset even when there is no item list pane.
    if (frame.GetPanes().items != nullptr)
        frame.GetPanes().items->ClearRows();
    frame.SetShownItem(kNoTreeItem);
}

void FillItemList(CMainFrameCore& frame, CFeedStore& store)
{
    // The store's vector is cleared after the move, so the store is left with no items rather than
    // a moved-from vector in an unspecified state.
    FillFromItems(frame, std::move(store.GetItems()), store.GetDatabaseFile());
    store.GetItems().clear();
}

ITorrentEngine* GetTorrentEngine(const CMainFrameCore& frame)
{
    const CDownloadManager* manager = frame.GetDownloadManager();
    return manager != nullptr ? manager->GetEngine() : nullptr;
}

TreeItem GetSelectedNode(const CMainFrameCore& frame, const CTreeItemData*& data)
{
    const ITreePort* tree = frame.GetPanes().tree;
    const TreeItem node = tree != nullptr ? tree->GetSelectedItem() : kNoTreeItem;
    // With no tree the node is kNoTreeItem, so the tree is never dereferenced here.
    data = node != kNoTreeItem ? tree->GetItemData(node) : nullptr;
    return node;
}

TreeItem GetFeedList(const ITreePort& tree, TreeItem feed)
{
    const TreeItem parent = tree.GetParentItem(feed);
    // Only a direct parent of list kind counts.
    return parent != kNoTreeItem && GetItemKind(tree, parent) == TreeNodeList ? parent : kNoTreeItem;
}

TreeItem FindFeedNode(const ITreePort& tree, const CUtf8String& listFile, const CUtf8String& feedUrl)
{
    return FindFeedBelow(tree, tree.GetRootItem(), listFile, feedUrl);
}

void ShowTreeSelection(CMainFrameCore& frame)
{
    const CTreeItemData* data = nullptr;
    const TreeItem node = GetSelectedNode(frame, data);
    // With nothing selected, or a node without data, nothing changes, and search mode stays as it
    // was.
    if (data == nullptr)
        return;
    // Data was found, so the tree exists.
    ITreePort& tree = *frame.GetPanes().tree;
    const TreeItem list = GetFeedList(tree, node);
    // Search results were shown: selecting a node ends saying so.
    if (frame.GetListMode() == kListModeSearch)
    {
        ShowStatusText(frame, LoadResourceString(kIdsIdleMessage));
        if (frame.GetPanes().window != nullptr)
            frame.GetPanes().window->SetTitle("Quenlark");
        frame.SetListMode(kListModeChannel);
    }
    if (data->GetKind() == TreeNodeFeed && list != kNoTreeItem && !data->GetText().IsEmpty())
    {
        const CUtf8String feed = data->GetText();
        const CUtf8String listFile = GetListDatabaseName(*tree.GetItemData(list));
        CFeedStore store;
        // This reads only the stored channel; nothing is fetched here.
        store.LoadChannel(feed, listFile);
        ShowLoadedChannel(frame, node, listFile, store);
    }
    else if (data->GetKind() == TreeNodeWatch)
    {
        ShowWatch(frame, node);
    }
    // The window's title names the node once it shows it (a feed's label has its count then).
    UpdateWindowTitle(frame);
}

void RefreshSelectedNode(CMainFrameCore& frame)
{
    const CTreeItemData* data = nullptr;
    const TreeItem node = GetSelectedNode(frame, data);
    if (data == nullptr)
        return;
    ITreePort* tree = frame.GetPanes().tree;
    if (data->GetKind() == TreeNodeList)
    {
        // A list node counts as filled once it has any child, so it is read from its database only
        // once.
        if (!data->GetText().IsEmpty() && tree->GetChildItem(node) == kNoTreeItem)
            FillListFromDatabase(*tree, node, *data);
        return;
    }
    if (data->GetKind() != TreeNodeFeed || data->GetText().IsEmpty())
        return;

    const TreeItem list = GetFeedList(*tree, node);
    // A feed that is not under a list node uses "default.mdb".
    const CUtf8String listFile =
        list != kNoTreeItem ? GetListDatabaseName(*tree->GetItemData(list)) : "default.mdb";
    const CUtf8String feed = data->GetText();
    CDownloadManager* manager = frame.GetDownloadManager();
    // Strings and pointers are captured by value, but the frame is captured by reference, so the
    // frame must outlive both the task and its follow-up.
    CPageFetchPool* pageFetches = frame.GetPageFetches();
    // Fetching and storing take as long as the server and the list's other writers let them: away
    // from the UI thread, and without prompts there.
    frame.GetItemWork().Transfers().Post(
        [&frame, listFile, feed, manager, pageFetches]() -> CFrameWorkQueue::FollowUp {
            // Shared, because the follow-up also keeps the store to read its error text.
            auto store = std::make_shared<CFeedStore>();
            store->SetDatabaseFile(listFile);
            store->SetDownloadManager(manager);
            store->SetPageFetchPool(pageFetches);
            const bool fetched =
                store->FetchAndParse(feed, kFetchTimeoutSeconds, /*loginFlag=*/true, /*showErrors=*/false);
            if (fetched)
            {
                // The stored channel's link becomes the URL the tree node holds, not whatever link
                // the feed declares.
                store->GetChannel().link = feed;
                store->StoreChannel(listFile, false, false, false, false);
            }
            return [&frame, listFile, feed, fetched, store]() {
                // The node is looked up again because the tree may have changed during the fetch.
                // If it has gone, the follow-up ends without any message, even after a failure.
                ITreePort* tree = frame.GetPanes().tree;
                const TreeItem node = tree != nullptr ? FindFeedNode(*tree, listFile, feed) : kNoTreeItem;
                if (node == kNoTreeItem)
                    return;
                if (!fetched)
                {
                    // A feed that could not be fetched says so; its list is there all the same.
                    GetMessageBoxPort().Show(store->GetErrorText().GetString(), "",
                                             kMessageBoxOk | kMessageBoxIconInformation);
                    return;
                }
                // A node that is no longer selected gets only its list's labels, updated from an
                // empty store; the rows are left alone.
                if (tree->GetSelectedItem() != node)
                {
                    CFeedStore labels;
                    UpdateListLabels(*tree, GetFeedList(*tree, node), labels);
                    return;
                }
                // The channel is read back from the database the task wrote to, in a fresh store.
                CFeedStore loaded;
                loaded.LoadChannel(feed, listFile);
                ShowLoadedChannel(frame, node, listFile, loaded);
            };
        });
}

bool ShowChannel(CMainFrameCore& frame, TreeItem list, const CUtf8String& feedUrl, const CUtf8String& title,
                 bool autoArchive, bool autoDownload)
{
    ITreePort* tree = frame.GetPanes().tree;
    if (tree == nullptr)
        return false;
    // StoreFeedInList fetches the feed and makes the node; kNoTreeItem means it failed.
    const TreeItem node = StoreFeedInList(*tree, list, feedUrl, autoArchive, autoDownload, title,
                                          frame.GetDownloadManager(), frame.GetPageFetches());
    if (node == kNoTreeItem)
        return false;
    // The new node is the selected one: the tree's highlight and the title move to it, and the
    // selection change shows it.
    tree->SelectItem(node);
    // The selection change may already have shown the node in channel mode. If not, it is filled
    // here directly.
    if (frame.GetShownItem() == node && frame.GetListMode() == kListModeChannel)
        return true;
    const CUtf8String listFile = GetListDatabaseName(*tree->GetItemData(list));
    CFeedStore store;
    store.LoadChannel(feedUrl, listFile);
    FillItemList(frame, store);
    frame.SetListMode(kListModeChannel);
    frame.GetChannelKey() = CChannelKey{listFile, feedUrl};
    frame.SetShownItem(node);
    UpdateWindowTitle(frame);
    return true;
}

void SetViewFilter(CMainFrameCore& frame)
{
    // Each mode reloads from its own source. The new filter takes effect in BuildItemRows, which
    // reads nFilterList.
    switch (frame.GetListMode())
    {
    case kListModeChannel:
    {
        const CChannelKey key = frame.GetChannelKey();
        // With no channel key, nothing is reloaded.
        if (key.feed.IsEmpty())
            return;
        CFeedStore store;
        store.LoadChannel(key.feed, key.list);
        FillItemList(frame, store);
        return;
    }
    case kListModeSearch:
    {
        CFeedStore store;
        store.SetDatabaseFile(frame.GetItemQuery().list);
        // A failed search keeps the old rows.
        if (store.SearchIntoList(frame.GetItemQuery(), /*clearFirst=*/true))
            FillItemList(frame, store);
        return;
    }
    case kListModeWatch:
    {
        std::vector<CFeedItem> matches = CollectWatchItems(frame, frame.GetItemQuery().keywords);
        // With no matches the old rows stay.
        if (!matches.empty())
            FillFromItems(frame, std::move(matches), CUtf8String());
        return;
    }
    default:
        return;
    }
}

void ShowWatch(CMainFrameCore& frame, TreeItem watch)
{
    ITreePort* tree = frame.GetPanes().tree;
    const CTreeItemData* data = tree != nullptr ? WatchData(*tree, watch) : nullptr;
    if (data == nullptr)
        return;
    const CUtf8String keywords = data->GetText();
    std::vector<CFeedItem> matches = CollectWatchItems(frame, keywords);
    // The label is updated even when nothing matched.
    SetWatchLabel(*tree, watch, matches);
    if (matches.empty())
        return;
    FillFromItems(frame, std::move(matches), CUtf8String());
    // The keywords are kept so SetViewFilter and RefillItemList can run the watch again; no tree
    // node counts as shown.
    frame.GetItemQuery() = WatchQuery(CUtf8String(), keywords);
    frame.SetListMode(kListModeWatch);
    frame.SetShownItem(kNoTreeItem);
}

void UpdateWatchLabel(CMainFrameCore& frame, TreeItem watch)
{
    ITreePort* tree = frame.GetPanes().tree;
    const CTreeItemData* data = tree != nullptr ? WatchData(*tree, watch) : nullptr;
    if (data != nullptr)
        SetWatchLabel(*tree, watch, CollectWatchItems(frame, data->GetText()));
}

bool ShowSearchResults(CMainFrameCore& frame, const CItemQuery& query)
{
    CFeedStore store;
    store.SetDatabaseFile(query.list);
    if (!store.SearchIntoList(query, /*clearFirst=*/true))
    {
        // A failed search has said so itself.
        if (store.GetStatus() == CFeedStore::kStatusOk)
            GetMessageBoxPort().Show(FormatResourceString(kIdsSearchNoResult, query.keywords).GetString(), "",
                                     kMessageBoxOk);
        return false;
    }
    FillItemList(frame, store);
    // The query is kept so SetViewFilter can run it again.
    frame.GetItemQuery() = query;
    frame.SetListMode(kListModeSearch);
    frame.SetShownItem(kNoTreeItem);
    // The tree still highlights the node shown before: the title and the status bar say what the
    // rows are until a node is selected again.
    UpdateWindowTitle(frame);
    ShowStatusText(frame, FormatResourceString(kIdsSearchResultsStatus, query.keywords));
    return true;
}

CUtf8String GetSearchResultsTitle(const CItemQuery& query)
{
    return FormatResourceString(kIdsSearchResultsTitle, query.keywords);
}

void RefillItemList(CMainFrameCore& frame)
{
    switch (frame.GetListMode())
    {
    case kListModeChannel:
    {
        const CChannelKey key = frame.GetChannelKey();
        // With no shown node, for example after ClearItemList, nothing is reloaded; search mode
        // falls to the default case and stays as it is.
        if (key.feed.IsEmpty() || frame.GetShownItem() == kNoTreeItem)
            return;
        CFeedStore store;
        store.LoadChannel(key.feed, key.list);
        FillFromItems(frame, std::move(store.GetItems()), store.GetDatabaseFile(), /*keepPlace=*/true);
        return;
    }
    case kListModeWatch:
    {
        std::vector<CFeedItem> matches = CollectWatchItems(frame, frame.GetItemQuery().keywords);
        if (!matches.empty())
            FillFromItems(frame, std::move(matches), CUtf8String(), /*keepPlace=*/true);
        return;
    }
    default:
        return;
    }
}

bool RunItemSearch(CMainFrameCore& frame, const CUtf8String& listLabel, const CUtf8String& phrase)
{
    if (listLabel.IsEmpty())
    {
        GetMessageBoxPort().Show(LoadResourceString(kIdsDatabaseNameEmpty).GetString(), "", kMessageBoxOk);
        return false;
    }
    if (phrase.IsEmpty())
    {
        GetMessageBoxPort().Show(LoadResourceString(kIdsSearchPhraseEmpty).GetString(), "", kMessageBoxOk);
        return false;
    }
    ITreePort* tree = frame.GetPanes().tree;
    // The list is found by its label anywhere in the tree. An unknown label gives false without a
    // message.
    const TreeItem list = tree != nullptr
                              ? FindTreeItem(*tree, listLabel, kNoTreeItem, TreeMatch::Label, TreeNodeList)
                              : kNoTreeItem;
    if (list == kNoTreeItem)
        return false;
    CItemQuery query;
    query.list = GetListDatabaseName(*tree->GetItemData(list));
    query.keywords = phrase;
    return ShowSearchResults(frame, query);
}
