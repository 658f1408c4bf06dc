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

#include <map>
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
// fetching (the user wants a feed that gave nothing). A feed broken part way is refused unless
// `takePartial` (an import keeps what it could read, as the refresh pass does).
CStoredChannel StoreChannel(const CUtf8String& database, const CChannelRequest& request, bool bare,
                            bool takePartial, CDownloadManager* downloads, CPageFetchPool* pageFetches)
{
    CStoredChannel result;
    result.url = request.url;
    CFeedStore store;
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
        if (store.IsPartialDocument() && !takePartial)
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

std::map<std::string, TreeItem> FeedNodes(const ITreePort& tree, TreeItem list)
{
    std::map<std::string, TreeItem> nodes;
    for (TreeItem item = tree.GetChildItem(list); item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        const CTreeItemData* data = tree.GetItemData(item);
        if (data != nullptr && data->GetKind() == TreeNodeFeed)
            nodes.emplace(data->GetText().GetString(), item);
    }
    return nodes;
}

TreeItem FindListNode(const ITreePort& tree, const CUtf8String& listText)
{
    return FindTreeItem(tree, listText, kNoTreeItem, TreeMatch::Text, TreeNodeList);
}

// The stored channel's node under the list (made when the list is open and has none), labelled.
// `known` (may be null) holds the feed nodes under the list by address, and learns the new one.
TreeItem AddChannelNode(ITreePort& tree, TreeItem list, const CUtf8String& database,
                        const CStoredChannel& channel, std::map<std::string, TreeItem>* known = nullptr)
{
    const TreeItem first = tree.GetChildItem(list);
    TreeItem node = kNoTreeItem;
    if (first != kNoTreeItem && tree.GetItemData(first) == nullptr)
    {
        FillListNode(tree, list);
        node = FindFeedNode(tree, list, channel.url);
        if (known != nullptr)
            *known = FeedNodes(tree, list);
    }
    else
    {
        if (known != nullptr)
        {
            const auto found = known->find(channel.url.GetString());
            node = found != known->end() ? found->second : kNoTreeItem;
        }
        else
        {
            node = FindFeedNode(tree, list, channel.url);
        }
        if (node == kNoTreeItem)
        {
            const int icon = GetChannelIconImage(tree, channel.iconFile);
            node = tree.InsertItem(list, kNoTreeItem, channel.title.IsEmpty() ? channel.url : channel.title,
                                   icon >= 0 ? icon : TreeImages::kFolder,
                                   icon >= 0 ? icon : TreeImages::kFolderSelected,
                                   std::make_unique<CTreeItemData>(channel.url, TreeNodeFeed));
            if (known != nullptr && node != kNoTreeItem)
                (*known)[channel.url.GetString()] = node;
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
    CFeedStore store;
    store.LoadChannel(url, database);
    FillItemList(frame, store);
    frame.SetListMode(kListModeChannel);
    frame.GetChannelKey() = CChannelKey{database, url};
    frame.SetShownItem(node);
}

struct CSubscription
{
    CMainFrameCore& frame;
    CUtf8String listText;
    CUtf8String database;
    CChannelRequest request;
    std::function<void(bool)> done;

    void Finish(bool added) const
    {
        if (done)
            done(added);
    }

    void Post(bool bare) const
    {
        ShowStatus(frame, FormatResourceString(kIdsSubscribing, request.url));
        CDownloadManager* downloads = frame.GetDownloadManager();
        CPageFetchPool* pageFetches = frame.GetPageFetches();
        const CSubscription self = *this;
        const bool posted = frame.GetItemWork().Transfers().Post(
            [self, bare, downloads, pageFetches]() -> CFrameWorkQueue::FollowUp {
                auto stored = std::make_shared<CStoredChannel>(StoreChannel(
                    self.database, self.request, bare, /*takePartial=*/false, downloads, pageFetches));
                return [self, stored]() { self.OnStored(*stored); };
            });
        if (!posted)
            Finish(false);
    }

    void OnStored(const CStoredChannel& stored) const
    {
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

} // namespace

bool SubscribeChannel(CMainFrameCore& frame, TreeItem list, const CChannelRequest& request,
                      std::function<void(bool added)> done)
{
    ITreePort* tree = frame.GetPanes().tree;
    const CTreeItemData* data = tree != nullptr ? tree->GetItemData(list) : nullptr;
    if (data == nullptr || data->GetKind() != TreeNodeList || request.url.IsEmpty())
        return false;
    CSubscription{frame, data->GetText(), GetListDatabaseName(*data), request, std::move(done)}.Post(false);
    return true;
}

bool SubscribeChannels(CMainFrameCore& frame, TreeItem list, const std::vector<CUtf8String>& feeds,
                       std::function<void(std::size_t added)> done)
{
    ITreePort* tree = frame.GetPanes().tree;
    const CTreeItemData* data = tree != nullptr ? tree->GetItemData(list) : nullptr;
    if (data == nullptr || data->GetKind() != TreeNodeList)
        return false;
    std::vector<CUtf8String> unique;
    std::set<std::string> seen;
    for (const CUtf8String& feed : feeds)
    {
        if (!feed.IsEmpty() && seen.insert(feed.GetString()).second)
            unique.push_back(feed);
    }
    const CUtf8String listText = data->GetText();
    const CUtf8String database = GetListDatabaseName(*data);
    CDownloadManager* downloads = frame.GetDownloadManager();
    CPageFetchPool* pageFetches = frame.GetPageFetches();
    ShowStatus(frame, FormatResourceString(kIdsSubscribing, tree->GetItemText(list)));
    return frame.GetItemWork().Transfers().Post([&frame, unique, listText, database, downloads, pageFetches,
                                                 done]() -> CFrameWorkQueue::FollowUp {
        auto stored = std::make_shared<std::vector<CStoredChannel>>();
        auto refused = std::make_shared<std::vector<CStoredChannel>>();
        for (const CUtf8String& feed : unique)
        {
            CChannelRequest request;
            request.url = feed;
            CStoredChannel channel =
                StoreChannel(database, request, /*bare=*/false, /*takePartial=*/true, downloads, pageFetches);
            if (channel.stored)
                stored->push_back(std::move(channel));
            else
                refused->push_back(std::move(channel));
        }
        return [&frame, stored, refused, listText, database, done]() {
            ShowStatus(frame, LoadResourceString(kIdsIdleMessage));
            // The feeds left out, in one message: their addresses and why the first one failed.
            if (!refused->empty())
            {
                CUtf8String addresses;
                for (const CStoredChannel& channel : *refused)
                {
                    if (!addresses.IsEmpty())
                        addresses << ", ";
                    addresses << channel.url;
                }
                CUtf8String text = FormatResourceString(kIdsNotAFeed, addresses);
                if (!refused->front().reason.IsEmpty())
                    text << ": " << refused->front().reason;
                GetMessageBoxPort().Show(text.GetString(), "", kMessageBoxOk | kMessageBoxIconInformation);
            }
            ITreePort* tree = frame.GetPanes().tree;
            const TreeItem list = tree != nullptr ? FindListNode(*tree, listText) : kNoTreeItem;
            std::size_t added = 0;
            if (list != kNoTreeItem)
            {
                std::map<std::string, TreeItem> known = FeedNodes(*tree, list);
                for (const CStoredChannel& channel : *stored)
                    added += AddChannelNode(*tree, list, database, channel, &known) != kNoTreeItem ? 1 : 0;
                tree->Expand(list, TreeExpand::Expand);
            }
            if (done)
                done(added);
        };
    });
}
