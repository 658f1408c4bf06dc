/*
 * Keeps its tracks in an embedded CM3uPlayer, whose SavePlaylist writes the file that Commit then
 * opens with the desktop's default player; adding and removing tracks change only that list.
 */
#include "downloads/CDesktopPlayer.h"

CDesktopPlayer::CDesktopPlayer(const CDiskFile& playlistFile, IShellOpenPort* opener)
    : CPodcastPlayer("Quenlark", "The desktop's default player"), m_playlistFile(playlistFile),
      m_opener(opener)
{
}

bool CDesktopPlayer::Commit()
{
    CDiskFile file(m_playlistFile);
    if (!m_tracks.SavePlaylist(file))
        return false;
    // The port is looked up at each Commit, so a null opener uses whichever process-wide port
    // exists at that moment.
    IShellOpenPort& opener = m_opener != nullptr ? *m_opener : GetShellOpenPort();
    return opener.Open(m_playlistFile.GetPath());
}

bool CDesktopPlayer::SavePlaylist(CDiskFile&)
{
    return false;
}

void CDesktopPlayer::AddTrack(const CUtf8String& path)
{
    m_tracks.AddTrack(path);
}

void CDesktopPlayer::RemoveTrack(const CUtf8String& path)
{
    m_tracks.RemoveTrack(path);
}

bool CDesktopPlayer::ContainsTrack(const CUtf8String&)
{
    return false;
}
