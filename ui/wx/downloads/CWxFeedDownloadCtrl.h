#pragma once

// The Download Manager window on the screen (dialog 225): the report list, the buttons and the
// timer around CFeedDownloadCtrl, which makes the decisions.

#include "ui/core/downloads/CFeedDownloadCtrl.h"
#include "ui/wx/downloads/CWxDownloadDialog.h"

class CDownloadManager;
class CFrameMessageRouter;
class CXListCtrlView;
class wxButton;

class CWxFeedDownloadCtrl final : public CWxDownloadDialog, private IFeedDownloadView
{
public:
    static constexpr const char* kResource = "dialog225";
    static constexpr CControlId kList{1083, "list"};
    static constexpr CControlId kDelete{1084, "delete"};
    static constexpr CControlId kRefresh{1085, "refresh"};
    static constexpr CControlId kTorrents{1116, "torrents"};
    static constexpr CControlId kControls[] = {kList, kDelete, kRefresh, kTorrents};

    // The manager may be null; the router is the main frame's (for the BitTorrent window it opens).
    CWxFeedDownloadCtrl(wxWindow* parent, CDownloadManager* manager, CFrameMessageRouter* frame);
    ~CWxFeedDownloadCtrl() override;

    // Fills the lists, then shows the window modally.
    int Run();
    // Fills the lists and starts the timer without showing the window.
    bool Prepare();
    CFeedDownloadCtrl& GetCore() { return m_core; }
    CXListCtrlView* GetListView() const { return m_list; }
    wxButton* GetTorrentButton() const { return m_torrentButton; }

private:
    void ShowTorrentButton(bool show) override;
    void StartTimer(unsigned, unsigned milliseconds) override { CWxDownloadDialog::StartTimer(milliseconds); }
    void KillTimer(unsigned) override { StopTimer(); }
    void ShowContextMenu(const std::vector<unsigned>& greyed) override;
    void RunTorrentWindow() override;
    void EndDialog() override { EndIfModal(); }

    void OnTimerTick() override { m_core.OnTimer(CFeedDownloadCtrl::kTimerId); }
    void FinishCommands() override;

    CFeedDownloadCtrl m_core;
    CDownloadManager* m_manager;
    CFrameMessageRouter* m_frame;
    CXListCtrlView* m_list = nullptr;
    wxButton* m_torrentButton = nullptr;
};
