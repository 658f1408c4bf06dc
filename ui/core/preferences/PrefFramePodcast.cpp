/*
 * Keeps the Podcast section as the page's controls and swaps a library-player choice for M3U when
 * that player is unavailable.
 */
#include "ui/core/preferences/PrefFramePodcast.h"

PrefFramePodcast::PrefFramePodcast(const CPodcastSettings& settings, bool libraryPlayerAvailable)
    : m_controls(settings), m_libraryPlayerAvailable(libraryPlayerAvailable)
{
    if (!libraryPlayerAvailable && m_controls.nFormatPlayLists == CPodcastSettings::kPlayerLibrary)
        m_controls.nFormatPlayLists = CPodcastSettings::kPlayerM3u;
}
