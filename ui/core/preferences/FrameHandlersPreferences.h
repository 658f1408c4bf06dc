#pragma once

class CMainFrameCore;

// FrameHandlersPreferences.cpp: the Preferences sheet (its two commands and the Personal page
// asked for by mail forwarding) and what changes once it ended with OK.
void RegisterPreferencesHandlers(CMainFrameCore& frame);
