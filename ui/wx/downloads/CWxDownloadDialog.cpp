#include "ui/wx/downloads/CWxDownloadDialog.h"

#include "ui/wx/common/CommandIds.h"
#include "ui/wx/downloads/CWxDownloadWindows.h"
#include "ui/wx/downloads/CXListCtrlView.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{

std::vector<CWxDownloadDialog*>& Shown()
{
    static std::vector<CWxDownloadDialog*> shown;
    return shown;
}

// The main window whose close waits until the last shown download window has gone.
wxWindow*& CloseWaiting()
{
    static wxWindow* waiting = nullptr;
    return waiting;
}

} // namespace

const std::vector<CWxDownloadDialog*>& CWxDownloadDialog::GetShown()
{
    return Shown();
}

void CWxDownloadDialog::EndAllShown()
{
    // Innermost first: an outer window's modal run returns only after the inner one's has.
    const std::vector<CWxDownloadDialog*> shown = Shown();
    for (auto window = shown.rbegin(); window != shown.rend(); ++window)
        (*window)->EndForFrameClose();
}

CWxDownloadDialog::CWxDownloadDialog(wxWindow* parent, const char* resourceName, const wxSize& size)
    : m_resource("downloads.xrc", resourceName, *this, parent)
{
    if (IsLoaded())
        SetSize(FromDIP(size));
    m_timer.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnTimerTick(); }, m_timer.GetId());
}

CWxDownloadDialog::~CWxDownloadDialog()
{
    m_timer.Stop();
}

void CWxDownloadDialog::BindButton(const CControlId& id, const std::function<void(wxCommandEvent&)>& handler)
{
    // On the window, not the button: a click reaches the window as the button's event.
    if (FindControl<wxButton>(id) != nullptr)
        Bind(wxEVT_BUTTON, handler, CDialogResource::WindowId(id));
}

void CWxDownloadDialog::AttachControl(const CControlId& id, wxWindow* control)
{
    if (!wxXmlResource::Get()->AttachUnknownControl(wxString::Format("ID%u", id.number), control, this))
        FindControl<wxWindow>(id); // reports the missing placeholder
}

void CWxDownloadDialog::WidenForColumns(const CXListCtrlView* list)
{
    const int overflow = list != nullptr ? list->GetColumnsOverflow() : 0;
    if (overflow <= 0)
        return;
    SetSize(wxSize(GetSize().x + overflow, GetSize().y));
    Layout();
    CentreOnParent();
}

int CWxDownloadDialog::RunModal()
{
    if (!IsLoaded())
        return CDialogResource::kDialogFailed;
    // Bound last, so that this handler sees the close before the main window's own.
    wxWindow* main = wxTheApp->GetTopWindow();
    if (main != nullptr && main != this)
    {
        m_guarded = main;
        main->Bind(wxEVT_CLOSE_WINDOW, &CWxDownloadDialog::OnMainWindowClose, this);
    }
    Shown().push_back(this);
    const int result = ShowModal();
    Shown().erase(std::remove(Shown().begin(), Shown().end(), this), Shown().end());
    m_timer.Stop();
    if (m_guarded != nullptr)
        m_guarded->Unbind(wxEVT_CLOSE_WINDOW, &CWxDownloadDialog::OnMainWindowClose, this);
    m_guarded = nullptr;
    if (Shown().empty() && CloseWaiting() != nullptr)
    {
        wxWindow* main = CloseWaiting();
        CloseWaiting() = nullptr;
        main->CallAfter([main]() { main->Close(); });
    }
    return result;
}

void CWxDownloadDialog::OnMainWindowClose(wxCloseEvent& event)
{
    // Each shown window watches; the first to hear ends them all.
    if (Shown().empty() || !event.CanVeto())
    {
        EndAllShown();
        event.Skip();
        return;
    }
    EndAllShown();
    event.Veto();
    CloseWaiting() = m_guarded;
}

void CWxDownloadDialog::EndIfModal()
{
    if (IsModal())
        EndModal(wxID_OK);
}

void CWxDownloadDialog::EndForFrameClose()
{
    m_timer.Stop();
    FinishCommands();
    EndIfModal();
}

void CWxDownloadDialog::PopupTransferMenu(const std::vector<unsigned>& greyed,
                                          const std::function<void(unsigned command)>& chosen)
{
    std::unique_ptr<wxMenuBar> bar(wxXmlResource::Get()->LoadMenuBar("menu222"));
    if (!bar || bar->GetMenuCount() == 0)
        return;
    std::unique_ptr<wxMenu> menu(bar->Remove(0));
    for (unsigned command : greyed)
        menu->Enable(ToWxId(command), false);
    // The choice comes back as the menu's number, once the menu has closed.
    const int picked = GetPopupMenuSelectionFromUser(*menu);
    if (picked != wxID_NONE && FromWxId(picked) != 0)
        chosen(FromWxId(picked));
}
