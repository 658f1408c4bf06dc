#pragma once

// The frame's message handlers and commands, one group per concern, each in a file of its own. A
// new concern adds its group below and one call in RegisterFrameHandlers; messages and commands
// that no group registers are ignored and greyed.

class CMainFrameCore;

// FrameHandlersLifeCycle.cpp: Refresh Now, Download Now, restoring the window.
void RegisterLifeCycleHandlers(CMainFrameCore& frame);
// FrameHandlersStatus.cpp: status text, idle text and the page's feed indicator.
void RegisterStatusHandlers(CMainFrameCore& frame);
// FrameHandlersRefresh.cpp: a list's feed labels after its part of a refresh pass; removing
// outdated items of one feed or of every list.
void RegisterRefreshHandlers(CMainFrameCore& frame);
// FrameHandlersEdit.cpp: Cut, Copy and Paste to the search box or the browser pane.
void RegisterEditHandlers(CMainFrameCore& frame);
// FrameHandlersPreferences.cpp: the Preferences sheet (its two commands and the Personal page
// asked for by mail forwarding) and what changes once it ended with OK.
void RegisterPreferencesHandlers(CMainFrameCore& frame);
// FrameHandlersDirectory.cpp: the directory collection (opening it, a directory's refresh, the
// saved list) and the daily reload on the directory thread.
void RegisterDirectoryHandlers(CMainFrameCore& frame);
// FrameHandlersSave.cpp: the Save command (the browser pane's page, the item list as RSS, a tree
// branch as OPML).
void RegisterSaveHandlers(CMainFrameCore& frame);
// FrameHandlersTray.cpp: Restore from the tray menu and the new-arrivals notifier.
void RegisterTrayHandlers(CMainFrameCore& frame);

// FrameHandlersTree.cpp: new channels and folders, renaming, marking read, moving channels
// between lists, unsubscribing, and Delete in the tree.
void RegisterTreeHandlers(CMainFrameCore& frame);
// FrameHandlersTreeLists.cpp: new, removed, compacted and opened lists.
void RegisterTreeListHandlers(CMainFrameCore& frame);

// FrameHandlersItems.cpp: the item list's rows: rendering, opening, the row commands, and the
// podcast export.
void RegisterItemHandlers(CMainFrameCore& frame);
// FrameHandlersView.cpp: what the item list shows: tree selection, refreshing a node, News
// Watches, the tool bar's search, the view filters, and the library folders.
void RegisterViewHandlers(CMainFrameCore& frame);

// FrameHandlersBrowser.cpp: the browser pane's tool bar and mail forwarding, the update check,
// View Source, subscribing from an address, feeds on a page, the FAQ and web-site pages and the
// browser bar.
void RegisterBrowserHandlers(CMainFrameCore& frame);

// FrameHandlersOpml.cpp: Import and Export of subscription outlines, and .opml files opened.
void RegisterOpmlHandlers(CMainFrameCore& frame);
// FrameHandlersSearch.cpp: Find, the query dialog's search.
void RegisterSearchHandlers(CMainFrameCore& frame);
// FrameHandlersDirectoryBrowser.cpp: Browse, the directory browser dialog.
void RegisterDirectoryBrowserHandlers(CMainFrameCore& frame);

// FrameHandlersDownloads.cpp: the Download Manager and BitTorrent windows and the .torrent files
// handed to the frame.
void RegisterDownloadHandlers(CMainFrameCore& frame);
// FrameHandlersSubscriptions.cpp: the subscription dialogs: New Subscription, a feed added to a list
// or its properties, News Watch nodes, Open URL, and a local feed file opened.
void RegisterSubscriptionHandlers(CMainFrameCore& frame);

void RegisterFrameHandlers(CMainFrameCore& frame);

class CUiLanguage;
// FrameHandlersLanguage.cpp: the Language menu's commands, one per installed language. Registered
// by the window layer once the language object exists (it is chosen before the frame is built).
void RegisterLanguageHandlers(CMainFrameCore& frame, CUiLanguage& language);
