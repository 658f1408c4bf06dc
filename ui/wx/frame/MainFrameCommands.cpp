/*
 * Builds the main frame's menu bar, main and search tool bars and status bar, and routes their
 * commands. Menu and tool clicks are mapped from wx ids to frame command numbers and run through
 * the core's command table, which also sets each item's enabled and checked state. The File menu's
 * recent-file entries are handled separately: m_recentIds and m_recentPaths hold them at matching
 * indexes, and their clicks go to m_recentHandler instead. CreateBars must run before
 * RemoveCommand, which uses the tool bar it creates. About and Exit are registered here because
 * they need the window itself.
 */
#include "ui/wx/frame/CMainFrame.h"

#include "ui/core/frame/FrameCommandIds.h"
#include "ui/wx/common/CommandIds.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/frame/CAboutDialog.h"
#include "ui/wx/frame/CComboToolBar.h"
#include "ui/wx/frame/CXStatusBar.h"

#include "foundation/messaging/FrameMessages.h"
#include "settings/StringTable.h"

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

namespace
{

// The main tool bar: command, image in the "toolbar128" strip, tip (a string-table number). 0 is a
// separator.
struct ToolButton
{
    unsigned command;
    int image;
    unsigned tip;
};

// Image numbers count only real buttons, so separator rows do not use one; a row with command 0
// becomes a separator and its other fields are unused.
const ToolButton kMainTools[] = {
    {FrameCommandIds::kNewSubscription, 0, kIdsNewSubscription},
    {FrameCommandIds::kRefreshNow, 1, kIdsRefreshNow},
    {FrameCommandIds::kFind, 2, kIdsFind},
    {0, 0, 0},
    {FrameCommandIds::kEditCut, 3, kIdsCut},
    {FrameCommandIds::kEditCopy, 4, kIdsCopy},
    {FrameCommandIds::kEditPaste, 5, kIdsPaste},
    {FrameCommandIds::kDelete, 6, kIdsDelete},
    {0, 0, 0},
    {FrameCommandIds::kDownloadManager, 7, kIdsDownloadManager},
    {FrameCommandIds::kPreferences, 8, kIdsPreferences},
    {0, 0, 0},
    {FrameCommandIds::kAppAbout, 9, kIdsAbout},
};

// The recent-file entries of the File menu (the framework's numbers for them).
constexpr unsigned kFirstRecentFile = 57616;

} // namespace

void CMainFrame::CreateBars()
{
    // When the resource has no "menu128", the frame still gets an empty bar, so later code that
    // reads the File menu finds a bar with no menus.
    wxMenuBar* menus = wxXmlResource::Get()->LoadMenuBar("menu128");
    SetMenuBar(menus != nullptr ? menus : new wxMenuBar());

    m_mainBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER);
    for (const ToolButton& button : kMainTools)
    {
        if (button.command == 0)
            m_mainBar->AddSeparator();
        else
        {
            const wxString tip = LoadWxString(button.tip);
            m_mainBar->AddTool(ToWxId(button.command), tip, LoadStripImage("toolbar128", button.image), tip);
        }
    }
    // The buttons only appear once the bar is realized, after the last AddTool.
    m_mainBar->Realize();

    m_comboBar = new CComboToolBar(this, [this](const CSearchRequest& request) {
        // The request is sent as its address in lParam. It is the callback's argument, so that
        // address is valid only while this call runs.
        m_core->GetRouter().Send(FrameMessages::WM_APP_FIND, 0, reinterpret_cast<std::intptr_t>(&request),
                                 request.searchText);
    });

    m_status = new CXStatusBar(this);
    SetStatusBar(m_status);
}

void CMainFrame::BindCommands()
{
    // Every command of the menus and tool bars goes to the frame's command table, by its number.
    Bind(wxEVT_MENU, &CMainFrame::OnMenuCommand, this);
    Bind(wxEVT_TOOL, &CMainFrame::OnMenuCommand, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this);
}

void CMainFrame::OnMenuCommand(wxCommandEvent& event)
{
    // Recent entries are checked first because their ids are not frame commands; the matching
    // index into m_recentPaths gives the path, and with no handler set the click is dropped.
    const auto recent = std::find(m_recentIds.begin(), m_recentIds.end(), event.GetId());
    if (recent != m_recentIds.end())
    {
        if (m_recentHandler)
            m_recentHandler(m_recentPaths[static_cast<std::size_t>(recent - m_recentIds.begin())]);
        return;
    }
    const unsigned command = FromWxId(event.GetId());
    // An id that FromWxId maps to 0, or a command the table does not run, is skipped so other
    // handlers up the chain can take it.
    if (command == 0 || !m_core->GetCommands().Run(command))
        event.Skip();
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event)
{
    // Recent entries return without changing the event, so they keep the state they were built
    // with.
    if (std::find(m_recentIds.begin(), m_recentIds.end(), event.GetId()) != m_recentIds.end())
        return;
    const unsigned command = FromWxId(event.GetId());
    if (command == 0)
    {
        event.Skip();
        return;
    }
    const CCommandState state = m_core->GetCommands().GetState(command);
    event.Enable(state.enabled);
    if (event.IsCheckable())
        event.Check(state.checked);
}

bool CMainFrame::RunCommand(unsigned command)
{
    return m_core->GetCommands().Run(command);
}

void CMainFrame::RemoveCommand(unsigned command)
{
    const int id = ToWxId(command);
    wxMenuBar* menus = GetMenuBar();
    wxMenu* owner = nullptr;
    // FindItem searches every menu of the bar and reports the owning menu, and Destroy must go
    // through that menu.
    if (menus != nullptr && menus->FindItem(id, &owner) != nullptr && owner != nullptr)
        owner->Destroy(id);
    if (m_mainBar->FindById(id) != nullptr)
        m_mainBar->DeleteTool(id);
}

void CMainFrame::SetRecentFiles(const std::vector<CUtf8String>& paths)
{
    wxMenuBar* menus = GetMenuBar();
    wxMenu* file = menus != nullptr && menus->GetMenuCount() > 0 ? menus->GetMenu(0) : nullptr;
    if (file == nullptr)
        return;
    // The old entries are removed first, so calling this again replaces the list rather than
    // adding to it; an empty vector just removes them.
    for (int id : m_recentIds)
        file->Destroy(id);
    m_recentIds.clear();
    m_recentPaths = paths;
    // Before the separator that precedes Exit.
    const int exitId = ToWxId(FrameCommandIds::kAppExit);
    std::size_t position = 0;
    file->FindChildItem(exitId, &position);
    // Entries go one slot above Exit, where the separator before it sits. With Exit at position 7
    // they start at 6, entry n lands at 6 + n, and each one pushes the separator and Exit down.
    const std::size_t insertAt = position > 0 ? position - 1 : position;
    for (std::size_t n = 0; n < paths.size(); ++n)
    {
        const int id = ToWxId(kFirstRecentFile + static_cast<unsigned>(n));
        // The label uses the number as its mnemonic and shows only the file name, such as "&1
        // feeds.opml" for the first path; the full path becomes the item's help string.
        const wxString label = wxString::Format("&%zu %s", n + 1, wxFileName(ToWx(paths[n])).GetFullName());
        file->Insert(insertAt + n, id, label, ToWx(paths[n]));
        m_recentIds.push_back(id);
    }
}

void CMainFrame::RegisterWindowHandlers()
{
    CFrameCommands& commands = m_core->GetCommands();
    commands.Register(FrameCommandIds::kAppAbout, [this]() { ShowAboutDialog(this); });
    commands.Register(FrameCommandIds::kAppExit, [this]() { Close(); });
}
