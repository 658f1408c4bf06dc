/*
 * Opens the Download Manager or BitTorrent window modally over the parent, each as a local object
 * that lives only while it runs.
 */
#include "ui/wx/downloads/CWxDownloadWindows.h"

#include "ui/wx/downloads/CWxFeedDownloadCtrl.h"
#include "ui/wx/downloads/CWxTorrentCtrl.h"

#include <wx/window.h>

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
    // The run is posted to the event loop; `this` and `frame` are captured by reference, so both
    // must outlive the posted call.
    m_parent->CallAfter([this, manager, &frame]() { RunTorrentManager(manager, frame); });
}
