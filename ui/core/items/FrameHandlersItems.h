#pragma once

// The item list's handlers.

class CMainFrameCore;

// FrameHandlersItems.cpp: the item list's rows: rendering, opening, the row commands, Delete (a
// row, else the tree's node), and the podcast export.
void RegisterItemHandlers(CMainFrameCore& frame);
// FrameHandlersView.cpp: what the item list shows: tree selection, refreshing a node, News
// Watches, the tool bar's search, the view filters, and the library folders.
void RegisterViewHandlers(CMainFrameCore& frame);
