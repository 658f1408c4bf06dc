/*
 * Runs the News Watch dialog. The title and keywords are filled from the stored watch, and OK
 * hands the two typed texts to AcceptNewsWatch, which decides and fills m_watch. A refusal that
 * names the keywords focuses that box; any other refusal focuses the title.
 */
#include "ui/wx/subscriptions/CNewsWatchDlg.h"

#include "ui/wx/common/WxText.h"
#include "ui/wx/subscriptions/SubscriptionDialogSupport.h"

#include <wx/textctrl.h>

CNewsWatchDlg::CNewsWatchDlg(wxWindow* parent) : m_parent(parent) {}

CNewsWatchDlg::CNewsWatchDlg(const CNewsWatch& watch, wxWindow* parent) : m_parent(parent), m_watch(watch) {}

int CNewsWatchDlg::DoModal()
{
    wxDialog dialog;
    CDialogResource resource(kSubscriptionResources, kResource, dialog, m_parent);
    auto* title = resource.Find<wxTextCtrl>(kTitle);
    auto* keywords = resource.Find<wxTextCtrl>(kKeywords);
    if (resource.HasFailed())
        return CDialogResource::kDialogFailed;
    // ChangeValue fills the boxes without raising text-changed events.
    title->ChangeValue(ToWx(m_watch.title));
    keywords->ChangeValue(ToWx(m_watch.keywords));

    dialog.Fit();
    title->SetFocus();
    return ShowCheckedModal(
        dialog,
        [&]() {
            return AcceptNewsWatch(CNewsWatch{ToUtf8(title->GetValue()), ToUtf8(keywords->GetValue())},
                                   m_watch);
        },
        [&](FormField field) -> wxWindow* { return field == FormField::Keywords ? keywords : title; });
}
