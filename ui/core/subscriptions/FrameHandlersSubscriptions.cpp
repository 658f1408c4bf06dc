// The frame's handlers that open the subscription dialogs: a new subscription, a feed added to a
// list or its properties edited, News Watch nodes, Open URL and a local feed file opened.

#include "ui/core/subscriptions/FrameHandlersSubscriptions.h"
#include "ui/core/browser/FrameBrowser.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/FrameForward.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/frame/TreeLabels.h"
#include "ui/core/items/ChannelSubscription.h"
#include "ui/core/items/ItemListFrame.h"
#include "ui/core/subscriptions/ISubscriptionDialogsPort.h"
#include "ui/core/tree/FrameTreeSupport.h"

#include "feeds/CFeedStore.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/messaging/FrameMessages.h"
#include "settings/StringTable.h"

namespace
{

// The frame's subscription dialogs (cancelled ones without a window).
ISubscriptionDialogsPort& Dialogs(const CMainFrameCore& frame)
{
    return GetSubscriptionDialogs(frame.GetServices().subscriptionDialogs);
}

std::vector<CUtf8String> ListLabels(const CMainFrameCore& frame)
{
    std::vector<CUtf8String> labels;
    frame.CollectRefreshList(kNoTreeItem, labels, 1);
    return labels;
}

// A list node found again by its label, searched from the first top-level item.
TreeItem FindListByLabel(const CMainFrameCore& frame, const CUtf8String& label)
{
    const ITreePort* tree = frame.GetPanes().tree;
    if (tree == nullptr || label.IsEmpty())
        return kNoTreeItem;
    return FindTreeItem(*tree, label, kNoTreeItem, TreeMatch::Label, TreeNodeList);
}

void NewSubscription(CMainFrameCore& frame)
{
    const std::vector<CUtf8String> labels = ListLabels(frame);
    if (labels.empty())
        return;
    CNewSubscription subscription;
    if (!Dialogs(frame).NewSubscription(labels, subscription))
        return;
    const TreeItem list = FindListByLabel(frame, subscription.list);
    if (list != kNoTreeItem)
        SubscribeChannel(frame, list,
                         CChannelRequest{subscription.url, subscription.title, subscription.autoArchive,
                                         subscription.autoDownload, 0});
}

// "Add Subscription" on a list node: the channel dialog for a new feed, then the feed shown in that
// list with the interval asked for (0 keeps what the feed gives).
void AddSubscriptionToList(CMainFrameCore& frame, TreeItem list)
{
    ITreePort& tree = *frame.GetPanes().tree;
    const CTreeItemData* data = tree.GetItemData(list);
    if (data == nullptr || data->GetKind() != TreeNodeList)
        return;
    CChannelProperties channel;
    if (!Dialogs(frame).EditChannel(channel))
        return;
    SubscribeChannel(frame, list,
                     CChannelRequest{channel.url, channel.title, channel.autoArchive, channel.autoDownload,
                                     channel.interval});
}

// The channel dialog on a feed node; an OK writes the address, title, flags and interval to the
// list database and brings the node (and the frame's shown channel) along.
void ChannelProperties(CMainFrameCore& frame, TreeItem feed)
{
    ITreePort& tree = *frame.GetPanes().tree;
    const CUtf8String list = GetFeedListName(tree, feed);
    if (list.IsEmpty())
        return;
    const CUtf8String oldUrl = tree.GetItemData(feed)->GetText();
    CFeedStore store;
    store.SetDatabaseFile(list);
    CChannelProperties channel;
    channel.url = oldUrl;
    channel.title = BareFeedTitle(tree.GetItemText(feed));
    channel.autoArchive = store.HasChannelAttribute(oldUrl, CFeedStore::kChannelArchivePages);
    channel.autoDownload = store.HasChannelAttribute(oldUrl, CFeedStore::kChannelDownloadEnclosures);
    channel.interval = store.GetChannelTtl(oldUrl);
    if (!Dialogs(frame).EditChannel(channel))
        return;
    // Renaming onto a feed the list holds already would merge the two channels' items.
    if (!channel.url.Equals(oldUrl) && store.RowExists("channel", "feed", channel.url) > 0)
    {
        GetMessageBoxPort().Show(LoadResourceString(kIdsFeedAlreadySubscribed).GetString(), "",
                                 kMessageBoxOk);
        return;
    }
    if (!store.UpdateChannel(oldUrl, channel.url, channel.title, channel.autoArchive, channel.autoDownload) ||
        !store.SetChannelTtl(channel.url, channel.interval))
    {
        GetMessageBoxPort().Show(store.GetErrorText().GetString(), "",
                                 kMessageBoxOk | kMessageBoxIconInformation);
        return;
    }
    tree.GetItemData(feed)->SetText(channel.url);
    // An empty title leaves the stored one, and so the label.
    if (!channel.title.IsEmpty())
        tree.SetItemText(feed, channel.title);
    CChannelKey& shown = frame.GetChannelKey();
    if (shown.list.Equals(list) && shown.feed.Equals(oldUrl))
        shown.feed = channel.url;
    UpdateChannelLabel(tree, store, list, feed);
}

void NewWatch(CMainFrameCore& frame, TreeItem target)
{
    if (target == kNoTreeItem)
        return;
    CNewsWatch watch;
    if (!Dialogs(frame).EditNewsWatch(watch))
        return;
    ITreePort& tree = *frame.GetPanes().tree;
    tree.InsertItem(target, kInsertFirst, watch.title, TreeImages::kWatch, TreeImages::kWatch,
                    std::make_unique<CTreeItemData>(watch.keywords, TreeNodeWatch));
    tree.Expand(target, TreeExpand::Expand);
}

void WatchProperties(CMainFrameCore& frame, TreeItem node)
{
    ITreePort& tree = *frame.GetPanes().tree;
    CTreeItemData* data = tree.GetItemData(node);
    if (data == nullptr || data->GetKind() != TreeNodeWatch)
        return;
    CNewsWatch watch{BareFeedTitle(tree.GetItemText(node)), data->GetText()};
    if (!Dialogs(frame).EditNewsWatch(watch))
        return;
    data->SetText(watch.keywords);
    tree.SetItemText(node, watch.title);
    // The count in the label follows the new keywords.
    UpdateWatchLabel(frame, node);
}

void OpenUrl(CMainFrameCore& frame)
{
    CUtf8String url;
    if (Dialogs(frame).OpenUrl(url) && !url.IsEmpty())
        NavigateBrowser(frame, url);
}

// A local feed file opened with the program: subscribed by its "file://" address in the list the
// user picks.
void OpenRssFile(CMainFrameCore& frame, const CUtf8String& path)
{
    const std::vector<CUtf8String> labels = ListLabels(frame);
    if (path.IsEmpty() || labels.empty())
        return;
    // The file may come while the window is minimised or in the tray: the chooser never opens
    // behind it.
    BringFrameForward(frame);
    const int index = Dialogs(frame).ChooseList(labels, LoadResourceString(kIdsImportRssCaption));
    if (index < 0 || static_cast<std::size_t>(index) >= labels.size())
        return;
    const TreeItem list = FindListByLabel(frame, labels[static_cast<std::size_t>(index)]);
    if (list != kNoTreeItem)
        SubscribeChannel(frame, list,
                         CChannelRequest{CUtf8String("file://") + path, CUtf8String(), false, false, 0});
}

} // namespace

