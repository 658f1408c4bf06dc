#pragma once

// The browser pane's handlers.

class CMainFrameCore;

// FrameHandlersBrowser.cpp: the browser pane's tool bar and mail forwarding, the update check,
// View Source, subscribing from an address, feeds on a page, the FAQ and web-site pages and the
// browser bar.
void RegisterBrowserHandlers(CMainFrameCore& frame);
// FrameHandlersEdit.cpp: Cut, Copy and Paste to the search box or the browser pane.
void RegisterEditHandlers(CMainFrameCore& frame);
