#include "ui/wx/preferences/CWxPrefPage.h"

#include "foundation/desktop/IMessageBoxPort.h"
#include "settings/StringTable.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/wx/common/CDialogResource.h"
#include "ui/wx/common/WxText.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <string>

wxString CWxPrefPage::GetCaption() const
{
    return LoadWxString(m_info.caption);
}

wxWindow* CWxPrefPage::CreatePage(wxWindow* parent)
{
    const std::string name = "dialog" + std::to_string(m_info.dialog);
    m_panel = CDialogResource("preferences.xrc", name.c_str()).LoadPanel(parent);
    if (m_panel == nullptr)
    {
        m_panel = new wxPanel(parent);
        return m_panel;
    }
    InitControls();
    UpdateControls();
    // Filled controls may need more room than the resources gave them.
    m_panel->InvalidateBestSize();
    m_panel->Layout();
    // Every choice, check and radio button may change what else is enabled.
    const auto changed = [this](wxCommandEvent& event) {
        TakeControls();
        UpdateControls();
        event.Skip();
    };
    m_panel->Bind(wxEVT_CHECKBOX, changed);
    m_panel->Bind(wxEVT_RADIOBUTTON, changed);
    m_panel->Bind(wxEVT_CHOICE, changed);
    return m_panel;
}

wxSize CWxPrefPage::MeasurePage(wxWindow* parent)
{
    // The panel as the resources lay it out: its controls are not filled, so the page's values
    // and the page's own state stay untouched.
    const std::string name = "dialog" + std::to_string(m_info.dialog);
    wxPanel* panel = CDialogResource("preferences.xrc", name.c_str()).LoadPanel(parent);
    if (panel == nullptr)
        return wxDefaultSize;
    const wxSize size = panel->GetBestSize();
    panel->Destroy();
    return size;
}

wxWindow* CWxPrefPage::FindControl(unsigned id) const
{
    return m_panel != nullptr ? m_panel->FindWindow(wxString::Format("ID%u", id)) : nullptr;
}

bool CWxPrefPage::CanKillActive()
{
    if (m_panel == nullptr)
        return true;
    TakeControls();
    return m_page.FindInvalidControl() == 0;
}

bool CWxPrefPage::OnKillActive()
{
    if (CanKillActive())
        return true;
    CUtf8String why = m_page.DescribeInvalidControl();
    if (why.IsEmpty())
        why = LoadResourceString(kIdsEnterInteger);
    GetMessageBoxPort().Show(why.GetString(), "", kMessageBoxOk | kMessageBoxIconWarning);
    wxWindow* field = FindControl(m_page.FindInvalidControl());
    if (field != nullptr)
    {
        field->SetFocus();
        if (auto* text = dynamic_cast<wxTextCtrl*>(field))
            text->SelectAll();
    }
    return false;
}
