#pragma once

// What the Preferences sheet's pages share on the screen: the page's panel from the program's
// resources ("dialog" and the page's number), its controls by number ("ID" and the number), and
// the refusal of a value the page cannot take (the field focused, its text selected, and the
// page's message naming the field and the numbers it takes). The decisions are the page's own (ui/core); a
// page window only fills its controls from the page's values and puts the user's changes back.

#include "ui/core/preferences/CPreferences.h"
#include "ui/wx/preferences/CTreePropPage.h"

#include <wx/panel.h>

class CWxPrefPage : public CTreePropPage
{
public:
    wxString GetCaption() const override;
    wxWindow* CreatePage(wxWindow* parent) override;
    wxSize MeasurePage(wxWindow* parent) override;
    bool CanKillActive() override;
    bool OnKillActive() override;

    wxPanel* GetPanel() const { return m_panel; }
    // The page's control with the number; null when it has none.
    wxWindow* FindControl(unsigned id) const;

protected:
    CWxPrefPage(const CPrefPageInfo& info, CPrefPage& page) : m_info(info), m_page(page) {}

    template <typename T> T* Control(unsigned id) const { return dynamic_cast<T*>(FindControl(id)); }

    // Fills the controls from the page's values and binds what the page reacts to.
    virtual void InitControls() = 0;
    // Puts the controls' values into the page.
    virtual void TakeControls() {}
    // Enables and disables controls as the page's values say.
    virtual void UpdateControls() {}

private:
    CPrefPageInfo m_info;
    CPrefPage& m_page;
    wxPanel* m_panel = nullptr;
};
