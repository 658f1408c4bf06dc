#pragma once

// What the item list shows, as the frame decides it: a channel of a list database (list mode 0), a
// search result (1) or a News Watch result (2), filled from a feed store by the view preferences;
// and what selecting, refreshing and filtering tree nodes put there and into the browser pane.
//
// Handlers: FrameHandlersView.cpp. Other concerns use these functions to show what they change
// (a subscription just added, a search the search dialog ran).

#include "ui/core/frame/ITreePort.h"

class CFeedStore;
class CItemQuery;
class CMainFrameCore;
class ITorrentEngine;

// Every row goes; no tree item's channel is shown any more.
void ClearItemList(CMainFrameCore& frame);
// Replaces the rows by the store's items (moved out of the store), filtered and sorted by the view
// preferences ("nFilterList", "nSortColumn", "nSortOrder").
void FillItemList(CMainFrameCore& frame, CFeedStore& store);

// The download manager's torrent engine; null without one.
ITorrentEngine* GetTorrentEngine(const CMainFrameCore& frame);
// The tree's selected node and its record (null for none or a placeholder); kNoTreeItem without a
// tree or a selection.
TreeItem GetSelectedNode(const CMainFrameCore& frame, const CTreeItemData*& data);
// The list node above a feed node, or kNoTreeItem.
TreeItem GetFeedList(const ITreePort& tree, TreeItem feed);
// The feed node of a feed URL under the list node of a list database; kNoTreeItem when there is none.
TreeItem FindFeedNode(const ITreePort& tree, const CUtf8String& listFile, const CUtf8String& feedUrl);

// The selected tree node is shown: a feed's stored channel (never fetched) with its image page, a
// News Watch's results; the window title names the node.
void ShowTreeSelection(CMainFrameCore& frame);
// The selected node is brought up to date: a feed is fetched and stored away from the UI thread and
// then shown (when still selected) with its list's labels; a list node not filled yet is filled.
void RefreshSelectedNode(CMainFrameCore& frame);
// Fetches the feed into the list's database (a new subscription: the channel row is made, titled
// `title` when one is given, with its two attribute flags), adds its node under the list node,
// selects it and shows it. False, with the store's error shown, when the feed cannot be fetched. Runs on the
// UI thread: the subscribing dialogs wait for it.
bool ShowChannel(CMainFrameCore& frame, TreeItem list, const CUtf8String& feedUrl, const CUtf8String& title,
                 bool autoArchive, bool autoDownload);

// Refills the list after a filter change: the shown channel, the search, or the watch again.
void SetViewFilter(CMainFrameCore& frame);
// Reads the shown channel or watch again after its items changed; the selected row stays selected
// and the first row shown stays first. Search results stay as they are.
void RefillItemList(CMainFrameCore& frame);

// A News Watch node's results over every list database, its label updated; the list shows them
// (list mode 2) when there are any.
void ShowWatch(CMainFrameCore& frame, TreeItem watch);
// A News Watch node's label: its name, and " (n)" while n matching items are unread in all lists.
void UpdateWatchLabel(CMainFrameCore& frame, TreeItem watch);

// The item search's display: runs the query on its list database and shows the rows (list mode 1);
// no result: the message saying so. False when nothing was found or the search failed.
// The title and the status bar say that search results are shown, until a node is selected.
bool ShowSearchResults(CMainFrameCore& frame, const CItemQuery& query);
// The window title while the list shows a search's results.
CUtf8String GetSearchResultsTitle(const CItemQuery& query);
// The tool bar's search: the list by its label, the phrase; the messages for an empty list name or
// phrase.
bool RunItemSearch(CMainFrameCore& frame, const CUtf8String& listLabel, const CUtf8String& phrase);
