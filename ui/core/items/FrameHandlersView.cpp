/*
 * Connects what the item list shows to the tree, refresh, watch and search messages, and registers
 * the view-filter and library-folder commands through two helpers. A filter command stores the new
 * filter in the config's window settings and then calls SetViewFilter. Its check mark is read back
 * from that same setting. A folder command hands a folder path from the config to the shell.
 */
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/items/CSearchHistory.h"
#include "ui/core/items/FrameHandlersItems.h"
#include "ui/core/items/ItemListFrame.h"
#include "ui/core/items/ItemRows.h"
#include "ui/core/items/ShownCounts.h"

#include "foundation/messaging/FrameMessages.h"
#include "web/IShellOpenPort.h"

namespace
{

// Registers an action and a state query for one filter command; both read nFilterList from the
// window settings.
void RegisterFilterCommand(CMainFrameCore& frame, unsigned command)
{
    frame.GetCommands().Register(
        command,
        [&frame, command]() {
            CConfig* config = GetConfig();
            if (config == nullptr)
                return;
            CWindowSettings view = config->GetWindowSettings();
            // When NextViewFilter returns the current filter, nothing is saved and SetViewFilter
            // is not called.
            const int filter = NextViewFilter(view.nFilterList, command);
            if (filter == view.nFilterList)
                return;
            view.nFilterList = filter;
            config->SetWindowSettings(view);
            SetViewFilter(frame);
        },
        [command]() {
            const CConfig* config = GetConfig();
            // Without a config, filter 0 decides the check mark; the command is always reported as
            // enabled.
            const int filter = config != nullptr ? config->GetWindowSettings().nFilterList : 0;
            return CCommandState{true, IsViewFilterChecked(filter, command)};
        });
}

// The folder, made when missing, opened on the desktop.
void RegisterFolderCommand(CMainFrameCore& frame, unsigned command, CDiskFile (CConfig::*folder)())
{
    // Only the member pointer is captured: the action never touches the frame.
    frame.GetCommands().Register(command, [folder]() {
        CConfig* config = GetConfig();
        if (config == nullptr)
            return;
        // The getter is called through the member pointer; an empty path opens nothing.
        const CDiskFile path = (config->*folder)();
        if (!path.GetPath().IsEmpty())
            GetShellOpenPort().Open(path.GetPath());
    });
}

} // namespace

void RegisterViewHandlers(CMainFrameCore& frame)
{
    CFrameMessageRouter& router = frame.GetRouter();
    router.Register(FrameMessages::WM_APP_TREE_SELCHANGED, [&frame](const CFrameCall&) -> std::intptr_t {
        ShowTreeSelection(frame);
        return 0;
    });
    // One list's part of a refresh pass is done (or its items were purged or read): wherever its
    // items show, they show as they are now. The message names the list database.
    router.Register(FrameMessages::WM_APP_FEED_REFRESHED, [&frame](const CFrameCall& call) -> std::intptr_t {
        ShowListChanged(frame, call.text);
        return 0;
    });
    router.Register(FrameMessages::WM_APP_TREE_DBLCLK, [&frame](const CFrameCall&) -> std::intptr_t {
        const CTreeItemData* data = nullptr;
        GetSelectedNode(frame, data);
        // A directory feed node sends WM_APP_SUBSCRIBE_URL with its text as the address. A
        // directory hint runs the browse-directory command. Any other node, or none at all, is
        // refreshed.
        if (data != nullptr && data->GetKind() == TreeNodeDirectoryFeed)
            frame.GetRouter().Send(FrameMessages::WM_APP_SUBSCRIBE_URL, 0, 0, data->GetText());
        else if (data != nullptr && data->GetKind() == TreeNodeDirectoryHint)
            frame.GetCommands().Run(FrameCommandIds::kBrowseDirectory);
        else
            RefreshSelectedNode(frame);
        return 0;
    });
    router.Register(FrameMessages::WM_APP_REFRESH_CHANNEL, [&frame](const CFrameCall&) -> std::intptr_t {
        RefreshSelectedNode(frame);
        return 0;
    });
    router.Register(FrameMessages::WM_APP_REFRESH_WATCH, [&frame](const CFrameCall& call) -> std::intptr_t {
        ShowWatch(frame, static_cast<TreeItem>(call.lParam));
        return 0;
    });
    // The tool bar's search: the request names the list, the text is the phrase.
    router.Register(FrameMessages::WM_APP_FIND, [&frame](const CFrameCall& call) -> std::intptr_t {
        // With a null request, the search gets an empty list label and still runs on the phrase.
        const auto* request = reinterpret_cast<const CSearchRequest*>(call.lParam);
        RunItemSearch(frame, request != nullptr ? request->listLabel : CUtf8String(), call.text);
        return 0;
    });

    for (unsigned command :
         {FrameCommandIds::kFilterAll, FrameCommandIds::kFilterRead, FrameCommandIds::kFilterUnread,
          FrameCommandIds::kFilterArchived, FrameCommandIds::kFilterDownloadable})
        RegisterFilterCommand(frame, command);
    // The three folder commands differ only in which CConfig getter supplies the folder.
    RegisterFolderCommand(frame, FrameCommandIds::kLibraryFolder, &CConfig::GetLibraryFolder);
    RegisterFolderCommand(frame, FrameCommandIds::kMyMusic, &CConfig::GetMusicFolder);
    RegisterFolderCommand(frame, FrameCommandIds::kMyMovie, &CConfig::GetMovieFolder);
}
