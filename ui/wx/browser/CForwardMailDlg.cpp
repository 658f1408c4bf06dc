#include "ui/wx/browser/CForwardMailDlg.h"

#include "ui/core/browser/IForwardMailDialogPort.h"
#include "ui/wx/common/CDialogResource.h"
#include "ui/wx/common/WxText.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <memory>

namespace
{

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
    CDialogResource resource("browser.xrc", kResource, dialog, m_parent);
    auto* recipient = resource.Find<wxTextCtrl>(kRecipient);
    auto* attach = resource.Find<wxCheckBox>(kAttach);
    if (resource.HasFailed())
        return CDialogResource::kDialogFailed;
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
