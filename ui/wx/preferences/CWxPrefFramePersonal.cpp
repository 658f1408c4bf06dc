/*
 * Fills the Personal page's mail fields and its site list from the PrefFramePersonal page, and
 * feeds the user's actions back into that page. InitControls writes the three mail fields and
 * binds the list and field events. Selecting, activating or deleting a site asks the page to
 * change its state, and then FillSites or ShowLogin redraws from that state. TakeLogin copies the
 * login, password and retype texts into the page's Controls before the page is told that a field
 * was left, so the page judges the current text. TakeControls returns only the mail fields; the
 * login fields reach the page through the focus handlers.
 */
#include "ui/wx/preferences/CWxPrefFramePersonal.h"

#include "ui/wx/common/WxText.h"
#include "ui/wx/preferences/PrefControls.h"

#include <wx/listctrl.h>

namespace
{

// Width in pixels of the site list's single, untitled column.
constexpr int kSiteColumnWidth = 480;

} // namespace

void CWxPrefFramePersonal::InitControls()
{
    const CPersonalSettings& personal = m_page.GetControls().personal;
    SetText(Control<wxTextCtrl>(PrefFramePersonal::kNameEdit), personal.strEmailName);
    SetText(Control<wxTextCtrl>(PrefFramePersonal::kEmailEdit), personal.strEmailAdress);
    SetText(Control<wxTextCtrl>(PrefFramePersonal::kSmtpEdit), personal.strServerSMTP);

    // The list and its handlers are set up only when the resources have the control; the login
    // fields below are bound either way.
    auto* sites = Control<wxListCtrl>(PrefFramePersonal::kSiteList);
    if (sites != nullptr)
    {
        sites->InsertColumn(0, "", wxLIST_FORMAT_LEFT, kSiteColumnWidth);
        FillSites();
        // Selection and activation do the same work: the page records the index, then the login
        // fields show what the page now holds for it.
        sites->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
            m_page.SelectSite(static_cast<int>(event.GetIndex()));
            ShowLogin();
        });
        sites->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
            m_page.SelectSite(static_cast<int>(event.GetIndex()));
            ShowLogin();
        });
        // Backspace or either Delete key removes the selected site only when the page reports a
        // deletion; the list is then rebuilt and the fields refreshed. Otherwise Skip lets the
        // list handle the key as usual.
        sites->Bind(wxEVT_LIST_KEY_DOWN, [this](wxListEvent& event) {
            const int key = event.GetKeyCode();
            if ((key == WXK_BACK || key == WXK_DELETE || key == WXK_NUMPAD_DELETE) &&
                m_page.DeleteSelectedSite())
            {
                FillSites();
                ShowLogin();
                return;
            }
            event.Skip();
        });
    }

    auto* login = Control<wxTextCtrl>(PrefFramePersonal::kLoginEdit);
    auto* retype = Control<wxTextCtrl>(PrefFramePersonal::kRetypeEdit);
    // Leaving the login field copies all three login texts into the page first, so LoginFieldLeft
    // sees them; the fields are not redrawn afterwards.
    if (login != nullptr)
        login->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            TakeLogin();
            m_page.LoginFieldLeft();
            event.Skip();
        });
    // Leaving the retype field redraws the login fields afterwards, so they show whatever
    // RetypeFieldLeft left in the page's values.
    if (retype != nullptr)
        retype->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            TakeLogin();
            m_page.RetypeFieldLeft();
            ShowLogin();
            event.Skip();
        });
    // A field entered shows its text selected (after the toolkit has placed the caret).
    for (unsigned id :
         {PrefFramePersonal::kLoginEdit, PrefFramePersonal::kPasswordEdit, PrefFramePersonal::kRetypeEdit})
    {
        if (auto* field = Control<wxTextCtrl>(id))
            field->Bind(wxEVT_SET_FOCUS, [field](wxFocusEvent& event) {
                // The captured field pointer ties each handler to its own control, and CallAfter
                // queues the selection on the event loop.
                field->CallAfter([field]() { field->SelectAll(); });
                event.Skip();
            });
    }
}

// Rebuilds the rows from the page's sites in order, then selects, focuses and scrolls to the
// page's selected index when it lies within the rows. A negative index such as -1 leaves nothing
// selected.
void CWxPrefFramePersonal::FillSites()
{
    auto* sites = Control<wxListCtrl>(PrefFramePersonal::kSiteList);
    if (sites == nullptr)
        return;
    sites->DeleteAllItems();
    long row = 0;
    for (const CSiteCredential& site : m_page.GetSites())
        sites->InsertItem(row++, ToWx(site.url));
    const int selected = m_page.GetSelectedSite();
    if (selected >= 0 && selected < sites->GetItemCount())
    {
        sites->SetItemState(selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        sites->EnsureVisible(selected);
    }
}

// Writes the page's login, password and retype values into their fields through SetText, which
// uses ChangeValue, so no edit events follow.
void CWxPrefFramePersonal::ShowLogin()
{
    const PrefFramePersonal::Controls& values = m_page.GetControls();
    SetText(Control<wxTextCtrl>(PrefFramePersonal::kLoginEdit), values.login);
    SetText(Control<wxTextCtrl>(PrefFramePersonal::kPasswordEdit), values.password);
    SetText(Control<wxTextCtrl>(PrefFramePersonal::kRetypeEdit), values.retype);
}

// Reads the three login fields back into the page's Controls; a missing field leaves its value as
// it was.
void CWxPrefFramePersonal::TakeLogin()
{
    PrefFramePersonal::Controls& values = m_page.GetControls();
    TakeText(Control<wxTextCtrl>(PrefFramePersonal::kLoginEdit), values.login);
    TakeText(Control<wxTextCtrl>(PrefFramePersonal::kPasswordEdit), values.password);
    TakeText(Control<wxTextCtrl>(PrefFramePersonal::kRetypeEdit), values.retype);
}

// Only the name, address and SMTP fields go back here; the login values reach the page through the
// focus handlers.
void CWxPrefFramePersonal::TakeControls()
{
    CPersonalSettings& personal = m_page.GetControls().personal;
    TakeText(Control<wxTextCtrl>(PrefFramePersonal::kNameEdit), personal.strEmailName);
    TakeText(Control<wxTextCtrl>(PrefFramePersonal::kEmailEdit), personal.strEmailAdress);
    TakeText(Control<wxTextCtrl>(PrefFramePersonal::kSmtpEdit), personal.strServerSMTP);
}
