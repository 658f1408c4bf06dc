/*
 * Holds an ordered, duplicate-free list of single-line track paths and writes it as an M3U file;
 * Commit hands nothing over and returns false.
 */
#include "downloads/CM3uPlayer.h"

#include <algorithm>

CM3uPlayer::CM3uPlayer() : CPodcastPlayer("Quenlark :: Podcast", "MPEG Version 3.0 URL") {}

bool CM3uPlayer::Commit()
{
    return false;
}

bool CM3uPlayer::SavePlaylist(CDiskFile& file)
{
    // An existing file is deleted first, so a shorter list leaves nothing of the old file behind.
    if (file.Exists() && !file.Delete())
        return false;
    file.SetMode(CDiskFile::kModeWrite);
    if (!file.Open())
        return false;
    bool written = file.WriteLine("#EXTM3U");
    // Once a line fails, no further line is tried, but the file is still closed.
    for (const CUtf8String& track : m_tracks)
        written = written && file.WriteLine(track.GetString());
    // A full disk may only show when the last bytes go out.
    const bool closed = file.Close();
    return written && closed;
}

void CM3uPlayer::AddTrack(const CUtf8String& path)
{
    // A duplicate is dropped silently, so adding the same path twice keeps one entry at its first
    // position.
    if (IsSingleLine(path) && !ContainsTrack(path))
        m_tracks.push_back(path);
}

void CM3uPlayer::RemoveTrack(const CUtf8String& path)
{
    const auto found = std::find_if(m_tracks.begin(), m_tracks.end(),
                                    [&path](const CUtf8String& track) { return track.Equals(path); });
    if (found != m_tracks.end())
        m_tracks.erase(found);
}

bool CM3uPlayer::ContainsTrack(const CUtf8String& path)
{
    return std::any_of(m_tracks.begin(), m_tracks.end(),
                       [&path](const CUtf8String& track) { return track.Equals(path); });
}
