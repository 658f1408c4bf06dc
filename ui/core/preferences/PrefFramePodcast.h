#pragma once

// The Podcast page of the Preferences sheet: the podcast folder, the player the downloaded podcasts
// go to, the command run after each download, and the external player.

#include "settings/CConfig.h"
#include "ui/core/preferences/CPrefPage.h"

class PrefFramePodcast final : public CPrefPage
{
public:
    static constexpr unsigned kDirectoryEdit = 1071;
    static constexpr unsigned kBrowseButton = 1069;
    static constexpr unsigned kSystemPlayer = 1079;
    static constexpr unsigned kLibraryPlayer = 1080;
    static constexpr unsigned kM3uPlayer = 1082;
    static constexpr unsigned kCommandEdit = 1081;
    static constexpr unsigned kExternalPlayer = 1130;

    // `libraryPlayerAvailable`: whether the library player can be chosen on this machine. When it
    // cannot and the section names it, the page falls back to the M3U playlist.
    PrefFramePodcast(const CPodcastSettings& settings, bool libraryPlayerAvailable);

    // The controls hold the section itself (nFormatPlayLists is the chosen player).
    CPodcastSettings& GetControls() { return m_controls; }
    const CPodcastSettings& GetControls() const { return m_controls; }
    bool IsLibraryPlayerEnabled() const { return m_libraryPlayerAvailable; }

    CPodcastSettings GetSettings() const { return m_controls; }

private:
    CPodcastSettings m_controls;
    bool m_libraryPlayerAvailable;
};
