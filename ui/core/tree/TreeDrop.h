#pragma once

// The drop rules of the subscription tree: what dragging one node onto another does. Branches
// move or are copied within the tree; a feed dropped onto another list is handed to the frame,
// which moves or copies the stored channel between the two list databases.

#include "ui/core/frame/ITreePort.h"

#include <functional>

// WM_APP_MOVE_CHANNEL's lParam (wParam: the target list node): the feed and the list database it
// comes from. A copy leaves the source list as it is. The frame answers 1 when it started the move:
// the feed is fetched off the UI thread, and once the target list holds the channel the frame makes
// its node there and, on a move, takes the channel's rows and node out of the source list.
struct CMoveChannelRequest
{
    CUtf8String sourceList;
    CUtf8String feed;
    bool copy = false;
};

enum class TreeDropOutcome
{
    Refused, // nothing changed
    Moved,
    Copied,
    ChannelNotMoved, // the frame refused the channel; nothing changed
};

struct CTreeDropResult
{
    TreeDropOutcome outcome = TreeDropOutcome::Refused;
    // The node made for the dropped one (none for a channel: the frame makes it when stored).
    TreeItem item = kNoTreeItem;
};

// True when the frame holds the channel in the target list.
using ChannelMover = std::function<bool(TreeItem targetList, const CMoveChannelRequest& request)>;

// Drops `source` onto `target`; `copy` (Ctrl held) keeps the source. Rules, in order:
// 1. Nothing when either lies in the directory, has no record, or the target is the source or lies
//    below it (a branch copied into itself would never end).
// 2-4. A folder, watch or list onto a channel or folder goes to the end of the target.
// 5. A feed onto a list (or a feed, standing for its list) of another database: the frame moves
//    or copies the channel and its nodes; the tree stays as it is here.
// 6. A channel onto a channel goes right after the target, at the top level.
// 7. Otherwise, when both have the same parent and neither is a feed, the source goes right after
//    the target (reordering siblings).
CTreeDropResult DropTreeItem(ITreePort& tree, TreeItem source, TreeItem target, bool copy,
                             const ChannelMover& moveChannel);
