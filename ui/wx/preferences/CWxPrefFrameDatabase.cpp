/*
 * Fills the database page's engine choice from the page, then shows the chosen engine's
 * description and its user and password values. Choosing another engine tells the page first, then
 * shows everything again.
 */
#include "ui/wx/preferences/CWxPrefFrameDatabase.h"

#include "ui/wx/common/WxText.h"
#include "ui/wx/preferences/PrefControls.h"

#include <wx/stattext.h>

void CWxPrefFrameDatabase::InitControls()
{
    m_page.Open();
    FillChoice(Control<wxChoice>(PrefFrameDatabase::kEngineChoice), m_page.GetEngines(),
               m_page.GetSelectedEngine());
    ShowEngine();
    if (auto* engines = Control<wxChoice>(PrefFrameDatabase::kEngineChoice))
        engines->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
            m_page.SelectEngine(event.GetSelection());
            ShowEngine();
        });
}

void CWxPrefFrameDatabase::ShowEngine()
{
    if (auto* info = Control<wxStaticText>(PrefFrameDatabase::kInfoText))
    {
        info->SetLabelText(ToWx(m_page.GetInfoText()));
        // The description is wrapped to the label's current width, so a long text breaks into
        // lines.
        info->Wrap(info->GetSize().GetWidth());
    }
    auto* user = Control<wxTextCtrl>(PrefFrameDatabase::kUserEdit);
    auto* password = Control<wxTextCtrl>(PrefFrameDatabase::kPasswordEdit);
    SetText(user, m_page.GetUser());
    SetText(password, m_page.GetPassword());
    // The fields are refilled on each engine change and made read-only where the page says the
    // engine takes no value.
    if (user != nullptr)
        user->SetEditable(m_page.IsUserEditable());
    if (password != nullptr)
        password->SetEditable(m_page.IsPasswordEditable());
}
