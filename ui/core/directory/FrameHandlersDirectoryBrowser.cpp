/*
 * Opens the directory browser dialog from two places, the Browse command and the tree menu's
 * add-directory message, through one shared lambda; the dialog sends what it does back through the
 * frame's message router.
 */
#include "ui/core/directory/FrameHandlersDirectory.h"
#include "ui/core/directory/IDirectoryDialogPort.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"

#include "foundation/messaging/FrameMessages.h"

void RegisterDirectoryBrowserHandlers(CMainFrameCore& frame)
{
    const auto browse = [&frame]() {
        // Without a dialog port among the frame's services, both the command and the message do
        // nothing.
        if (IDirectoryDialogPort* dialog = frame.GetServices().directoryDialog)
            dialog->Run(frame.GetRouter());
    };
    frame.GetCommands().Register(FrameCommandIds::kBrowseDirectory, browse);
    // "Add New Directory Service" in the tree's menu opens the same dialog.
    frame.GetRouter().Register(FrameMessages::WM_APP_ADD_DIRECTORY_SERVICE,
                               [browse](const CFrameCall&) -> std::intptr_t {
                                   browse();
                                   return 0;
                               });
}
