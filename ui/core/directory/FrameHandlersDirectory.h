#pragma once

// The directory collection's handlers.

class CMainFrameCore;

// FrameHandlersDirectory.cpp: the directory collection (its node in the tree, opening it, a
// directory's refresh, the saved list) and the daily reload on the directory thread.
void RegisterDirectoryHandlers(CMainFrameCore& frame);
// FrameHandlersDirectoryBrowser.cpp: Browse, the directory browser dialog.
void RegisterDirectoryBrowserHandlers(CMainFrameCore& frame);
