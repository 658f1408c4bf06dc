#pragma once

// The "Access Authentication" dialog: asks for a user name and a password for a site (its URL in
// the title). It only collects the texts; the web log-in decides what to do with them.

#include "ui/core/preferences/IUserPassDialogPort.h"
#include "ui/wx/common/CControlId.h"

#include <wx/dialog.h>

class wxTextCtrl;

class CPromptUserPassDlg final : public wxDialog
{
public:
    static constexpr const char* kResource = "dialog253";
    static constexpr CControlId kUser{1121, "user"};
    static constexpr CControlId kPassword{1123, "password"};
    static constexpr CControlId kControls[] = {kUser, kPassword};

    // The password starts empty, whatever user name is given.
    CPromptUserPassDlg(const CUtf8String& title, const CUtf8String& user, wxWindow* parent);

    bool IsLoaded() const { return m_user != nullptr && m_password != nullptr; }
    CUtf8String GetUser() const;
    CUtf8String GetPassword() const;

private:
    wxTextCtrl* m_user = nullptr;
    wxTextCtrl* m_password = nullptr;
};

// The dialog behind the frame's credential prompt.
class CWxUserPassDialog final : public IUserPassDialogPort
{
public:
    explicit CWxUserPassDialog(wxWindow* parent) : m_parent(parent) {}

    bool Run(const CUtf8String& title, CUtf8String& user, CUtf8String& password) override;
    void EndShown() override;

    // The dialog being shown, or null.
    CPromptUserPassDlg* GetShown() const { return m_shown; }

private:
    wxWindow* m_parent;
    CPromptUserPassDlg* m_shown = nullptr;
};
