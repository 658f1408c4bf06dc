#include "ui/core/items/ChannelSubscription.h"

#include "feeds/CFeedStore.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "settings/StringTable.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/IStatusBarPort.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/frame/TreeLabels.h"
#include "ui/core/items/ItemListFrame.h"
#include "ui/core/items/ShownCounts.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace
{

// A feed the user asked for is given this long, as the refresh pass gives its feeds.
constexpr int kFetchTimeoutSeconds = 60;

// What the lane found: whether a channel row is there now, and why not.
struct CStoredChannel
{
    CUtf8String url;
    bool stored = false;
    bool alreadySubscribed = false;
    CUtf8String reason;
    CUtf8String title;
    CUtf8String iconFile;
    int unread = -1; // counted where it was stored: the UI thread need not ask the list
};

void ShowStatus(CMainFrameCore& frame, const CUtf8String& text)
{
    if (frame.GetPanes().status != nullptr)
        frame.GetPanes().status->SetPaneText(IStatusBarPort::kMessagePane, text);
}

// The feed's channel row written, with what the request asks for; `bare` writes it without
// fetching (the user wants a feed that gave nothing).
CStoredChannel StoreChannel(const CUtf8String& database, const CChannelRequest& request, bool bare,
                            CDownloadManager* downloads, CPageFetchPool* pageFetches,
                            const std::atomic<bool>* abort)
{
    CStoredChannel result;
    result.url = request.url;
    CFeedStore store;
    store.SetAbortFlag(abort);
    store.SetDatabaseFile(database);
    store.SetDownloadManager(downloads);
    store.SetPageFetchPool(pageFetches);
    if (!bare)
    {
        if (!store.FetchAndParse(request.url, kFetchTimeoutSeconds, /*loginFlag=*/true, /*showErrors=*/false))
        {
            result.reason = store.GetErrorText();
            return result;
        }
        if (!store.IsFeedDocument())
        {
            result.reason = LoadResourceString(kIdsNoFeedChannel);
            return result;
        }
        if (store.IsPartialDocument())
        {
            result.reason = store.GetErrorText();
            return result;
        }
    }
    CFeedChannel& channel = store.GetChannel();
    channel.link = request.url;
    if (!request.title.IsEmpty())
        channel.title = request.title;
    result.alreadySubscribed = store.RowExists("channel", "feed", request.url) > 0;
    store.StoreChannel(database, /*showErrors=*/false, /*checkExisting=*/true, request.autoArchive,
                       request.autoDownload);
    store.UpdateChannel(request.url, request.url, channel.title, request.autoArchive, request.autoDownload);
    if (request.interval != 0)
        store.SetChannelTtl(request.url, request.interval);
    result.stored = store.RowExists("channel", "feed", request.url) > 0;
    if (!result.stored)
        result.reason = store.GetErrorText();
    // A feed without a title of its own is named by its address, never by nothing (the stored
    // title stays empty: a title loses an address's separators).
    result.title = channel.title.IsEmpty() ? request.url : channel.title;
    result.iconFile = channel.iconFile;
    result.unread = store.CountUnreadItems(request.url);
    return result;
}

TreeItem FindListNode(const ITreePort& tree, const CUtf8String& listText)
{
    return FindTreeItem(tree, listText, kNoTreeItem, TreeMatch::Text, TreeNodeList);
}

// The stored channel's node under the list (made when the list is open and has none), labelled.
TreeItem AddChannelNode(ITreePort& tree, TreeItem list, const CUtf8String& database,
                        const CStoredChannel& channel)
{
    const TreeItem first = tree.GetChildItem(list);
    TreeItem node = kNoTreeItem;
    if (first != kNoTreeItem && tree.GetItemData(first) == nullptr)
    {
        FillListNode(tree, list);
        node = FindFeedNode(tree, list, channel.url);
    }
    else
    {
        node = FindFeedNode(tree, list, channel.url);
        if (node == kNoTreeItem)
        {
            const int icon = GetChannelIconImage(tree, channel.iconFile);
            node = tree.InsertItem(list, kNoTreeItem, channel.title.IsEmpty() ? channel.url : channel.title,
                                   icon >= 0 ? icon : TreeImages::kFolder,
                                   icon >= 0 ? icon : TreeImages::kFolderSelected,
                                   std::make_unique<CTreeItemData>(channel.url, TreeNodeFeed));
        }
    }
    if (node == kNoTreeItem)
        return node;
    if (channel.unread >= 0)
    {
        tree.SetItemText(node, FeedLabel(BareFeedTitle(tree.GetItemText(node)), channel.unread));
    }
    else
    {
        CFeedStore store;
        UpdateChannelLabel(tree, store, database, node);
    }
    return node;
}

void ShowStoredChannel(CMainFrameCore& frame, TreeItem node, const CUtf8String& database,
                       const CUtf8String& url)
{
    // The new node is the selected one: the tree's highlight and the title move to it, and the
    // selection change shows it.
    if (ITreePort* tree = frame.GetPanes().tree)
        tree->SelectItem(node);
    if (frame.GetShownItem() == node && frame.GetListMode() == kListModeChannel)
        return;
    CFeedStore store;
    store.LoadChannel(url, database);
    FillItemList(frame, store);
    frame.SetListMode(kListModeChannel);
    frame.GetChannelKey() = CChannelKey{database, url};
    frame.SetShownItem(node);
    UpdateWindowTitle(frame);
}

struct CSubscription
{
    CMainFrameCore& frame;
    CUtf8String listText;
    CUtf8String database;
    CChannelRequest request;
    std::function<void(bool)> done;
    CUserFetches::Flag abort; // set by Esc while the feed is fetched

    void Finish(bool added) const
    {
        if (done)
            done(added);
    }

    void Post(bool bare)
    {
        ShowStatus(frame, FormatResourceString(kIdsSubscribing, request.url));
        CDownloadManager* downloads = frame.GetDownloadManager();
        CPageFetchPool* pageFetches = frame.GetPageFetches();
        abort = frame.GetUserFetches().Start();
        CSubscription self = *this;
        const bool posted = frame.GetItemWork().Transfers().Post(
            [self, bare, downloads, pageFetches]() -> CFrameWorkQueue::FollowUp {
                auto stored = std::make_shared<CStoredChannel>(StoreChannel(
                    self.database, self.request, bare, downloads, pageFetches, self.abort.get()));
                return [self, stored]() mutable { self.OnStored(*stored); };
            });
        if (!posted)
        {
            frame.GetUserFetches().End(abort);
            Finish(false);
        }
    }

    void OnStored(const CStoredChannel& stored)
    {
        frame.GetUserFetches().End(abort);
        // A feed stored before the user cancelled is shown: the list holds it.
        if (!stored.stored && abort->load())
        {
            ShowStatus(frame, FormatResourceString(kIdsSubscriptionCancelled, request.url));
            Finish(false);
            return;
        }
        ShowStatus(frame, LoadResourceString(kIdsIdleMessage));
        if (!stored.stored)
        {
            CUtf8String text = FormatResourceString(kIdsNotAFeed, request.url);
            if (!stored.reason.IsEmpty())
                text << ": " << stored.reason;
            text << "\n\n" << LoadResourceString(kIdsSubscribeAnyway);
            if (GetMessageBoxPort().Show(text.GetString(), "", kMessageBoxYesNo | kMessageBoxIconQuestion) ==
                kMessageBoxResultYes)
                Post(/*bare=*/true);
            else
                Finish(false);
            return;
        }
        if (stored.alreadySubscribed)
            GetMessageBoxPort().Show(LoadResourceString(kIdsFeedAlreadySubscribed).GetString(), "",
                                     kMessageBoxOk | kMessageBoxIconInformation);
        ITreePort* tree = frame.GetPanes().tree;
        const TreeItem list = tree != nullptr ? FindListNode(*tree, listText) : kNoTreeItem;
        if (list == kNoTreeItem)
        {
            Finish(false);
            return;
        }
        const TreeItem node = AddChannelNode(*tree, list, database, stored);
        tree->Expand(list, TreeExpand::Expand);
        if (node != kNoTreeItem)
            ShowStoredChannel(frame, node, database, request.url);
        Finish(node != kNoTreeItem);
    }
};

// The imported rows' nodes under the list, a share per turn of the UI thread so that a long import
// never holds it up; after the last share the refresh pass fetches them.
void AddImportedNodes(CMainFrameCore& frame, const CUtf8String& listText,
                      const std::shared_ptr<std::vector<CFeedStore::CNewChannel>>& added, std::size_t from,
                      const std::function<void(std::size_t)>& done)
{
    constexpr std::size_t kNodesPerTurn = 250;
    ITreePort* tree = frame.GetPanes().tree;
    const TreeItem list = tree != nullptr ? FindListNode(*tree, listText) : kNoTreeItem;
    if (list == kNoTreeItem || added->empty())
    {
        if (done)
            done(list == kNoTreeItem ? 0 : added->size());
        return;
    }
    const TreeItem first = tree->GetChildItem(list);
    std::size_t end = std::min(added->size(), from + kNodesPerTurn);
    if (from == 0 && first != kNoTreeItem && tree->GetItemData(first) == nullptr)
    {
        // A list not opened yet reads every channel, the new ones included, when it is filled.
        FillListNode(*tree, list);
        end = added->size();
    }
    else
    {
        for (std::size_t n = from; n < end; ++n)
        {
            const CFeedStore::CNewChannel& channel = (*added)[n];
            tree->InsertItem(list, kNoTreeItem, channel.title.IsEmpty() ? channel.feed : channel.title,
                             TreeImages::kFolder, TreeImages::kFolderSelected,
                             std::make_unique<CTreeItemData>(channel.feed, TreeNodeFeed));
        }
    }
    if (end < added->size())
    {
        if (!frame.GetRouter().CallOnNextTurn([&frame, listText, added, end, done]() {
                AddImportedNodes(frame, listText, added, end, done);
            }) &&
            done)
            done(end);
        return;
    }
    tree->Expand(list, TreeExpand::Expand);
    frame.RequestRefreshPass();
    if (done)
        done(added->size());
}

} // namespace

