#pragma once

// Files named on the command line, dropped on the window or handed over by a second start reach
// the main window by their extension (".rss", ".opml", ".torrent", any case). Until the window has
// been shown, the last one waits as the pending path.

#include "foundation/text/CUtf8String.h"

#include <functional>

// The frame message for the path's extension; 0 for any other name.
unsigned GetOpenFileMessage(const CUtf8String& path);

class COpenFileDispatcher
{
public:
    // Sends the message with the path to the main window.
    using Sender = std::function<void(unsigned message, const CUtf8String& path)>;

    explicit COpenFileDispatcher(Sender send) : m_send(std::move(send)) {}

    // Ready: sent at once (nothing for an unknown extension). Not ready: kept as the pending path.
    void OpenDocumentFile(const CUtf8String& path);
    // Once the window is shown; the pending path is sent at most once.
    void SetReady() { m_ready = true; }
    // When ready and a path waits: sends it, forgets it, and returns true.
    bool DispatchOpenFile();

private:
    void Send(const CUtf8String& path);

    Sender m_send;
    bool m_ready = false;
    CUtf8String m_pending;
};
