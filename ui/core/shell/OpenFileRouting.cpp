/*
 * Maps a path's lowercased extension to a frame message. Paths go either straight to the sender
 * or, before the window is ready, into a single pending slot that a later path overwrites.
 */
#include "ui/core/shell/OpenFileRouting.h"

#include "foundation/messaging/FrameMessages.h"

unsigned GetOpenFileMessage(const CUtf8String& path)
{
    CUtf8String lower(path);
    lower.MakeLower();
    if (lower.EndsWith(".rss"))
        return FrameMessages::WM_APP_OPEN_RSS_FILE;
    if (lower.EndsWith(".opml"))
        return FrameMessages::WM_APP_OPEN_OPML_FILE;
    if (lower.EndsWith(".torrent"))
        return FrameMessages::WM_APP_OPEN_TORRENT_FILE;
    return 0;
}

void COpenFileDispatcher::Send(const CUtf8String& path)
{
    const unsigned message = GetOpenFileMessage(path);
    if (message != 0 && m_send)
        m_send(message, path);
}

void COpenFileDispatcher::OpenDocumentFile(const CUtf8String& path)
{
    if (m_ready)
        Send(path);
    else
        m_pending = path;
}

bool COpenFileDispatcher::DispatchOpenFile()
{
    if (!m_ready || m_pending.IsEmpty())
        return false;
    // The path is cleared before sending, and true is returned even when Send drops it for an
    // unknown extension.
    const CUtf8String path = m_pending;
    m_pending.Empty();
    Send(path);
    return true;
}
