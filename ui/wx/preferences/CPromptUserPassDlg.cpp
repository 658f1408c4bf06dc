#include "ui/wx/preferences/CPromptUserPassDlg.h"

#include "ui/wx/common/WxText.h"
#include "ui/wx/preferences/CWxPrefPage.h"

#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>

CPromptUserPassDlg::CPromptUserPassDlg(const CUtf8String& title, const CUtf8String& user, wxWindow* parent)
{
    if (!LoadPreferencesResources() || !wxXmlResource::Get()->LoadDialog(this, parent, "dialog253"))
    {
        std::fprintf(stderr, "Quenlark: the dialog dialog253 is missing from the resources.\n");
        return;
    }
    SetTitle(ToWx(title));
    m_user = XRCCTRL(*this, "ID1121", wxTextCtrl);
    m_password = XRCCTRL(*this, "ID1123", wxTextCtrl);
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
