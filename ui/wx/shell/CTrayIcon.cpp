#include "ui/wx/shell/CTrayIcon.h"

#include "foundation/messaging/FrameMessages.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/wx/common/CommandIds.h"
#include "ui/wx/common/WxText.h"

#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

class CTrayIcon::CIcon final : public wxTaskBarIcon
{
public:
    explicit CIcon(CMainFrameCore& frame) : m_frame(frame)
    {
        // On this desktop an icon is activated by a click; the toolkit reports that as a double
        // click when nobody takes the single one.
        Bind(wxEVT_TASKBAR_LEFT_DCLICK,
             [this](wxTaskBarIconEvent&) { m_frame.GetRouter().Send(FrameMessages::WM_APP_RESTORE_WINDOW); });
        Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            const unsigned command = FromWxId(event.GetId());
            if (command == 0 || !m_frame.GetCommands().Run(command))
                event.Skip();
        });
    }

protected:
    wxMenu* CreatePopupMenu() override
    {
        std::unique_ptr<wxMenuBar> bar(wxXmlResource::Get()->LoadMenuBar(wxString::Format("menu%u", kMenu)));
        if (!bar || bar->GetMenuCount() == 0)
            return nullptr;
        // A pop-up menu must belong to no menu bar; the toolkit deletes it once it has closed.
        wxMenu* menu = bar->Remove(0);
        EnableCommands(*menu);
        return menu;
    }

private:
    // Greyed as in the main menu: a command nobody handles yet, or one that cannot run now.
    void EnableCommands(wxMenu& menu)
    {
        for (wxMenuItem* item : menu.GetMenuItems())
        {
            if (item->IsSubMenu())
                EnableCommands(*item->GetSubMenu());
            else if (const unsigned command = FromWxId(item->GetId()); command != 0)
                item->Enable(m_frame.GetCommands().GetState(command).enabled);
        }
    }

    CMainFrameCore& m_frame;
};

CTrayIcon::CTrayIcon(CMainFrameCore& frame, const wxBitmap& icon)
    : m_bitmap(icon), m_icon(std::make_unique<CIcon>(frame))
{
    m_watch.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnWatch(); });
}

CTrayIcon::~CTrayIcon()
{
    m_watch.Stop();
    RemoveIcon();
}

bool CTrayIcon::IsAvailable() const
{
    return wxTaskBarIcon::IsAvailable();
}

bool CTrayIcon::AddIcon()
{
    if (!m_icon->SetIcon(wxBitmapBundle(m_bitmap), ToWx(kTip)))
        return false;
    m_shown = true;
    m_hostSeen = IsAvailable();
    m_watch.Start(kWatchMilliseconds);
    return true;
}

bool CTrayIcon::RemoveIcon()
{
    if (!m_shown)
        return false;
    m_watch.Stop();
    m_icon->RemoveIcon();
    m_shown = false;
    return true;
}

void CTrayIcon::OnWatch()
{
    const bool available = IsAvailable();
    if (available && !m_hostSeen)
    {
        // A new host knows nothing of the icon the old one showed: it is put in afresh.
        m_icon->RemoveIcon();
        m_icon->SetIcon(wxBitmapBundle(m_bitmap), ToWx(kTip));
    }
    m_hostSeen = available;
}
