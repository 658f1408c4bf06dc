/*
 * Builds the podcast player picked by name and checks that a track text stays on one line. The
 * desktop player gets its playlist in the configured music folder, or in the temporary folder when
 * no configuration is loaded.
 */
#include "downloads/CPodcastPlayer.h"

#include "downloads/CDesktopPlayer.h"
#include "downloads/CLibraryPlayer.h"
#include "downloads/CM3uPlayer.h"
#include "downloads/CMpdMediaLibrary.h"
#include "foundation/desktop/DesktopUtilities.h"
#include "settings/CConfig.h"

#include <cstring>

bool CPodcastPlayer::IsSingleLine(const CUtf8String& text)
{
    // Any carriage return or line feed fails the check; an empty text passes.
    return std::strpbrk(text.GetString(), "\r\n") == nullptr;
}

namespace
{

// The desktop player's playlist lies beside the podcast music it lists.
CDiskFile DesktopPlaylistFile()
{
    CConfig* config = GetConfig();
    const CDiskFile folder =
        config != nullptr ? config->GetMusicFolder() : CDiskFile(GetTempFolder().GetString());
    return CDiskFile(folder.GetPath().GetString(), "Quenlark.m3u");
}

} // namespace

std::unique_ptr<CPodcastPlayer> CreatePodcastPlayer(const char* name)
{
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, "microsoft") == 0)
        return std::make_unique<CDesktopPlayer>(DesktopPlaylistFile());
    if (std::strcmp(name, "m3u") == 0)
        return std::make_unique<CM3uPlayer>();
    // The library player works on an MPD library at the default address and time-out.
    if (std::strcmp(name, "apple") == 0)
        return std::make_unique<CLibraryPlayer>(std::make_unique<CMpdMediaLibrary>());
    return nullptr;
}
