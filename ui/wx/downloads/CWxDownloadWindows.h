#pragma once

// The Download Manager and BitTorrent windows behind the frame's port (IDownloadWindowsPort), over
// the window given, and their resources.

#include "ui/core/downloads/IDownloadWindowsPort.h"

class wxWindow;

class CWxDownloadWindows final : public IDownloadWindowsPort
{
public:
    explicit CWxDownloadWindows(wxWindow* parent) : m_parent(parent) {}

    void RunDownloadManager(CDownloadManager* manager, CFrameMessageRouter& frame) override;
    void RunTorrentManager(CDownloadManager* manager, CFrameMessageRouter& frame) override;
    void RunTorrentManagerLater(CDownloadManager* manager, CFrameMessageRouter& frame) override;

private:
    wxWindow* m_parent;
};
