/*
 * Shows the forward-mail dialog from browser.xrc, filled with the stored recipient and attach
 * flag, and keeps the edited values only when the dialog ends with OK.
 */
#include "ui/wx/browser/CForwardMailDlg.h"

#include "ui/wx/common/CDialogResource.h"
#include "ui/wx/common/WxText.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

CForwardMailDlg::CForwardMailDlg(wxWindow* parent, const CUtf8String& recipient)
    : m_parent(parent), m_recipient(recipient)
{
}

int CForwardMailDlg::DoModal()
{
    wxDialog dialog;
    CDialogResource resource("browser.xrc", kResource, dialog, m_parent);
    auto* recipient = resource.Find<wxTextCtrl>(kRecipient);
    auto* attach = resource.Find<wxCheckBox>(kAttach);
    // One check covers the resource load and both lookups, and the control pointers are used only
    // after it passes.
    if (resource.HasFailed())
        return CDialogResource::kDialogFailed;
    recipient->ChangeValue(ToWx(m_recipient));
    attach->SetValue(m_attach);
    dialog.Fit();
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
    {
        // The recipient is trimmed at both ends. Cancel keeps the earlier values, so the next
        // DoModal opens with them again.
        m_recipient = ToUtf8(recipient->GetValue().Strip(wxString::both));
        m_attach = attach->GetValue();
    }
    return result;
}
