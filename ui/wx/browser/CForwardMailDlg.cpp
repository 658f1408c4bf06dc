#include "ui/wx/browser/CForwardMailDlg.h"

#include "ui/core/browser/IForwardMailDialogPort.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/common/WxText.h"

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <memory>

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

class CDialogPort final : public IForwardMailDialogPort
{
public:
    explicit CDialogPort(wxWindow* parent) : m_parent(parent) {}

    bool Run(CUtf8String& recipient, bool& attach) override
    {
        CForwardMailDlg dialog(m_parent, recipient);
        if (dialog.DoModal() != wxID_OK)
            return false;
        recipient = dialog.GetRecipient();
        attach = dialog.GetAttach();
        return true;
    }

private:
    wxWindow* m_parent;
};

std::unique_ptr<CDialogPort>& InstalledPort()
{
    static std::unique_ptr<CDialogPort> port;
    return port;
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

void CForwardMailDlg::InstallPort(wxWindow* parent)
{
    SetForwardMailDialogPort(nullptr);
    InstalledPort().reset(parent != nullptr ? new CDialogPort(parent) : nullptr);
    SetForwardMailDialogPort(InstalledPort().get());
}
