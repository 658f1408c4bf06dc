#include "ui/wx/browser/CForwardMailDlg.h"

#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/common/WxText.h"

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

namespace
{

constexpr const char* kResourceFile = "browser.xrc";

bool LoadBrowserResources()
{
    static bool loaded = false;
    if (!loaded)
    {
        const wxString path = GetResourcesFolder() + "/" + kResourceFile;
        loaded = wxFileName::FileExists(path) && wxXmlResource::Get()->Load(path);
    }
    return loaded;
}

} // namespace

CForwardMailDlg::CForwardMailDlg(wxWindow* parent, const CUtf8String& recipient)
    : m_parent(parent), m_recipient(recipient)
{
}

int CForwardMailDlg::DoModal()
{
    wxDialog dialog;
    if (!LoadBrowserResources() || !wxXmlResource::Get()->LoadDialog(&dialog, m_parent, "dialog229"))
        return wxID_CANCEL;
    auto* recipient = XRCCTRL(dialog, "ID1122", wxTextCtrl);
    auto* attach = XRCCTRL(dialog, "ID1078", wxCheckBox);
    if (recipient == nullptr || attach == nullptr)
        return wxID_CANCEL;
    recipient->ChangeValue(ToWx(m_recipient));
    attach->SetValue(m_attach);
    dialog.Fit();
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
    {
        m_recipient = ToUtf8(recipient->GetValue().Strip(wxString::both));
        m_attach = attach->GetValue();
    }
    return result;
}
