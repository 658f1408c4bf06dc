#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/IFrameWindowPort.h"
#include "ui/core/shell/CTaskbarNotifier.h"
#include "ui/core/shell/FrameHandlersShell.h"

#include "foundation/messaging/FrameMessages.h"
#include "settings/CConfig.h"

namespace
{

// How the notifier shows new arrivals: milliseconds to slide in, to stay, to slide out.
constexpr int kArrivalsShow = 500;
constexpr int kArrivalsStay = 3000;
constexpr int kArrivalsHide = 500;

bool NotifiesArrivals()
{
    const CConfig* config = GetConfig();
    return config != nullptr && config->GetGeneralSettings().bNotifyUponNewArrival;
}

} // namespace

void RegisterTrayHandlers(CMainFrameCore& frame)
{
    // The tray menu's Restore: the window comes back and the icon goes (with the refresh of every
    // restore from the tray).
    frame.GetCommands().Register(FrameCommandIds::kRestore, [&frame]() {
        if (frame.GetPanes().window != nullptr)
            frame.GetPanes().window->ShowNormal();
        frame.OnRestored();
    });

    frame.GetRouter().Register(
        FrameMessages::WM_APP_NEW_ARRIVALS, [&frame](const CFrameCall& call) -> std::intptr_t {
            if (frame.IsInTray() && NotifiesArrivals() && frame.GetPanes().notifier != nullptr)
                frame.GetPanes().notifier->Show(call.text, kArrivalsShow, kArrivalsStay, kArrivalsHide);
            return 0;
        });
}
