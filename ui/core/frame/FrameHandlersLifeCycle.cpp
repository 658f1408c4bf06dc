/*
 * Registers the frame's Refresh Now and Download Now commands and the handler for the
 * restore-window message. Every lambda captures the frame by reference, so the frame must outlive
 * the registrations.
 */
#include "ui/core/frame/FrameHandlersLifeCycle.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/IFrameWindowPort.h"

#include "downloads/TransferState.h"
#include "foundation/messaging/FrameMessages.h"

void RegisterLifeCycleHandlers(CMainFrameCore& frame)
{
    CFrameCommands& commands = frame.GetCommands();
    commands.Register(FrameCommandIds::kRefreshNow, [&frame]() { frame.OnRefreshNow(); });
    commands.Register(
        FrameCommandIds::kDownloadNow, [&frame]() { frame.StartDownloadThread(); },
        [&frame]() {
            const CDownloadManager* manager = frame.GetDownloadManager();
            // Enabled only when a manager exists, is not busy and holds at least one transfer in
            // the new state.
            const bool enabled =
                manager != nullptr && !manager->IsBusy() && manager->CountByState(TransferNew) > 0;
            return CCommandState{enabled, false};
        });

    frame.GetRouter().Register(FrameMessages::WM_APP_RESTORE_WINDOW,
                               [&frame](const CFrameCall&) -> std::intptr_t {
                                   // Without a window port, only the tray state is reset.
                                   if (frame.GetPanes().window != nullptr)
                                       frame.GetPanes().window->ShowNormal();
                                   // Out of the tray at once, whether or not the window manager reports the
                                   // restore.
                                   frame.OnRestored();
                                   return 0;
                               });
}