void RegisterSubscriptionHandlers(CMainFrameCore& frame)
{
    CFrameMessageRouter& router = frame.GetRouter();
    CFrameCommands& commands = frame.GetCommands();
    const auto onNode = [&frame](void (*act)(CMainFrameCore&, TreeItem)) {
        return OnTreeNode(frame, [&frame, act](ITreePort&, TreeItem item) { act(frame, item); });
    };
    const auto withTree = [&frame]() { return CCommandState{frame.GetPanes().tree != nullptr, false}; };

    commands.Register(
        FrameCommandIds::kNewSubscription, [&frame]() { NewSubscription(frame); }, withTree);
    commands.Register(FrameCommandIds::kOpenUrl, [&frame]() { OpenUrl(frame); });
    router.Register(FrameMessages::WM_APP_ADD_SUBSCRIPTION_TO_LIST, onNode(AddSubscriptionToList));
    router.Register(FrameMessages::WM_APP_CHANNEL_PROPERTIES, onNode(ChannelProperties));
    router.Register(FrameMessages::WM_APP_NEW_WATCH, onNode(NewWatch));
    router.Register(FrameMessages::WM_APP_WATCH_PROPERTIES, onNode(WatchProperties));
    router.Register(FrameMessages::WM_APP_OPEN_RSS_FILE, [&frame](const CFrameCall& call) -> std::intptr_t {
        OpenRssFile(frame, call.text);
        return 0;
    });
}
