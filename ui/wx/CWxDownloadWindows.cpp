/*
 * Opens the download manager and torrent manager windows over a parent window, and installs that
 * opener for the program. InstallDownloadWindows keeps one opener alive in a static and makes it
 * the download windows port. It then hooks the frame's close event, so download dialogs still
 * shown are ended before the frame goes. It also hooks the frame's destroy event, which clears the
 * port once the frame itself is destroyed.
 */
#include "ui/wx/CWxDownloadWindows.h"

#include "ui/wx/CWxDownloadDialog.h"
#include "ui/wx/CWxFeedDownloadCtrl.h"
#include "ui/wx/CWxTorrentCtrl.h"
#include "ui/wx/ProgramResources.h"

#include <wx/filename.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include <memory>

bool LoadDownloadResources()
{
    // Only a successful load is remembered. A missing or unreadable file leaves this false, so the
    // next call tries again.
    static bool loaded = false;
    if (!loaded)
    {
        const wxString path = GetResourcesFolder() + "/downloads.xrc";
        loaded = wxFileName::FileExists(path) && wxXmlResource::Get()->Load(path);
    }
    return loaded;
}

void CWxDownloadWindows::RunDownloadManager(CDownloadManager* manager, CFrameMessageRouter& frame)
{
    // The window is a local, so it lasts only for the call to Run and is destroyed when Run
    // returns.
    CWxFeedDownloadCtrl window(m_parent, manager, &frame);
    window.Run();
}

void CWxDownloadWindows::RunTorrentManager(CDownloadManager* manager, CFrameMessageRouter& frame)
{
    CWxTorrentCtrl window(m_parent, manager, &frame);
    window.Run();
}

void InstallDownloadWindows(wxWindow* frame)
{
    static std::unique_ptr<CWxDownloadWindows> windows;
    // A second install replaces the earlier opener, and the earlier one is freed here.
    windows = std::make_unique<CWxDownloadWindows>(frame);
    SetDownloadWindowsPort(windows.get());
    frame->Bind(wxEVT_CLOSE_WINDOW, [frame](wxCloseEvent& event) {
        if (CWxDownloadDialog::GetShown().empty())
        {
            event.Skip();
            return;
        }
        CWxDownloadDialog::EndAllShown();
        // When the close cannot be refused, the frame goes at once, right after the dialogs were
        // asked to end.
        if (!event.CanVeto())
        {
            event.Skip();
            return;
        }
        // Closed again once the windows' modal runs have returned.
        event.Veto();
        // The repeated close comes back through this handler: with no dialogs shown it skips and
        // closes, and otherwise the same path runs again.
        frame->CallAfter([frame]() { frame->Close(); });
    });
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        // Only the frame's own destruction counts, and only while the port is still this opener.
        if (event.GetEventObject() == frame && GetDownloadWindowsPort() == windows.get())
            SetDownloadWindowsPort(nullptr);
        event.Skip();
    });
}
