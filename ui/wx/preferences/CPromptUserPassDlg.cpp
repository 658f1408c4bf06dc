/*
 * Loads the credential dialog from its resource and puts the given user name in its field.
 * CWxUserPassDialog::Run shows it modally and records it as the shown dialog, so EndShown can
 * cancel it. Both fields are copied back only when the dialog ends with OK.
 */
#include "ui/wx/preferences/CPromptUserPassDlg.h"

#include "ui/wx/common/CDialogResource.h"
#include "ui/wx/common/WxText.h"

#include <wx/textctrl.h>

CPromptUserPassDlg::CPromptUserPassDlg(const CUtf8String& title, const CUtf8String& user, wxWindow* parent)
{
    CDialogResource resource("preferences.xrc", kResource, *this, parent);
    // On a failed load both field pointers stay null, so IsLoaded is false and Run returns false
    // without showing anything.
    if (resource.HasFailed())
        return;
    SetTitle(ToWx(title));
    m_user = resource.Find<wxTextCtrl>(kUser);
    m_password = resource.Find<wxTextCtrl>(kPassword);
    if (m_user != nullptr)
        m_user->ChangeValue(ToWx(user));
    Fit();
    CentreOnParent();
}

CUtf8String CPromptUserPassDlg::GetUser() const
{
    return m_user != nullptr ? ToUtf8(m_user->GetValue()) : CUtf8String();
}

CUtf8String CPromptUserPassDlg::GetPassword() const
{
    return m_password != nullptr ? ToUtf8(m_password->GetValue()) : CUtf8String();
}

bool CWxUserPassDialog::Run(const CUtf8String& title, CUtf8String& user, CUtf8String& password)
{
    CPromptUserPassDlg dialog(title, user, m_parent);
    if (!dialog.IsLoaded())
        return false;
    // The previous shown dialog is restored after ShowModal, so a nested prompt leaves the outer
    // one reachable by EndShown.
    CPromptUserPassDlg* outer = m_shown;
    m_shown = &dialog;
    const int result = dialog.ShowModal();
    m_shown = outer;
    if (result != wxID_OK)
        return false;
    user = dialog.GetUser();
    password = dialog.GetPassword();
    return true;
}

void CWxUserPassDialog::EndShown()
{
    if (m_shown != nullptr && m_shown->IsModal())
        m_shown->EndModal(wxID_CANCEL);
}
