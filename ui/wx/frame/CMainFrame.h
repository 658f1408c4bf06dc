#pragma once

// The main window: the tool bars, the status bar and the three panes (subscription tree on the
// left; item list above the browser pane on the right) in two splitters. The frame's state and
// decisions live in CMainFrameCore; this class builds the windows, lays them out and forwards the
// toolkit's events to it.
//
// Sources: CMainFrame.cpp (construction, layout, window state, closing), MainFrameCommands.cpp
// (menus, tool bars, commands and their states).

#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/CPaneDivider.h"
#include "ui/core/frame/IFrameWindowPort.h"

#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include <functional>
#include <memory>
#include <vector>

class CComboToolBar;
class CQuenlarkView;
class CTreeViewEx;
class CTaskbarNotifierWindow;
class CTrayIcon;
class CWxBrowserPane;
class CWxTimerDriver;
class CWxFrameServices;
class CWxTreePort;
class CXStatusBar;

class CMainFrame final : public wxFrame
{
public:
    // Files dropped on the window, in order.
    using DropHandler = std::function<void(const std::vector<CUtf8String>& paths)>;
    // The recent-file menu's entries were chosen: the path.
    using RecentFileHandler = std::function<void(const CUtf8String& path)>;
    // The frame has shut down and is about to be destroyed.
    using ClosedHandler = std::function<void(const CShutdownReport& report)>;

    // Builds the windows, then runs the frame's creation (tree, download manager, first refresh,
    // update check, download run; bars and timers). The window is not shown yet.
    CMainFrame();
    ~CMainFrame() override;

    CMainFrameCore& GetCore() { return *m_core; }
    CWxTreePort& GetTreePort();
    CTreeViewEx* GetTreeView() const { return m_tree; }
    CQuenlarkView* GetItemList() const { return m_items; }
    CWxBrowserPane* GetBrowserPane() const { return m_browser; }
    CXStatusBar* GetXStatusBar() const { return m_status; }
    CComboToolBar* GetComboToolBar() const { return m_comboBar; }
    // The splitter with the tree pane left of its divider, and the one with the item list above it.
    wxSplitterWindow* GetTreeSplitter() const { return m_outer; }
    wxSplitterWindow* GetListSplitter() const { return m_inner; }

    void SetDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }
    void SetRecentFileHandler(RecentFileHandler handler) { m_recentHandler = std::move(handler); }
    void SetClosedHandler(ClosedHandler handler) { m_closedHandler = std::move(handler); }
    // Shows the paths in the File menu, newest first.
    void SetRecentFiles(const std::vector<CUtf8String>& paths);

    // Runs a menu command as if it was chosen; false when it has no handler or is disabled.
    bool RunCommand(unsigned command);

    // The report of the last shutdown (what could not be stopped in time).
    const CShutdownReport& GetShutdownReport() const { return m_shutdownReport; }

    // The window as the frame's decisions see it.
    IFrameWindowPort& GetWindowPort();
    CTrayIcon& GetTrayIcon() { return *m_trayIcon; }
    CTaskbarNotifierWindow* GetNotifierWindow() const { return m_notifier; }

private:
    class CWindowPort;

    void CreatePanes();
    void CreateBars();
    void BindCommands();
    void RegisterWindowHandlers();
    // Places the dividers for the splitters' sizes; `treeShown` and `listShown` are where they stood
    // before the window's new size applied.
    void LayOutPanes(int treeShown, int listShown);
    void RemoveCommand(unsigned command);

    void OnSize(wxSizeEvent& event);
    void OnIconize(wxIconizeEvent& event);
    void OnMaximize(wxMaximizeEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);

    std::unique_ptr<CMainFrameCore> m_core;
    std::unique_ptr<CWindowPort> m_windowPort;
    std::unique_ptr<CWxTimerDriver> m_timerDriver;
    std::unique_ptr<CTrayIcon> m_trayIcon;
    std::unique_ptr<CWxFrameServices> m_services;
    CTaskbarNotifierWindow* m_notifier = nullptr;
    wxSplitterWindow* m_outer = nullptr;
    wxSplitterWindow* m_inner = nullptr;
    CPaneDivider m_treeDivider;
    CPaneDivider m_listDivider;
    CTreeViewEx* m_tree = nullptr;
    CQuenlarkView* m_items = nullptr;
    CWxBrowserPane* m_browser = nullptr;
    CXStatusBar* m_status = nullptr;
    wxToolBar* m_mainBar = nullptr;
    CComboToolBar* m_comboBar = nullptr;
    bool m_splittersReady = false;
    std::vector<int> m_recentIds;
    std::vector<CUtf8String> m_recentPaths;
    DropHandler m_dropHandler;
    RecentFileHandler m_recentHandler;
    ClosedHandler m_closedHandler;
    CShutdownReport m_shutdownReport;
};
