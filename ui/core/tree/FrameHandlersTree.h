#pragma once

// The subscription tree's handlers, and what other concerns ask of them.

class CMainFrameCore;

// FrameHandlersTree.cpp: new channels and folders, renaming, marking read, moving channels
// between lists, unsubscribing.
void RegisterTreeHandlers(CMainFrameCore& frame);
// FrameHandlersTreeLists.cpp: new, removed, compacted and opened lists.
void RegisterTreeListHandlers(CMainFrameCore& frame);
// FrameHandlersRefresh.cpp: a list's feed labels after its part of a refresh pass; removing
// outdated items of one feed or of every list.
void RegisterRefreshHandlers(CMainFrameCore& frame);

// Delete when the tree pane has the focus: the selected node by its kind (a feed is unsubscribed,
// a list removed after a question, a channel or folder removed with its branch after one). Nothing
// while another pane has the focus.
void DeleteInTree(CMainFrameCore& frame);
