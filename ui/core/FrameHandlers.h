#pragma once

// The frame's message handlers and commands, one group per concern, each in a file of its own. A
// new concern adds its group below and one call in RegisterFrameHandlers; messages and commands
// that no group registers are ignored and greyed.

class CMainFrameCore;

// FrameHandlersLifeCycle.cpp: Refresh Now, Download Now, restoring the window.
void RegisterLifeCycleHandlers(CMainFrameCore& frame);
// FrameHandlersStatus.cpp: status text, idle text and the page's feed indicator.
void RegisterStatusHandlers(CMainFrameCore& frame);
// FrameHandlersRefresh.cpp: a list's feed labels after its part of a refresh pass.
void RegisterRefreshHandlers(CMainFrameCore& frame);
// FrameHandlersEdit.cpp: Cut, Copy and Paste to the search box or the browser pane.
void RegisterEditHandlers(CMainFrameCore& frame);
// FrameHandlersPreferences.cpp: the Preferences sheet (its two commands and the Personal page
// asked for by mail forwarding) and what changes once it ended with OK.
void RegisterPreferencesHandlers(CMainFrameCore& frame);

void RegisterFrameHandlers(CMainFrameCore& frame);
