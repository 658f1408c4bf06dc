#include "ui/wx/downloads/CWxDownloadWindows.h"

#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/downloads/CWxFeedDownloadCtrl.h"
#include "ui/wx/downloads/CWxTorrentCtrl.h"

#include <wx/filename.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

bool LoadDownloadResources()
{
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
