#pragma once

// What the frame's tree handlers share: the node a message is about, keeping the frame's state in
// step when nodes go, and the feed store work behind moving, removing and relabelling channels.

#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/frame/ITreePort.h"

#include <functional>

class CDownloadManager;
class CMainFrameCore;
class CPageFetchPool;

// The node a tree message is about: the one it carries, or the selected node when it carries none.
TreeItem GetMessageItem(const CMainFrameCore& frame, const CFrameCall& call);
// A handler of a tree message: `act` on the frame's tree and the message's node; nothing (and 0)
// while the frame has no tree.
FrameMessageHandler OnTreeNode(CMainFrameCore& frame,
                               std::function<void(ITreePort& tree, TreeItem item)> act);
// The item, or the nearest ancestor, that is a channel or a folder; kNoTreeItem when none is.
TreeItem FindGroupUpward(const ITreePort& tree, TreeItem item);
// The list database of a feed node's list; empty when the node is no feed under a named list.
CUtf8String GetFeedListName(const ITreePort& tree, TreeItem feed);

// The item list emptied; the frame shows no channel.
void ClearShownChannel(CMainFrameCore& frame);
// After nodes were deleted: when the channel the item list showed went with them, the list is
// emptied and the frame shows nothing.
void ForgetShownItemIfGone(CMainFrameCore& frame);
// The combo tool bar's list selector follows the lists of the tree.
void RefreshListSelector(CMainFrameCore& frame);

// Removing a list node after the question `confirmText` (the node's label in it) was answered Yes:
// its database file goes (a file that cannot be deleted keeps the node), then its name leaves the
// refresh list and the node leaves the tree. True when it was removed.
bool RemoveListNode(CMainFrameCore& frame, TreeItem list, unsigned confirmText);

// Every row of the channel in the list database: its items' enclosure rows, its items, image,
// icon and finally the channel row (downloaded files stay).
bool DeleteChannelRows(const CUtf8String& list, const CUtf8String& feed);

// Fetches the feed (the log-in road included) and stores it as a channel of the list node's
// database with the two attribute flags, titled `title` when one is given; the node then shows the
// channel under the open list with its icon and unread count. An error of the fetch is shown. The
// feed's node, or kNoTreeItem when the list database does not hold the channel. The channel's
// enclosures are queued with `downloads` and its archived pages fetched on `pageFetches` (either may be
// null).
TreeItem StoreFeedInList(ITreePort& tree, TreeItem list, const CUtf8String& feed, bool archivePages,
                         bool downloadEnclosures, const CUtf8String& title, CDownloadManager* downloads,
                         CPageFetchPool* pageFetches);
// The node of a channel the list's database holds: made under the open list (labelled `label`, with
// the icon file's image) unless it has one, or the list filled when not opened yet; its label then
// shows the unread count. kNoTreeItem when the list has no such node.
TreeItem ShowStoredFeed(ITreePort& tree, TreeItem list, const CUtf8String& feed, const CUtf8String& label,
                        const CUtf8String& iconFile);
