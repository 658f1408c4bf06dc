#pragma once

// The frame's own handlers (every concern's are registered by RegisterFrameHandlers, app/).

class CMainFrameCore;

// FrameHandlersLifeCycle.cpp: Refresh Now, Download Now, restoring the window.
void RegisterLifeCycleHandlers(CMainFrameCore& frame);
// FrameHandlersStatus.cpp: status text, idle text and the page's feed indicator.
void RegisterStatusHandlers(CMainFrameCore& frame);
