#pragma once

// The BitTorrent window on the screen (dialog 227): the torrent list, the detail tabs and their
// list, the buttons and the timer around CTorrentCtrl, which makes the decisions.

#include "ui/core/downloads/CTorrentCtrl.h"
#include "ui/wx/downloads/CWxDownloadDialog.h"

class CDownloadManager;
class CFrameMessageRouter;
class CXListCtrlView;
class wxNotebook;

class CWxTorrentCtrl final : public CWxDownloadDialog, private ITorrentWindowView
{
public:
    static constexpr const char* kResource = "dialog227";
    static constexpr CControlId kList{1111, "list"};
    static constexpr CControlId kTabs{1112, "tabs"};
    static constexpr CControlId kDetails{1117, "details"};
    static constexpr CControlId kOpen{1113, "open"};
    static constexpr CControlId kRefresh{1114, "refresh"};
    static constexpr CControlId kControls[] = {kList, kTabs, kDetails, kOpen, kRefresh};

    CWxTorrentCtrl(wxWindow* parent, CDownloadManager* manager, CFrameMessageRouter* frame);
    ~CWxTorrentCtrl() override;

    // Fills the lists, then shows the window modally.
    int Run();
    // Fills the lists and starts the timer without showing the window.
    bool Prepare();
    CTorrentCtrl& GetCore() { return m_core; }
    CXListCtrlView* GetListView() const { return m_list; }
    CXListCtrlView* GetDetailView() const { return m_details; }
    wxNotebook* GetTabs() const { return m_tabs; }

private:
    void StartTimer(unsigned, unsigned milliseconds) override { CWxDownloadDialog::StartTimer(milliseconds); }
    void KillTimer(unsigned) override { StopTimer(); }
    void ShowContextMenu(const std::vector<unsigned>& greyed) override;
    void EndDialog() override { EndIfModal(); }

    void OnTimerTick() override { m_core.OnTimer(CTorrentCtrl::kTimerId); }
    void FinishCommands() override;

    CTorrentCtrl m_core;
    CXListCtrlView* m_list = nullptr;
    CXListCtrlView* m_details = nullptr;
    wxNotebook* m_tabs = nullptr;
};
