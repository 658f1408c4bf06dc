#pragma once

// The BitTorrent window (dialog 227) without a toolkit: every torrent the engine knows as a report
// list refreshed every two seconds, the selected torrent's details on four tabs, and the commands
// that open, start, stop, cancel and remove torrents. Without an engine the window shows no rows.

#include "ui/core/downloads/CTransferJobQueue.h"
#include "ui/core/downloads/CXListCtrl.h"

#include "platform/torrent/ITorrentEngine.h"

#include <vector>

class CDiskFile;
class CDownloadManager;
class CFrameMessageRouter;
class CTransferItem;

class ITorrentWindowView
{
public:
    virtual ~ITorrentWindowView() = default;
    virtual void StartTimer(unsigned id, unsigned milliseconds) = 0;
    virtual void KillTimer(unsigned id) = 0;
    // The transfer context menu at the cursor with these commands greyed; a chosen command comes
    // back through OnMenuCommand.
    virtual void ShowContextMenu(const std::vector<unsigned>& greyed) = 0;
    virtual void EndDialog() = 0;
};

class CTorrentCtrl final : public IXListNotify
{
public:
    static constexpr unsigned kTimerId = 200;
    static constexpr unsigned kTimerMilliseconds = 2000;
    static constexpr int kColumnCount = 10;

    enum Tab
    {
        kTabSummary = 0,
        kTabTrackers = 1,
        kTabFiles = 2,
        kTabPeers = 3,
    };
    static std::vector<CUtf8String> GetTabNames();

    // Without an engine (none in the manager, or no manager) the window works but shows no rows.
    // With one, the ".torrent" files of the torrent folder named after their info-hash are loaded
    // into it (paused). The router is the main frame's, asked for a file by "Open Torrent"; view
    // and router may be null.
    CTorrentCtrl(CDownloadManager* manager, CFrameMessageRouter* frame, ITorrentWindowView* view);
    ~CTorrentCtrl() override;

    CXListCtrl& GetList() { return m_list; }
    CXListCtrl& GetDetails() { return m_details; }
    CTransferJobQueue& GetJobs() { return m_jobs; }
    int GetSelectedRow() const { return m_selectedRow; }
    int GetSelectedTab() const { return m_selectedTab; }

    void OnInitDialog();
    void OnOK();
    void OnTimer(unsigned id);
    // "Open Torrent": the main frame asks for a file and adds it, then calls OnBrowseTorrentFile.
    void OnOpenButton();
    void OnBrowseTorrentFile();
    void OnRefreshButton();
    void OnTabSelected(int tab);
    void OnMenuCommand(unsigned command);

    // The commands the context menu greys for a row: by its torrent's state in the engine now (the
    // row is brought up to date first); a torrent held paused before it finished is Stopped.
    std::vector<unsigned> GreyedCommands(int row);

    void OnXListClick(int row) override;
    void OnXListDoubleClick(int row) override { OnXListClick(row); }
    void OnXListRightClick(int row) override;

    // The ten cell texts of a torrent's row.
    static std::vector<CUtf8String> FormatRow(const TorrentStatus& status);
    // A torrent held paused before it finished: the Status column says "Stopped" and Start acts.
    static bool IsStopped(const TorrentStatus& status);
    // The row image of a TorrentState.
    static int RowImage(std::uint32_t state);

private:
    void LoadTorrentFolder();
    void FillRows();
    void SetRow(int row, const TorrentStatus& status);
    // The selected tab's columns and rows for the selected torrent.
    void BuildDetailTab();
    void RefreshDetailRows();
    std::vector<std::vector<CUtf8String>> DetailRows(const CUtf8String& hash) const;
    // The selected row's info-hash; empty when none.
    CUtf8String SelectedHash() const;
    // The ".torrent" file of the torrent folder with this info-hash; false when none.
    bool FindTorrentFile(const CUtf8String& hash, CDiskFile& out) const;
    // The queued item whose local file is `file`.
    bool FindQueuedItem(const CDiskFile& file, CTransferItem& out) const;
    // The torrent's payload in the torrent folder (a file or a folder); empty when the engine
    // does not name one inside the folder.
    CUtf8String PayloadPath(const CUtf8String& hash) const;
    void DeleteSelectedRow();

    CXListCtrl m_list;
    CXListCtrl m_details;
    CDownloadManager* m_manager;
    ITorrentEngine* m_engine;
    CFrameMessageRouter* m_frame;
    ITorrentWindowView* m_view;
    int m_selectedRow = -1;
    int m_selectedTab = kTabSummary;
    int m_builtTab = -1;
    CTransferJobQueue m_jobs;
};
