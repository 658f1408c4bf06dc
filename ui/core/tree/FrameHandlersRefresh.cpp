#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/tree/FrameHandlersTree.h"
#include "ui/core/tree/FrameTreeSupport.h"

#include "feeds/CFeedStore.h"
#include "foundation/messaging/FrameMessages.h"

namespace
{

// Remove All Outdated on one feed: fetched again, its outdated items purged, its label (and the
// item list when it shows the feed) brought up to date.
void RemoveOutdated(CMainFrameCore& frame, ITreePort& tree, TreeItem feed)
{
    const CUtf8String list = GetFeedListName(tree, feed);
    CFeedStore store;
    if (list.IsEmpty() ||
        !store.RefreshAndPurge(tree.GetItemData(feed)->GetText(), list, /*showErrors=*/true))
        return;
    if (tree.GetSelectedItem() == feed)
        frame.GetRouter().Send(FrameMessages::WM_APP_TREE_SELCHANGED, 0, static_cast<std::intptr_t>(feed));
    UpdateChannelLabel(tree, store, list, feed);
}

} // namespace

void RegisterRefreshHandlers(CMainFrameCore& frame)
{
    CFrameMessageRouter& router = frame.GetRouter();
    router.Register(
        FrameMessages::WM_APP_REMOVE_OUTDATED,
        OnTreeNode(frame, [&frame](ITreePort& tree, TreeItem feed) { RemoveOutdated(frame, tree, feed); }));
    frame.GetCommands().Register(
        FrameCommandIds::kRemoveAllOutdated, [&frame]() { frame.StartRemoveAllOutdated(); },
        [&frame]() {
            return CCommandState{!frame.IsRefreshRunning(), false};
        });
}
