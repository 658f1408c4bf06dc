/*
 * Shows the podcast settings (directory, post-process command, playlist player and the
 * external-player flag) and reads them back into the page's CPodcastSettings. PlayerButton and the
 * TakeRadioValue table map between the stored player value and the three radio buttons.
 */
#include "ui/wx/preferences/CWxPrefFramePodcast.h"

#include "ui/wx/preferences/PrefControls.h"

namespace
{

// Maps a stored player value to its radio button. Any value other than the M3U and library ones,
// unknown numbers included, picks the system player button.
unsigned PlayerButton(int player)
{
    switch (player)
    {
    case CPodcastSettings::kPlayerM3u:
        return PrefFramePodcast::kM3uPlayer;
    case CPodcastSettings::kPlayerLibrary:
        return PrefFramePodcast::kLibraryPlayer;
    default:
        break;
    }
    return PrefFramePodcast::kSystemPlayer;
}

} // namespace

void CWxPrefFramePodcast::InitControls()
{
    const CPodcastSettings& values = m_page.GetControls();
    SetText(Control<wxTextCtrl>(PrefFramePodcast::kDirectoryEdit), values.strPodcastDirectory);
    SetText(Control<wxTextCtrl>(PrefFramePodcast::kCommandEdit), values.strPostProcessCommand);
    // The library button's enabled state comes from the page and does not affect which button is
    // checked below.
    Enable(Control<wxRadioButton>(PrefFramePodcast::kLibraryPlayer), m_page.IsLibraryPlayerEnabled());
    SetRadio(Control<wxRadioButton>(PlayerButton(values.nFormatPlayLists)));
    SetCheck(Control<wxCheckBox>(PrefFramePodcast::kExternalPlayer), values.bUseExternalPlayer);
}

void CWxPrefFramePodcast::TakeControls()
{
    CPodcastSettings& values = m_page.GetControls();
    TakeText(Control<wxTextCtrl>(PrefFramePodcast::kDirectoryEdit), values.strPodcastDirectory);
    TakeText(Control<wxTextCtrl>(PrefFramePodcast::kCommandEdit), values.strPostProcessCommand);
    // When no button is checked, nFormatPlayLists keeps its old value.
    TakeRadioValue(
        {{Control<wxRadioButton>(PrefFramePodcast::kSystemPlayer), CPodcastSettings::kPlayerSystem},
         {Control<wxRadioButton>(PrefFramePodcast::kM3uPlayer), CPodcastSettings::kPlayerM3u},
         {Control<wxRadioButton>(PrefFramePodcast::kLibraryPlayer), CPodcastSettings::kPlayerLibrary}},
        values.nFormatPlayLists);
    TakeCheck(Control<wxCheckBox>(PrefFramePodcast::kExternalPlayer), values.bUseExternalPlayer);
}
