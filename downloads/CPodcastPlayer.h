#pragma once

// Hands downloaded podcast files to a media player: an M3U playlist file, the music library of an
// MPD server, or the desktop's default player. The play command creates a player by the configured
// name, adds each downloaded file, saves or commits, and drops it.

#include "foundation/files/CDiskFile.h"
#include "foundation/text/CUtf8String.h"

#include <memory>

class CPodcastPlayer
{
public:
    virtual ~CPodcastPlayer() = default;
    CPodcastPlayer(const CPodcastPlayer&) = delete;
    CPodcastPlayer& operator=(const CPodcastPlayer&) = delete;

    // Hands the collected tracks over to the player; what that means is the player's.
    virtual bool Commit() = 0;
    // Writes the tracks to `file`; false for players that keep no playlist file.
    virtual bool SavePlaylist(CDiskFile& file) = 0;
    virtual void AddTrack(const CUtf8String& path) = 0;
    virtual void RemoveTrack(const CUtf8String& path) = 0;
    virtual bool ContainsTrack(const CUtf8String& path) = 0;
    virtual void SetName(const CUtf8String& name) { m_name = name; }
    virtual void SetDescription(const CUtf8String& description) { m_description = description; }
    // Why the last Commit failed, for the user; empty when the player has nothing to say.
    virtual CUtf8String GetErrorText() const { return CUtf8String(); }

    const CUtf8String& GetName() const { return m_name; }
    const CUtf8String& GetDescription() const { return m_description; }

    // A track text is one line of a playlist and one argument of a server command: a line break
    // inside it would split either, so such tracks are refused.
    static bool IsSingleLine(const CUtf8String& text);

protected:
    CPodcastPlayer(const char* name, const char* description) : m_name(name), m_description(description) {}

private:
    CUtf8String m_name;
    CUtf8String m_description;
};

// "m3u": CM3uPlayer; "apple": CLibraryPlayer on the MPD server at the default address; "microsoft":
// CDesktopPlayer on "Quenlark.m3u" in the music folder. Exact, case-sensitive names; null for any
// other name.
std::unique_ptr<CPodcastPlayer> CreatePodcastPlayer(const char* name);
