/*
 * Registers the frame's three status messages: status text, shown only while the frame is not in
 * the tray; the idle text; and the page-feed indicator, which either shows its text or sets a
 * state image.
 */
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameHandlersLifeCycle.h"
#include "ui/core/frame/IStatusBarPort.h"

#include "foundation/messaging/FrameMessages.h"
#include "settings/StringTable.h"

namespace
{

void ShowStatusText(CMainFrameCore& frame, const CUtf8String& text)
{
    if (frame.GetPanes().status != nullptr)
        frame.GetPanes().status->SetPaneText(IStatusBarPort::kMessagePane, text);
}

} // namespace

void RegisterStatusHandlers(CMainFrameCore& frame)
{
    CFrameMessageRouter& router = frame.GetRouter();
    router.Register(FrameMessages::WM_APP_STATUS_TEXT, [&frame](const CFrameCall& call) -> std::intptr_t {
        // Goes through the frame's own ShowStatusText, not the local helper, and only outside the
        // tray.
        if (!frame.IsInTray())
            frame.ShowStatusText(call.text);
        return 0;
    });
    router.Register(FrameMessages::WM_APP_STATUS_IDLE, [&frame](const CFrameCall&) -> std::intptr_t {
        ShowStatusText(frame, LoadResourceString(kIdsIdleMessage));
        return 0;
    });
    router.Register(FrameMessages::WM_APP_PAGE_FEEDS, [&frame](const CFrameCall& call) -> std::intptr_t {
        if (!call.text.IsEmpty())
        {
            ShowStatusText(frame, call.text);
            return 0;
        }
        if (frame.GetPanes().status != nullptr)
            frame.GetPanes().status->SetStateImage(call.wParam > 0 ? 0 : (call.wParam == 0 ? 1 : 2));
        return 0;
    });
}