bool SubscribeChannel(CMainFrameCore& frame, TreeItem list, const CChannelRequest& request,
                      std::function<void(bool added)> done)
{
    ITreePort* tree = frame.GetPanes().tree;
    const CTreeItemData* data = tree != nullptr ? tree->GetItemData(list) : nullptr;
    if (data == nullptr || data->GetKind() != TreeNodeList || request.url.IsEmpty())
        return false;
    CSubscription{frame, data->GetText(), GetListDatabaseName(*data), request, std::move(done), {}}.Post(
        false);
    return true;
}

bool ImportChannels(CMainFrameCore& frame, TreeItem list, const std::vector<CFeedStore::CNewChannel>& feeds,
                    std::function<void(std::size_t added)> done)
{
    ITreePort* tree = frame.GetPanes().tree;
    const CTreeItemData* data = tree != nullptr ? tree->GetItemData(list) : nullptr;
    if (data == nullptr || data->GetKind() != TreeNodeList)
        return false;
    auto unique = std::make_shared<std::vector<CFeedStore::CNewChannel>>();
    std::set<std::string> seen;
    for (const CFeedStore::CNewChannel& feed : feeds)
    {
        if (!feed.feed.IsEmpty() && seen.insert(feed.feed.GetString()).second)
            unique->push_back(feed);
    }
    const CUtf8String listText = data->GetText();
    const CUtf8String database = GetListDatabaseName(*data);
    ShowStatus(frame, FormatResourceString(kIdsSubscribing, tree->GetItemText(list)));
    // One transaction for every row, away from the UI thread; the feeds themselves are the refresh
    // pass's to fetch.
    return frame.GetItemWork().Writes().Post(
        [&frame, unique, listText, database, done]() -> CFrameWorkQueue::FollowUp {
            CFeedStore store;
            store.SetDatabaseFile(database);
            auto added = std::make_shared<std::vector<CFeedStore::CNewChannel>>();
            std::vector<std::size_t> indexes;
            store.AddChannelRows(*unique, indexes);
            for (const std::size_t n : indexes)
                added->push_back((*unique)[n]);
            return [&frame, added, listText, done]() {
                ShowStatus(frame, LoadResourceString(kIdsIdleMessage));
                AddImportedNodes(frame, listText, added, 0, done);
            };
        });
}
