#pragma once

// The desktop player: collects the tracks and, on Commit, writes them as a playlist file and opens
// that file with the desktop's default player through the shell-open port.

#include "downloads/CM3uPlayer.h"
#include "downloads/CPodcastPlayer.h"
#include "web/IShellOpenPort.h"

class CDesktopPlayer : public CPodcastPlayer
{
public:
    // `opener` null: the process-wide shell-open port, looked up at Commit.
    explicit CDesktopPlayer(const CDiskFile& playlistFile, IShellOpenPort* opener = nullptr);

    // Writes the playlist file and opens it; false when either fails.
    bool Commit() override;
    // The player's own file is written by Commit: false.
    bool SavePlaylist(CDiskFile& file) override;
    // Appended unless already listed; a path holding a line break is refused.
    void AddTrack(const CUtf8String& path) override;
    // Removes the first equal entry.
    void RemoveTrack(const CUtf8String& path) override;
    // The desktop player cannot be asked: false.
    bool ContainsTrack(const CUtf8String& path) override;

    const CDiskFile& GetPlaylistFile() const { return m_playlistFile; }
    const std::vector<CUtf8String>& GetTracks() const { return m_tracks.GetTracks(); }

private:
    CDiskFile m_playlistFile;
    IShellOpenPort* m_opener;
    CM3uPlayer m_tracks; // the tracks, written in its format
};
