/*
 * Wires the Preferences commands and messages to the frame. Both Preferences commands and the
 * personal-settings message build a CPreferences on the stack and show it. The settings-changed
 * message that an OK sends back re-arms the timers and sets the log-on entry. The handlers capture
 * the frame by reference, so they must not outlive it.
 */
#include "ui/core/preferences/FrameHandlersPreferences.h"
#include "platform/desktop/RunAtLogon.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/preferences/CPreferences.h"
#include "ui/core/preferences/IPreferencesSheetPort.h"

#include "foundation/messaging/FrameMessages.h"

namespace
{

// The value under which the program starts at log-on.
constexpr const char* kRunAtLogonName = "Quenlark";

ITorrentEngine* TorrentEngine(const CMainFrameCore& frame)
{
    // No download manager means no engine, and the sheet then has no BitTorrent page.
    const CDownloadManager* manager = frame.GetDownloadManager();
    return manager != nullptr ? manager->GetEngine() : nullptr;
}

void ShowPreferences(CMainFrameCore& frame, int startPage)
{
    CPreferences preferences;
    preferences.Show(frame.GetServices().preferencesSheet, &frame.GetRouter(), TorrentEngine(frame),
                     startPage);
}

// After an OK: the refresh timer at the new rate, the log-on entry as asked, the download timer by
// the scheduler's new settings.
void ApplyChangedSettings(CMainFrameCore& frame)
{
    frame.ArmRefreshTimer();
    const CConfig* config = GetConfig();
    if (config != nullptr)
    {
        // The log-on entry follows the stored flag on every OK, for the current user only.
        if (config->GetGeneralSettings().bStartupAtLogon)
            SetRunAtLogonSelf(kRunAtLogonName, /*machineWide=*/false);
        else
            RemoveRunAtLogon(kRunAtLogonName, /*machineWide=*/false);
    }
    frame.ArmDownloadTimer();
}

} // namespace

void RegisterPreferencesHandlers(CMainFrameCore& frame)
{
    // Greyed while no sheet can be shown.
    const auto available = [&frame]() {
        return CCommandState{frame.GetServices().preferencesSheet != nullptr, false};
    };
    const auto showFirstPage = [&frame]() { ShowPreferences(frame, CPreferences::kStartGeneral); };
    CFrameCommands& commands = frame.GetCommands();
    commands.Register(FrameCommandIds::kPreferences, showFirstPage, available);
    commands.Register(FrameCommandIds::kPreference, showFirstPage, available);

    CFrameMessageRouter& router = frame.GetRouter();
    router.Register(FrameMessages::WM_APP_EDIT_PERSONAL_SETTINGS,
                    [&frame](const CFrameCall&) -> std::intptr_t {
                        // The Personal page sits at 6 with the BitTorrent page and at 5 without
                        // it, so the start page follows whether an engine runs now.
                        ShowPreferences(frame, TorrentEngine(frame) != nullptr
                                                   ? CPreferences::kStartPersonalWithEngine
                                                   : CPreferences::kStartPersonalWithoutEngine);
                        return 0;
                    });
    router.Register(FrameMessages::WM_APP_SETTINGS_CHANGED, [&frame](const CFrameCall&) -> std::intptr_t {
        // Reached through WriteBack's Send once an OK has stored the settings.
        ApplyChangedSettings(frame);
        return 0;
    });
}
