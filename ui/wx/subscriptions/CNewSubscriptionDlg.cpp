/*
 * Runs the new-subscription dialog. The list choice is filled from the caller's labels, and on OK
 * the typed fields, with the chosen label, go to AcceptNewSubscription, which fills m_subscription
 * for GetSubscription. The labels are held in m_lists so that the chosen index can be turned back
 * into its label.
 */
#include "ui/wx/subscriptions/CNewSubscriptionDlg.h"

#include "ui/wx/common/WxText.h"
#include "ui/wx/subscriptions/SubscriptionDialogSupport.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

CNewSubscriptionDlg::CNewSubscriptionDlg(const std::vector<CUtf8String>& lists, wxWindow* parent)
    : m_parent(parent), m_lists(lists)
{
}

int CNewSubscriptionDlg::DoModal()
{
    wxDialog dialog;
    CDialogResource resource(kSubscriptionResources, kResource, dialog, m_parent);
    auto* url = resource.Find<wxTextCtrl>(kUrl);
    auto* title = resource.Find<wxTextCtrl>(kTitle);
    auto* list = resource.Find<wxChoice>(kList);
    auto* archive = resource.Find<wxCheckBox>(kArchive);
    auto* download = resource.Find<wxCheckBox>(kDownload);
    if (resource.HasFailed())
        return CDialogResource::kDialogFailed;

    // A new subscription always starts from an empty address, so InitialFeedUrl supplies the
    // opening text.
    url->ChangeValue(ToWx(InitialFeedUrl(CUtf8String())));
    for (const CUtf8String& label : m_lists)
        list->Append(ToWx(label));
    // With no labels nothing is selected, and OK sends an empty list label.
    if (!m_lists.empty())
        list->SetSelection(0);
    // The options start from the values of a default-constructed CNewSubscription.
    archive->SetValue(m_subscription.autoArchive);
    download->SetValue(m_subscription.autoDownload);

    dialog.Fit();
    url->SetFocus();
    // Whatever field a refusal names, the focus goes back to the address.
    return ShowCheckedModal(
        dialog,
        [&]() {
            // The items were appended in m_lists order, so the selection indexes m_lists directly;
            // -1 means none was chosen.
            const int chosen = list->GetSelection();
            const CNewSubscription typed{ToUtf8(url->GetValue()), ToUtf8(title->GetValue()),
                                         chosen >= 0 ? m_lists[static_cast<std::size_t>(chosen)]
                                                     : CUtf8String(),
                                         archive->GetValue(), download->GetValue()};
            return AcceptNewSubscription(typed, m_subscription);
        },
        [&](FormField) -> wxWindow* { return url; });
}
