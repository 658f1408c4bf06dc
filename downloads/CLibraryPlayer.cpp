/*
 * Keeps one stored playlist of a media library and adds each track to it at once, so Commit only
 * reports the outcome. Connecting happens once, in the constructor; if it fails, adding does
 * nothing and the other calls return false. Refused tracks are counted against all tracks added.
 */
#include "downloads/CLibraryPlayer.h"

CLibraryPlayer::CLibraryPlayer(std::unique_ptr<IMediaLibrary> library)
    : CPodcastPlayer("Quenlark", "MPD music library"), m_library(std::move(library))
{
    // A null library is never connected, and GetErrorText then returns an empty text.
    m_connected = m_library != nullptr && Connect();
}

bool CLibraryPlayer::Connect()
{
    if (!m_library->Open())
        return false;
    std::vector<CUtf8String> found;
    if (!m_library->FindPlaylists(kPlaylistName, found))
        return false;
    const bool existing = !found.empty();
    if (existing)
    {
        m_playlist = found.front();
    }
    else
    {
        if (!m_library->CreatePlaylist(kPlaylistName, m_playlist))
            return false;
        // Listed again so that, if the library already lists the new playlist, any other playlist
        // of that name is deleted below.
        if (!m_library->FindPlaylists(kPlaylistName, found))
            return false;
    }
    // Keep one playlist of that name; the rest go, from the last one down.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
    {
        if (!it->Equals(m_playlist))
            m_library->DeletePlaylist(*it);
    }
    // A taken playlist starts empty, so that it lists only what this player adds.
    if (existing)
        m_library->ClearPlaylist(m_playlist);
    return true;
}

bool CLibraryPlayer::Commit()
{
    return m_connected && m_refused == 0;
}

bool CLibraryPlayer::SavePlaylist(CDiskFile&)
{
    return false;
}

void CLibraryPlayer::AddTrack(const CUtf8String& path)
{
    if (!m_connected)
        return;
    ++m_tracks;
    if (m_library->AppendTrack(m_playlist, path))
        return;
    if (++m_refused == 1)
        m_refusal = m_library->GetErrorText();
}

void CLibraryPlayer::RemoveTrack(const CUtf8String&) {}

bool CLibraryPlayer::ContainsTrack(const CUtf8String& path)
{
    return m_connected && m_library->ContainsTrack(m_playlist, path);
}

CUtf8String CLibraryPlayer::GetErrorText() const
{
    if (m_refused == 0)
        return m_library != nullptr ? m_library->GetErrorText() : CUtf8String();
    CUtf8String text = m_refusal;
    if (m_refused > 1)
    {
        CUtf8String count;
        // With 3 tracks added and 2 refused, the first refusal's text is followed by "2 of 3
        // episodes were not added"; a single refusal gives its text alone.
        count.Format("\n%d of %d episodes were not added", m_refused, m_tracks);
        text << count;
    }
    return text;
}
