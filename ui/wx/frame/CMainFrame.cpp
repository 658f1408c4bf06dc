#include "ui/wx/frame/CMainFrame.h"

#include "foundation/messaging/FrameMessages.h"
#include "ui/core/app/FrameHandlers.h"
#include "ui/wx/browser/CWxBrowserPane.h"
#include "ui/wx/common/CWxTimerDriver.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/frame/CComboToolBar.h"
#include "ui/wx/frame/CWxFrameServices.h"
#include "ui/wx/frame/CXStatusBar.h"
#include "ui/wx/items/CQuenlarkView.h"
#include "ui/wx/shell/CTaskbarNotifierWindow.h"
#include "ui/wx/shell/CTrayIcon.h"
#include "ui/wx/tree/CTreeViewEx.h"
#include "ui/wx/tree/CWxTreePort.h"

#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace
{

constexpr int kInitialWidth = 1024;
constexpr int kInitialHeight = 720;

} // namespace

class CMainFrame::CWindowPort final : public IFrameWindowPort
{
public:
    explicit CWindowPort(CMainFrame& frame) : m_frame(frame) {}

    void SetTitle(const CUtf8String& title) override { m_frame.wxFrame::SetTitle(ToWx(title)); }
    CUtf8String GetTitle() const override { return ToUtf8(m_frame.wxFrame::GetTitle()); }
    void ShowNormal() override
    {
        if (m_frame.IsMaximized())
            m_frame.Maximize(false);
        // Always: a window hidden while minimised may still be marked so by the toolkit (the
        // desktop's answer to its hiding may not have come yet), and would be shown minimised.
        m_frame.Iconize(false);
        m_frame.Show(true);
    }
    void Minimize() override { m_frame.Iconize(true); }
    void Hide() override { m_frame.wxFrame::Hide(); }
    bool IsVisible() const override { return m_frame.IsShown(); }
    bool IsMinimized() const override { return m_frame.IsIconized(); }
    CWindowRect GetNormalRect() const override { return m_normalKnown ? m_normal : FrameRect(); }
    void SetNormalRect(const CWindowRect& rect) override
    {
        m_frame.SetSize(rect.left, rect.top, rect.width, rect.height);
        m_normal = rect;
        m_normalKnown = true;
    }
    // The frame moved or changed its size. Only while it is shown in its normal state is its
    // rectangle the normal one: the desktop reports a window in the tray, minimised or being
    // restored with a size of its borders alone, which must never be what is stored.
    void NoteRect()
    {
        const wxSize client = m_frame.GetClientSize();
        if (!m_frame.IsShown() || m_frame.IsIconized() || m_frame.IsMaximized() || client.x <= 0 ||
            client.y <= 0)
            return;
        m_normal = FrameRect();
        m_normalKnown = true;
    }
    void FillListSelector(const std::vector<CUtf8String>& labels) override
    {
        m_frame.m_comboBar->FillListSelector(labels);
    }
    void RemoveMenuCommand(unsigned id) override { m_frame.RemoveCommand(id); }
    void SetBusy(bool busy) override
    {
        if (busy)
            wxBeginBusyCursor();
        else
            wxEndBusyCursor();
    }

private:
    CWindowRect FrameRect() const
    {
        const wxRect rect = m_frame.GetRect();
        return CWindowRect{rect.x, rect.y, rect.width, rect.height};
    }

    CMainFrame& m_frame;
    CWindowRect m_normal;
    bool m_normalKnown = false;
};

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, "Quenlark", wxDefaultPosition, wxSize(kInitialWidth, kInitialHeight))
{
    m_core = std::make_unique<CMainFrameCore>();
    // Posted messages are handled on the event loop: a post wakes it (CallAfter is safe from any
    // thread), nothing polls.
    m_core->GetRouter().SetWake([this]() { CallAfter([this]() { m_core->GetRouter().Drain(); }); });
    m_windowPort = std::make_unique<CWindowPort>(*this);
    m_timerDriver = std::make_unique<CWxTimerDriver>([this](unsigned id) { m_core->OnTimer(id); });
    m_core->GetTimers().SetDriver(m_timerDriver.get());

    const wxBitmap icon = LoadStripImage("program", 0);
    if (icon.IsOk())
    {
        wxIcon frameIcon;
        frameIcon.CopyFromBitmap(icon);
        SetIcon(frameIcon);
    }
    CreateBars();
    CreatePanes();
    m_trayIcon = std::make_unique<CTrayIcon>(*m_core, icon);
    m_notifier = new CTaskbarNotifierWindow(this, &m_core->GetRouter());
    m_notifier->ConfigureForFrame(GetResourcesFolder());

    CFramePanes panes;
    panes.tree = &m_tree->GetPort();
    panes.treeView = &m_tree->GetHost();
    panes.items = m_items;
    panes.browser = m_browser;
    panes.status = m_status;
    panes.window = m_windowPort.get();
    panes.searchBox = m_comboBar->GetSearchBox();
    panes.tray = m_trayIcon.get();
    panes.notifier = &m_notifier->GetNotifier();
    m_core->AttachPanes(panes);
    m_services = std::make_unique<CWxFrameServices>(*this, *m_browser, *m_core);
    m_core->AttachServices(m_services->GetServices());
    RegisterFrameHandlers(*m_core);
    RegisterWindowHandlers();
    BindCommands();

    Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        m_windowPort->NoteRect();
        event.Skip();
    });
    Bind(wxEVT_ICONIZE, &CMainFrame::OnIconize, this);
    Bind(wxEVT_MAXIMIZE, &CMainFrame::OnMaximize, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    // Esc ends the subscription fetches the user waits on; with none running the key goes on (a
    // label edit, a search field).
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE &&
            m_core->GetUserFetches().CancelAll())
            return;
        event.Skip();
    });
    DragAcceptFiles(true);
    Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& event) {
        std::vector<CUtf8String> paths;
        for (int i = 0; i < event.GetNumberOfFiles(); ++i)
            paths.push_back(ToUtf8(event.GetFiles()[i]));
        if (m_dropHandler)
            m_dropHandler(paths);
    });

    m_core->OnCreateClient();
    m_core->OnCreateBars();
}

