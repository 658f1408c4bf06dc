#pragma once

// The subscription outlines' handlers, and saving what the panes show.

class CMainFrameCore;

// FrameHandlersOpml.cpp: Import and Export of subscription outlines, and .opml files opened.
void RegisterOpmlHandlers(CMainFrameCore& frame);
// FrameHandlersSave.cpp: the Save command (the browser pane's page, the item list as RSS, a tree
// branch as OPML).
void RegisterSaveHandlers(CMainFrameCore& frame);
