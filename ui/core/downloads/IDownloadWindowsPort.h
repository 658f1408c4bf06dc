#pragma once

// The Download Manager and BitTorrent windows as the frame's handlers see them: each runs modally
// over the main window and returns once it is closed. The window layer attaches its windows to the
// frame (CFrameServices); without them (tests, a frame without windows) the commands do nothing.

class CDownloadManager;
class CFrameMessageRouter;

class IDownloadWindowsPort
{
public:
    virtual ~IDownloadWindowsPort() = default;
    // The manager may be null; the router is the main frame's.
    virtual void RunDownloadManager(CDownloadManager* manager, CFrameMessageRouter& frame) = 0;
    virtual void RunTorrentManager(CDownloadManager* manager, CFrameMessageRouter& frame) = 0;
    // The BitTorrent window once the event loop has finished what it is doing: a message's handler
    // that wants the (modal) window asks for it here and returns at once.
    virtual void RunTorrentManagerLater(CDownloadManager* manager, CFrameMessageRouter& frame) = 0;
};