CMainFrame::~CMainFrame()
{
    // A frame destroyed without being closed still shuts its core down while the panes exist.
    m_services->Close();
    if (!m_core->IsShutDown())
        m_shutdownReport = m_core->Shutdown();
    m_core->GetTimers().SetDriver(nullptr);
    // The tree pane sends to the frame's router: it goes before the router does.
    m_tree->Destroy();
}

IFrameWindowPort& CMainFrame::GetWindowPort()
{
    return *m_windowPort;
}

CWxTreePort& CMainFrame::GetTreePort()
{
    return m_tree->GetPort();
}

void CMainFrame::CreatePanes()
{
    m_outer = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxSP_LIVE_UPDATE | wxSP_3DSASH);
    m_tree = new CTreeViewEx(m_outer, m_core->GetRouter());
    m_tree->AssignImageList(CreateStripImageList("tree"));

    m_inner = new wxSplitterWindow(m_outer, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxSP_LIVE_UPDATE | wxSP_3DSASH | wxBORDER_SIMPLE);
    m_items = new CQuenlarkView(m_inner, m_core->GetRouter());
    m_browser = new CWxBrowserPane(m_inner);
    m_browser->SetNotifyRouter(&m_core->GetRouter());
    m_inner->SplitHorizontally(m_items, m_browser);
    m_outer->SplitVertically(m_tree, m_inner);
    // A drag stops where the layout would: no pane vanishes.
    m_outer->SetMinimumPaneSize(CPaneDivider::kMinPaneSize);
    m_inner->SetMinimumPaneSize(CPaneDivider::kMinPaneSize);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* bars = new wxBoxSizer(wxHORIZONTAL);
    bars->Add(m_mainBar, 0, wxEXPAND);
    bars->Add(m_comboBar, 0, wxEXPAND | wxLEFT, 1);
    sizer->Add(bars, 0, wxEXPAND);
    sizer->Add(m_outer, 1, wxEXPAND);
    SetSizer(sizer);
    m_splittersReady = true;
}

void CMainFrame::LayOutPanes(int treeShown, int listShown)
{
    // The outer divider first: the inner splitter's height follows from it.
    const auto place = [](wxSplitterWindow& splitter, CPaneDivider& divider, int shown, int size) {
        splitter.SetSashPosition(divider.Place(shown, size));
        divider.Placed(splitter.GetSashPosition());
    };
    place(*m_outer, m_treeDivider, treeShown, m_outer->GetClientSize().x);
    place(*m_inner, m_listDivider, listShown, m_inner->GetClientSize().y);
}

void CMainFrame::OnSize(wxSizeEvent&)
{
    m_windowPort->NoteRect();
    if (!m_splittersReady)
    {
        Layout();
        return;
    }
    // The dividers as the user may have left them, before the new size moves them.
    const int treeShown = m_outer->GetSashPosition();
    const int listShown = m_inner->GetSashPosition();
    Layout();
    LayOutPanes(treeShown, listShown);
}

void CMainFrame::OnIconize(wxIconizeEvent& event)
{
    if (event.IsIconized())
        m_core->OnMinimized();
    // Hiding a window the desktop had minimised makes the desktop drop its minimised state, which
    // comes back as a restore: while the window is hidden in the tray that is no restore at all.
    else if (!m_core->IsInTray() || IsShown())
        m_core->OnRestored();
    event.Skip();
}

void CMainFrame::OnMaximize(wxMaximizeEvent& event)
{
    m_core->OnRestored();
    event.Skip();
}

void CMainFrame::OnIdle(wxIdleEvent& event)
{
    m_status->UpdateIndicators();
    event.Skip();
}

void CMainFrame::OnClose(wxCloseEvent&)
{
    // Before the frame shuts down: a prompt of the engine must not wait for its router any more.
    m_services->Close();
    if (!m_core->IsShutDown())
        m_shutdownReport = m_core->Shutdown();
    if (m_closedHandler)
        m_closedHandler(m_shutdownReport);
    Destroy();
}
