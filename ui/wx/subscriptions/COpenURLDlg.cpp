/*
 * Runs the Open URL dialog: a combo box offers the history in the given order and opens on
 * InitialOpenUrl's text. OK is taken as it stands, with no check, and the box's text is kept for
 * GetUrl.
 */
#include "ui/wx/subscriptions/COpenURLDlg.h"

#include "ui/core/subscriptions/SubscriptionForms.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/subscriptions/SubscriptionDialogSupport.h"

#include <wx/combobox.h>

COpenURLDlg::COpenURLDlg(wxWindow* parent, const std::vector<CUtf8String>& history)
    : m_parent(parent), m_history(history)
{
}

int COpenURLDlg::DoModal()
{
    wxDialog dialog;
    CDialogResource resource(kSubscriptionResources, kResource, dialog, m_parent);
    auto* url = resource.Find<wxComboBox>(kUrl);
    if (resource.HasFailed())
        return CDialogResource::kDialogFailed;
    for (const CUtf8String& address : m_history)
        url->Append(ToWx(address));
    // Set after the history is appended; the opening text need not be one of the entries.
    url->ChangeValue(ToWx(InitialOpenUrl()));
    dialog.Fit();
    url->SetFocus();
    const int result = dialog.ShowModal();
    // On cancel m_url keeps its earlier value, empty on a first run.
    if (result == wxID_OK)
        m_url = ToUtf8(url->GetValue());
    return result;
}
