#pragma once

// The handlers of the program's place on the desktop: the tray and the interface language.

class CMainFrameCore;
class CUiLanguage;

// FrameHandlersTray.cpp: Restore from the tray menu and the new-arrivals notifier.
void RegisterTrayHandlers(CMainFrameCore& frame);
// FrameHandlersLanguage.cpp: the Language menu's commands, one per installed language. Registered
// by the window layer once the language object exists (it is chosen before the frame is built).
void RegisterLanguageHandlers(CMainFrameCore& frame, CUiLanguage& language);
