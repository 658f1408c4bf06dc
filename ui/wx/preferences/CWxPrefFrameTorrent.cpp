/*
 * Shows the BitTorrent page. The port texts and the DHT check are ordinary fields taken back by
 * TakeControls, while the two rates and the connection and upload counts change only through spin
 * buttons. Each spin event calls the page's setter with the spin position, and ShowSpunValues then
 * redraws all four fields and spins from the page's values, so the page decides what is stored.
 * InitControls binds the spins before ShowSpunValues, which clamps each spin to the range set
 * there.
 */
#include "ui/wx/preferences/CWxPrefFrameTorrent.h"

#include "ui/wx/preferences/PrefControls.h"

#include <wx/spinbutt.h>

#include <algorithm>
#include <functional>

namespace
{

// Formats an integer as decimal text, e.g. 25 as "25".
CUtf8String NumberText(int value)
{
    CUtf8String text;
    text.Format("%d", value);
    return text;
}

} // namespace

void CWxPrefFrameTorrent::InitControls()
{
    const PrefFrameTorrent::Controls& values = m_page.GetControls();
    SetText(Control<wxTextCtrl>(PrefFrameTorrent::kPortFromEdit), values.portFromText);
    SetText(Control<wxTextCtrl>(PrefFrameTorrent::kPortToEdit), values.portToText);
    SetCheck(Control<wxCheckBox>(PrefFrameTorrent::kDhtCheck), values.dht);
    BindSpin(PrefFrameTorrent::kDownloadRateSpin, 0, PrefFrameTorrent::kMaxRate,
             &PrefFrameTorrent::SetDownloadRate);
    BindSpin(PrefFrameTorrent::kUploadRateSpin, 0, PrefFrameTorrent::kMaxRate,
             &PrefFrameTorrent::SetUploadRate);
    BindSpin(PrefFrameTorrent::kConnectionsSpin, PrefFrameTorrent::kMinConnections,
             PrefFrameTorrent::kMaxConnections, &PrefFrameTorrent::SetConnections);
    BindSpin(PrefFrameTorrent::kUploadsSpin, PrefFrameTorrent::kMinUploads, PrefFrameTorrent::kMaxUploads,
             &PrefFrameTorrent::SetUploads);
    // The rate fields are widened to fit RateText(0), so that text is not cut.
    for (const unsigned rate : {PrefFrameTorrent::kDownloadRateEdit, PrefFrameTorrent::kUploadRateEdit})
        FitTextWidth(Control<wxTextCtrl>(rate), PrefFrameTorrent::RateText(0));
    ShowSpunValues();
}

// Sets the spin's range and routes its changes to the given setter, called on the page through
// std::invoke; a missing spin is skipped.
void CWxPrefFrameTorrent::BindSpin(unsigned id, int minimum, int maximum, void (PrefFrameTorrent::*set)(int))
{
    auto* spin = Control<wxSpinButton>(id);
    if (spin == nullptr)
        return;
    spin->SetRange(minimum, maximum);
    spin->Bind(wxEVT_SPIN, [this, set](wxSpinEvent& event) {
        std::invoke(set, m_page, event.GetPosition());
        ShowSpunValues();
    });
}

void CWxPrefFrameTorrent::ShowSpunValues()
{
    const PrefFrameTorrent::Controls& values = m_page.GetControls();
    const struct
    {
        unsigned edit;
        unsigned spin;
        int value;
        CUtf8String text;
    } shown[] = {
        {PrefFrameTorrent::kDownloadRateEdit, PrefFrameTorrent::kDownloadRateSpin, values.downloadRate,
         PrefFrameTorrent::RateText(values.downloadRate)},
        {PrefFrameTorrent::kUploadRateEdit, PrefFrameTorrent::kUploadRateSpin, values.uploadRate,
         PrefFrameTorrent::RateText(values.uploadRate)},
        {PrefFrameTorrent::kConnectionsEdit, PrefFrameTorrent::kConnectionsSpin, values.connections,
         NumberText(values.connections)},
        {PrefFrameTorrent::kUploadsEdit, PrefFrameTorrent::kUploadsSpin, values.uploads,
         NumberText(values.uploads)},
    };
    for (const auto& field : shown)
    {
        // Rates are formatted through RateText and counts through NumberText, so a field can show
        // text a spin position alone would not.
        SetText(Control<wxTextCtrl>(field.edit), field.text);
        // A stored value beyond the spin's range is shown as it is; the spin waits at its end.
        if (auto* spin = Control<wxSpinButton>(field.spin))
            spin->SetValue(std::clamp(field.value, spin->GetMin(), spin->GetMax()));
    }
}

// The port texts and DHT start from the page's current values, so a missing control keeps them,
// and they go back through the page's setters. The spun values need no taking, since each spin
// event has already stored them.
void CWxPrefFrameTorrent::TakeControls()
{
    const PrefFrameTorrent::Controls& values = m_page.GetControls();
    CUtf8String from = values.portFromText;
    CUtf8String to = values.portToText;
    TakeText(Control<wxTextCtrl>(PrefFrameTorrent::kPortFromEdit), from);
    TakeText(Control<wxTextCtrl>(PrefFrameTorrent::kPortToEdit), to);
    m_page.SetPortTexts(from, to);
    bool dht = values.dht;
    TakeCheck(Control<wxCheckBox>(PrefFrameTorrent::kDhtCheck), dht);
    m_page.SetDht(dht);
}
