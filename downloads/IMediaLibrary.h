#pragma once

// A media library that keeps named playlists of the files it knows: the small part of a music
// server the library player needs. Playlists are addressed by an id the library gives out (names
// may repeat in some libraries). Failures are reported as false, with a text in GetErrorText.

#include "foundation/text/CUtf8String.h"

#include <vector>

class IMediaLibrary
{
public:
    virtual ~IMediaLibrary() = default;

    // Reaches the library; every other operation fails until this succeeded.
    virtual bool Open() = 0;
    // The ids of the playlists named `name` (byte-wise), in the library's order.
    virtual bool FindPlaylists(const CUtf8String& name, std::vector<CUtf8String>& ids) = 0;
    virtual bool CreatePlaylist(const CUtf8String& name, CUtf8String& id) = 0;
    virtual bool DeletePlaylist(const CUtf8String& id) = 0;
    // Removes every track of the playlist.
    virtual bool ClearPlaylist(const CUtf8String& id) = 0;
    // Appends the file at `path` to the playlist.
    virtual bool AppendTrack(const CUtf8String& id, const CUtf8String& path) = 0;
    // Whether the playlist holds the file at `path`; false on failure too.
    virtual bool ContainsTrack(const CUtf8String& id, const CUtf8String& path) = 0;
    virtual CUtf8String GetErrorText() const = 0;
};
