#pragma once

class CMainFrameCore;

// FrameHandlersSearch.cpp: Find, the query dialog's search.
void RegisterSearchHandlers(CMainFrameCore& frame);
