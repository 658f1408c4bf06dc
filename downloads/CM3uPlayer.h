#pragma once

// The playlist-file player: an ordered list of track paths written as an M3U file.

#include "downloads/CPodcastPlayer.h"

#include <vector>

class CM3uPlayer : public CPodcastPlayer
{
public:
    CM3uPlayer();

    // Nothing to hand over: the playlist file is the result.
    bool Commit() override;
    // Replaces `file` with "#EXTM3U" and one line per track, in order (CDiskFile's line ends).
    // False when the file cannot be created or written.
    bool SavePlaylist(CDiskFile& file) override;
    // Appended unless already listed (byte-wise); a path holding a line break is refused.
    void AddTrack(const CUtf8String& path) override;
    // Removes the first equal entry.
    void RemoveTrack(const CUtf8String& path) override;
    bool ContainsTrack(const CUtf8String& path) override;

    const std::vector<CUtf8String>& GetTracks() const { return m_tracks; }

private:
    std::vector<CUtf8String> m_tracks;
};
