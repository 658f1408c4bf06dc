#pragma once

// The Download Manager window (dialog 225) without a toolkit: the download queue as a report list,
// its timer, the context menu and buttons. The queue is the download manager's; the window reads
// copies of its items and asks the manager to act, and its timer shows what the queue says.

#include "ui/core/downloads/CTransferJobQueue.h"
#include "ui/core/downloads/CXListCtrl.h"

#include <array>
#include <vector>

class CDownloadManager;
class CTransferItem;

// The dialog's window as the window's decisions see it.
class IFeedDownloadView
{
public:
    virtual ~IFeedDownloadView() = default;
    virtual void ShowTorrentButton(bool show) = 0;
    virtual void StartTimer(unsigned id, unsigned milliseconds) = 0;
    virtual void KillTimer(unsigned id) = 0;
    // The transfer context menu at the cursor with these commands greyed; a chosen command comes
    // back through OnMenuCommand.
    virtual void ShowContextMenu(const std::vector<unsigned>& greyed) = 0;
    // The BitTorrent window, modal, over this one.
    virtual void RunTorrentWindow() = 0;
    virtual void EndDialog() = 0;
};

class CFeedDownloadCtrl final : public IXListNotify
{
public:
    static constexpr unsigned kTimerId = 100;
    static constexpr unsigned kTimerMilliseconds = 2000;
    static constexpr int kColumnCheck = 0;
    static constexpr int kColumnFile = 1;
    static constexpr int kColumnFeed = 2;
    static constexpr int kColumnProgress = 3;
    static constexpr int kColumnSource = 4;
    static constexpr int kColumnCount = 5;

    // The manager may be null (the list then stays empty); the view may be null in tests.
    CFeedDownloadCtrl(CDownloadManager* manager, IFeedDownloadView* view);
    ~CFeedDownloadCtrl() override;

    CXListCtrl& GetList() { return m_list; }
    CTransferJobQueue& GetJobs() { return m_jobs; }
    // Column widths for a list of `listWidth` pixels, in 64ths of the width less 2.
    static std::array<int, kColumnCount> ColumnWidths(int listWidth);
    bool HasTorrentButton() const;
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_sortAscending; }

    // Columns, rows and the timer; the BitTorrent button when the manager has an engine.
    void OnInitDialog(int listWidth);
    void OnOK();
    // Removes every checked row whose item may go (not a Duplicated one).
    void OnDeleteButton();
    void OnRefreshButton();
    void OnTorrentButton();
    void OnTimer(unsigned id);
    // A command of the context menu, on the row the last click hit.
    void OnMenuCommand(unsigned command);

    // The commands the context menu greys for a row: those of its item's state in the queue now
    // (the row's Progress cell is brought up to date first).
    std::vector<unsigned> GreyedCommands(int row);
    // A downloaded file that could not be filed and waits, with why in its status text, for Start
    // to file it.
    static bool IsWaitingToBeFiled(const CTransferItem& item);

    void OnXListClick(int row) override { m_clickedRow = row; }
    void OnXListDoubleClick(int row) override { m_clickedRow = row; }
    void OnXListRightClick(int row) override;
    void OnXListColumnClick(int column) override;

private:
    void Fill();
    // The remembered row state against the queued one: the Progress cell is written or made a bar.
    void UpdateProgressCell(int row, const CTransferItem& item);
    int ProgressValue(const CTransferItem& item) const;
    // The item's state as the Progress cell's text.
    void ShowState(int row, const CTransferItem& item);
    // The queued copy of the row's item; false when the row has no data or the item is no longer
    // queued.
    bool FindRowItem(int row, CTransferItem& out) const;
    void DeleteRow(int row);
    // 240 opens the folder of the item's file, 236 the file, when the list database records one
    // that exists.
    void OpenRecordedFile(int row, bool folder);

    CXListCtrl m_list;
    CDownloadManager* m_manager;
    IFeedDownloadView* m_view;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    int m_clickedRow = -1;
    CTransferJobQueue m_jobs;
};
