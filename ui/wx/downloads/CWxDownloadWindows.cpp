#include "ui/wx/downloads/CWxDownloadWindows.h"

#include "ui/wx/downloads/CWxFeedDownloadCtrl.h"
#include "ui/wx/downloads/CWxTorrentCtrl.h"

#include <wx/window.h>

#include <memory>

void CWxDownloadWindows::RunDownloadManager(CDownloadManager* manager, CFrameMessageRouter& frame)
{
    CWxFeedDownloadCtrl window(m_parent, manager, &frame);
    window.Run();
}

void CWxDownloadWindows::RunTorrentManager(CDownloadManager* manager, CFrameMessageRouter& frame)
{
    CWxTorrentCtrl window(m_parent, manager, &frame);
    window.Run();
}

void CWxDownloadWindows::RunTorrentManagerLater(CDownloadManager* manager, CFrameMessageRouter& frame)
{
    m_parent->CallAfter([this, manager, &frame]() { RunTorrentManager(manager, frame); });
}

void InstallDownloadWindows(wxWindow* frame)
{
    static std::unique_ptr<CWxDownloadWindows> windows;
    windows = std::make_unique<CWxDownloadWindows>(frame);
    SetDownloadWindowsPort(windows.get());
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame && GetDownloadWindowsPort() == windows.get())
            SetDownloadWindowsPort(nullptr);
        event.Skip();
    });
}
