/*
 * Puts a language pack's XRC files into the resource registry and builds the Language submenu from
 * CUiLanguage's entries. InstallLanguageMenu changes the menu only when the window already has a
 * menu bar with that submenu.
 */
#include "ui/wx/shell/UiLanguageResources.h"

#include "ui/core/shell/CUiLanguage.h"
#include "ui/core/shell/FrameHandlersShell.h"
#include "ui/wx/common/CDialogResource.h"
#include "ui/wx/common/CommandIds.h"
#include "ui/wx/common/WxText.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdio>

bool LoadLanguageResources(const CUtf8String& packFolder)
{
    // No folder named, or a folder that is not there, counts as success, and nothing is loaded.
    if (packFolder.IsEmpty() || !wxDir::Exists(ToWx(packFolder)))
        return true;
    wxArrayString files;
    wxDir::GetAllFiles(ToWx(packFolder), &files, "*.xrc", wxDIR_FILES);
    // Sorted so that the files load in a fixed name order, whatever order the directory lists them
    // in.
    std::sort(files.begin(), files.end());
    bool loaded = true;
    for (const wxString& file : files)
        loaded = CDialogResource::LoadFileOnce(file) && loaded;
    return loaded;
}

void InstallLanguageMenu(wxFrame& window, CMainFrameCore& frame, CUiLanguage& language)
{
    // The handlers are registered before the menu is looked up, so the language commands are given
    // to the frame even when no menu is found.
    RegisterLanguageHandlers(frame, language);
    wxMenuBar* menus = window.GetMenuBar();
    wxMenuItem* item = menus != nullptr ? menus->FindItem(XRCID("ID_LANGUAGE_MENU")) : nullptr;
    if (item == nullptr || item->GetSubMenu() == nullptr)
        return;
    wxMenu* menu = item->GetSubMenu();
    for (const CLanguageMenuEntry& entry : language.BuildLanguageMenu())
        menu->AppendRadioItem(ToWxId(entry.command), ToWx(entry.label))->Check(entry.checked);
}
