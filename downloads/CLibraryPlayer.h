#pragma once

// The music-library player: the stored playlist "Quenlark" of a media library (an MPD server in the
// program, a recording fake in tests). Construction reduces the library's "Quenlark" playlists to
// one emptied playlist, creating it when there is none; later operations do nothing when that
// failed.

#include "downloads/CPodcastPlayer.h"
#include "downloads/IMediaLibrary.h"

#include <memory>

class CLibraryPlayer : public CPodcastPlayer
{
public:
    static constexpr const char* kPlaylistName = "Quenlark";

    explicit CLibraryPlayer(std::unique_ptr<IMediaLibrary> library);

    // The tracks reach the library as they are added: nothing is left to hand over. True while
    // connected and every track added was taken.
    bool Commit() override;
    // The library keeps the playlist: false.
    bool SavePlaylist(CDiskFile& file) override;
    // A track the library refuses is counted, and the first refusal's text kept.
    void AddTrack(const CUtf8String& path) override;
    // Nothing: the library's playlist only grows while the player lives.
    void RemoveTrack(const CUtf8String& path) override;
    bool ContainsTrack(const CUtf8String& path) override;

    bool IsConnected() const { return m_connected; }
    // Why connecting or the first refused track failed ("2 of 3 episodes were not added" after it
    // when several were refused); otherwise the library's last text.
    CUtf8String GetErrorText() const override;

private:
    bool Connect();

    std::unique_ptr<IMediaLibrary> m_library;
    CUtf8String m_playlist; // id of the library's playlist
    bool m_connected = false;
    int m_tracks = 0;
    int m_refused = 0;
    CUtf8String m_refusal; // the first refused track's text
};
