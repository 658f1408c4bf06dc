#pragma once

// Unread counts are shown, never stored: a feed's and a News Watch's label carry theirs, and the
// window title names the selected node with its label. Whenever items change their read state or a
// refresh stores new ones, every place that shows them is brought up to date here: the labels, the
// rows of the item list (keeping the user's selection and scroll position) and the title.

#include "foundation/text/CUtf8String.h"
#include "ui/core/frame/ITreePort.h"

class CMainFrameCore;

// The window title for a node: the product name, and the node's label (with its feed's URL for a
// feed); empty for a node that names nothing (a placeholder, a channel or folder without text).
CUtf8String GetNodeTitle(const ITreePort& tree, TreeItem node);
// The title follows what the item list shows: search results say so, else the selected node.
void UpdateWindowTitle(CMainFrameCore& frame);

// Every News Watch node's label takes its count of unread matches in all lists.
void UpdateWatchLabels(CMainFrameCore& frame);

// The items of a list database changed (a refresh stored new ones, items were read or purged):
// its feeds' labels, the item list when it shows that list's channel or a watch (same selection,
// same scroll position), every watch's label and the title follow.
void ShowListChanged(CMainFrameCore& frame, const CUtf8String& listFile);
