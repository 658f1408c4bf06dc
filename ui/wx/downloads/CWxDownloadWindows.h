#pragma once

// The Download Manager and BitTorrent windows behind the frame's port (IDownloadWindowsPort), and
// their resources.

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

// The windows run over `frame` from now on until it is destroyed.
void InstallDownloadWindows(wxWindow* frame);
