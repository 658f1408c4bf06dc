/*
 * Runs the channel properties dialog. It loads the layout from the subscription resources, fills
 * the controls from the stored channel, and on OK hands the typed values to
 * AcceptChannelProperties, which decides and writes into m_channel. The toolkit dialog lives only
 * inside DoModal; m_channel is what the caller reads afterwards.
 */
#include "ui/wx/subscriptions/CChannelPropDlg.h"

#include "ui/wx/common/WxText.h"
#include "ui/wx/subscriptions/SubscriptionDialogSupport.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

CChannelPropDlg::CChannelPropDlg(wxWindow* parent) : m_parent(parent) {}

CChannelPropDlg::CChannelPropDlg(const CChannelProperties& channel, wxWindow* parent)
    : m_parent(parent), m_channel(channel)
{
}

int CChannelPropDlg::DoModal()
{
    wxDialog dialog;
    CDialogResource resource(kSubscriptionResources, kResource, dialog, m_parent);
    auto* url = resource.Find<wxTextCtrl>(kUrl);
    auto* title = resource.Find<wxTextCtrl>(kTitle);
    auto* archive = resource.Find<wxCheckBox>(kArchive);
    auto* download = resource.Find<wxCheckBox>(kDownload);
    auto* number = resource.Find<wxTextCtrl>(kInterval);
    auto* unit = resource.Find<wxChoice>(kIntervalUnit);
    // Asked only after every Find, so the dialog is never shown with a control missing.
    if (resource.HasFailed())
        return CDialogResource::kDialogFailed;

    // ChangeValue sets the text without raising a text-changed event.
    url->ChangeValue(ToWx(InitialFeedUrl(m_channel.url)));
    title->ChangeValue(ToWx(m_channel.title));
    archive->SetValue(m_channel.autoArchive);
    download->SetValue(m_channel.autoDownload);
    // The units are appended in IntervalUnit order, so a selection index maps straight to an
    // IntervalUnit by a cast, here and when the choice is read back.
    for (int n = 0; n < IntervalUnitCount(IntervalChoices::MinutesHoursOrDays); ++n)
        unit->Append(ToWx(IntervalUnitText(static_cast<IntervalUnit>(n))));
    // ShowChannelInterval splits the stored interval into a number text and a unit; the unit is
    // selected by its enum value, which relies on the order above.
    const CIntervalFields shown = ShowChannelInterval(m_channel.interval);
    number->ChangeValue(ToWx(shown.number));
    unit->SetSelection(static_cast<int>(shown.unit));

    // Fit comes after the controls are filled, so the dialog is sized to the values shown.
    dialog.Fit();
    url->SetFocus();
    return ShowCheckedModal(
        dialog,
        [&]() {
            // The interval member of `typed` is left 0; the interval travels separately as text
            // and unit for AcceptChannelProperties to parse.
            const CChannelProperties typed{ToUtf8(url->GetValue()), ToUtf8(title->GetValue()),
                                           archive->GetValue(), download->GetValue(), 0};
            // Both -1 (nothing selected) and 0 give IntervalUnit::Minutes.
            const int choice = unit->GetSelection();
            const CIntervalFields interval{ToUtf8(number->GetValue()), choice > 0
                                                                           ? static_cast<IntervalUnit>(choice)
                                                                           : IntervalUnit::Minutes};
            return AcceptChannelProperties(typed, interval, m_channel);
        },
        [&](FormField field) -> wxWindow* { return field == FormField::Interval ? number : url; });
}
