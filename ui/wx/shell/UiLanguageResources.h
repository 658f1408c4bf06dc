#pragma once

// The interface language's part in the window layer: the pack's translated menus and dialogs, and
// the Language menu.

#include "foundation/text/CUtf8String.h"

class CMainFrameCore;
class CUiLanguage;
class wxFrame;

// Loads every XRC file of the pack's folder ahead of the program's own files, so that its
// translated menus and dialogs are the ones found by name. Call before LoadProgramResources; an
// empty folder (the built-in texts) loads nothing. False when a file of the pack cannot be read.
bool LoadLanguageResources(const CUtf8String& packFolder);

// Fills the window's Language menu (Tools) with the installed languages, the one in use checked,
// and gives the frame their commands.
void InstallLanguageMenu(wxFrame& window, CMainFrameCore& frame, CUiLanguage& language);
