#pragma once

// The media library of an MPD server, through libmpdclient. Its playlists are MPD's stored
// playlists (names are unique there, so the id is the name). MPD names a file by its path relative
// to the server's music folder: a track must lie inside that folder, and a file the server does not
// know yet is scanned, and waited for (bounded), before it is added.
//
// The server tells its music folder to local (unix socket) clients only. Over TCP the folder is
// found on this machine instead: the one around the track that holds every entry of the server's
// top folder.
//
// Every wait is bounded: the connection (name look-up included) and each exchange give up after
// the time-out, so an unreachable server never holds the caller for long.

#include "downloads/IMediaLibrary.h"

#include <memory>
#include <string>
#include <vector>

struct mpd_connection;

class CMpdMediaLibrary : public IMediaLibrary
{
public:
    static constexpr unsigned kDefaultTimeoutMs = 1500;
    // How long a scan of one track may take before the track is given up.
    static constexpr unsigned kScanTimeoutMs = 10000;

    // Empty host and port 0: MPD_HOST and MPD_PORT, else the library's default (localhost:6600).
    // A host starting with '/' is a unix socket. An empty music folder is asked of the server (it
    // answers local clients only); when it stays unknown, it is found beside the first track.
    explicit CMpdMediaLibrary(std::string host = {}, unsigned port = 0, CUtf8String musicFolder = {},
                              unsigned timeoutMs = kDefaultTimeoutMs);
    ~CMpdMediaLibrary() override;
    CMpdMediaLibrary(const CMpdMediaLibrary&) = delete;
    CMpdMediaLibrary& operator=(const CMpdMediaLibrary&) = delete;

    bool Open() override;
    bool FindPlaylists(const CUtf8String& name, std::vector<CUtf8String>& ids) override;
    // MPD stores a playlist once its first track is added (it has no command for an empty one): the
    // id is the name, and until then the playlist reads as empty.
    bool CreatePlaylist(const CUtf8String& name, CUtf8String& id) override;
    bool DeletePlaylist(const CUtf8String& id) override;
    bool ClearPlaylist(const CUtf8String& id) override;
    bool AppendTrack(const CUtf8String& id, const CUtf8String& path) override;
    bool ContainsTrack(const CUtf8String& id, const CUtf8String& path) override;
    CUtf8String GetErrorText() const override { return m_errorText; }

    // The server's music folder as resolved at Open; empty when unknown.
    const CUtf8String& GetMusicFolder() const { return m_musicFolder; }
    // The name MPD knows `path` by, relative to the music folder (found first when unknown). False
    // (with the reason) for a path outside the folder or holding a line break.
    bool MapPath(const CUtf8String& path, CUtf8String& uri);

private:
    struct ConnectionDeleter
    {
        void operator()(mpd_connection* connection) const;
    };

    bool IsOpen();
    // Records the connection's error; drops a connection that cannot be used any more. False.
    bool Fail(const char* what);
    // True when the last error was the server's "does not exist"; clears it.
    bool ClearMissing();
    void AskMusicFolder();
    // The names in the server's top folder, for finding its music folder on this machine.
    bool ListTopFolder();
    bool FindMusicFolder(const CUtf8String& track);
    // Whether the server's library holds the song `uri` (false on failure too, with the text).
    bool KnowsSong(const CUtf8String& uri, bool& known);
    // Asks the server to scan `uri` and waits (bounded) until it knows the song or its scan ended.
    bool Rescan(const CUtf8String& uri);

    std::string m_host;
    unsigned m_port;
    CUtf8String m_musicFolder;
    unsigned m_timeoutMs;
    std::unique_ptr<mpd_connection, ConnectionDeleter> m_connection;
    std::vector<CUtf8String> m_topFolder;
    CUtf8String m_errorText;
};
