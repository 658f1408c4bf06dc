/*
 * Sends the restore message when the main window is in the tray, minimised or hidden; without a
 * window port it does nothing.
 */
#include "ui/core/frame/FrameForward.h"

#include "foundation/messaging/FrameMessages.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/IFrameWindowPort.h"

void BringFrameForward(CMainFrameCore& frame)
{
    const IFrameWindowPort* window = frame.GetPanes().window;
    if (window == nullptr)
        return;
    if (frame.IsInTray() || window->IsMinimized() || !window->IsVisible())
        frame.GetRouter().Send(FrameMessages::WM_APP_RESTORE_WINDOW);
}
