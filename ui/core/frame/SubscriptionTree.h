#pragma once

// What the frame does with the nodes of the subscription tree: filling a list node with the feeds
// of its database, the feed labels with their unread counts, and finding nodes.

#include "ui/core/frame/ITreePort.h"

#include <vector>

class CFeedStore;

// The list database a list node names: its text, or "default.mdb" when that is empty.
CUtf8String GetListDatabaseName(const CTreeItemData& list);

// Fills a list node with one child per channel of its database (label with unread count, images
// 3 and 4, record (feed URL, TreeNodeFeed)), after removing a placeholder child. A database that
// is missing or empty gives the node image 6 and no children. True when the node was filled.
bool FillListNode(ITreePort& tree, TreeItem list);

// The list node's child for the feed URL (exact), or kNoTreeItem.
TreeItem FindFeedNode(const ITreePort& tree, TreeItem list, const CUtf8String& feed);
// The tree image of a channel's favicon file (a name in the icons folder), -1 when there is none.
int GetChannelIconImage(ITreePort& tree, const CUtf8String& iconFile);

// Relabels a feed node with its title and unread count from the store's list; a list the store
// cannot use gives the node image 6.
void UpdateChannelLabel(ITreePort& tree, CFeedStore& store, const CUtf8String& listFile, TreeItem feed);
// Relabels the feeds of an expanded list node; false (nothing done) for a collapsed node, a node
// that is no list, or a list without a database name.
bool UpdateListLabels(ITreePort& tree, TreeItem list, CFeedStore& store);

enum class TreeMatch
{
    Text,  // the record's text
    Label, // the node's label
};
// Depth first from `start` (itself, its children, then its following siblings; kNoTreeItem: the
// first top-level item): the first node of the kind whose text or label equals `text` without regard to
// case. Nodes under the directory collection never match.
TreeItem FindTreeItem(const ITreePort& tree, const CUtf8String& text, TreeItem start, TreeMatch match,
                      int kind);

// The list nodes' database names (TreeMatch::Text) or labels (TreeMatch::Label), depth first in
// display order: `from` and its descendants, or every node for kNoTreeItem. Lists
// without a database name are skipped; duplicates stay.
std::vector<CUtf8String> CollectListNames(const ITreePort& tree, TreeItem from, TreeMatch what);
