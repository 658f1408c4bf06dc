#include "ui/core/downloads/CFeedDownloadCtrl.h"

#include "feeds/CFeedStore.h"
#include "podcasts/CDownloadManager.h"
#include "settings/StringTable.h"
#include "ui/core/downloads/TransferCommandRules.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "web/IShellOpenPort.h"

#include <cstring>

using namespace FrameCommandIds;

namespace
{

constexpr int kWidthUnits = 64;

// What a row keeps of its item (CListItemData's texts): the list database and the item's page
// find its enclosure in the feed store; the queue key finds the item in the queue (the item's page
// is never a queue key).
const CUtf8String& RowListFile(const CListItemData& data)
{
    return data.GetText2();
}
const CUtf8String& RowItemText(const CListItemData& data)
{
    return data.GetText3();
}
const CUtf8String& RowKey(const CListItemData& data)
{
    return data.GetText4();
}

bool IsInProgress(int state)
{
    return state >= TransferQueued && state <= TransferDownloaded;
}

CUtf8String FileColumnText(const CTransferItem& item)
{
    const char* local = item.GetLocalFileName();
    return local != nullptr ? CUtf8String(local) : item.GetFileName();
}

} // namespace

CFeedDownloadCtrl::CFeedDownloadCtrl(CDownloadManager* manager, IFeedDownloadView* view)
    : m_manager(manager), m_view(view)
{
    m_list.SetNotify(this);
}

CFeedDownloadCtrl::~CFeedDownloadCtrl()
{
    m_list.SetNotify(nullptr);
}

std::array<int, CFeedDownloadCtrl::kColumnCount> CFeedDownloadCtrl::ColumnWidths(int listWidth)
{
    const int width = std::max(0, listWidth - 2);
    std::array<int, kColumnCount> widths{};
    widths[kColumnCheck] = width * 4 / kWidthUnits;
    widths[kColumnFile] = width * 24 / kWidthUnits;
    widths[kColumnFeed] = width * 12 / kWidthUnits;
    widths[kColumnProgress] = width * 10 / kWidthUnits;
    widths[kColumnSource] = std::max(0, width - 2 - widths[0] - widths[1] - widths[2] - widths[3]);
    return widths;
}

bool CFeedDownloadCtrl::HasTorrentButton() const
{
    return m_manager != nullptr && m_manager->GetEngine() != nullptr;
}

void CFeedDownloadCtrl::OnInitDialog(int listWidth)
{
    static const unsigned kHeadings[kColumnCount] = {0, kIdsColumnFile, kIdsColumnFeed, kIdsColumnProgress,
                                                     kIdsColumnSource};
    static const CXListAlign kAlign[kColumnCount] = {
        CXListAlign::Centre, CXListAlign::Left, CXListAlign::Left, CXListAlign::Centre, CXListAlign::Left};
    // The list's two styles: the row under the mouse is selected, and selection takes the whole row.
    m_list.SetTrackSelect(true);
    const auto widths = ColumnWidths(listWidth);
    for (int column = 0; column < kColumnCount; ++column)
    {
        m_list.InsertColumn(column, LoadResourceString(kHeadings[column]), kAlign[column],
                            widths[static_cast<std::size_t>(column)]);
        m_list.SetHeaderImage(column, column == kColumnCheck ? CXListCtrl::kHeaderImageUnchecked
                                                             : CXListCtrl::kHeaderImageNone);
    }
    if (m_manager != nullptr)
        Fill();
    if (m_view != nullptr)
    {
        m_view->StartTimer(kTimerId, kTimerMilliseconds);
        m_view->ShowTorrentButton(HasTorrentButton());
    }
}

void CFeedDownloadCtrl::OnOK()
{
    if (m_view != nullptr)
    {
        m_view->KillTimer(kTimerId);
        m_view->EndDialog();
    }
}

void CFeedDownloadCtrl::Fill()
{
    m_list.LockUpdates();
    for (const CTransferItem& item : m_manager->GetItems())
    {
        const int row = m_list.InsertItem(m_list.GetItemCount(), "");
        m_list.SetItemText(row, kColumnFile, FileColumnText(item));
        m_list.SetItemText(row, kColumnFeed, item.GetLabel());
        ShowState(row, item);
        m_list.SetItemText(row, kColumnSource, item.GetItem());
        m_list.SetCheck(row, kColumnCheck, 0);
        m_list.SetItemDataAt(row, std::make_unique<CListItemData>(item.GetDs(), item.GetLabel(),
                                                                  item.GetItem(), item.GetKey(),
                                                                  static_cast<std::int16_t>(item.GetState()),
                                                                  IsWaitingToBeFiled(item) ? 1 : 0));
    }
    m_list.UnlockUpdates();
}

bool CFeedDownloadCtrl::FindRowItem(int row, CTransferItem& out) const
{
    const CListItemData* data = m_list.GetItemDataAt(row);
    return data != nullptr && m_manager != nullptr && m_manager->FindByKey(RowKey(*data), out);
}

void CFeedDownloadCtrl::DeleteRow(int row)
{
    m_list.DeleteItem(row);
    if (m_clickedRow == row)
        m_clickedRow = -1;
    else if (m_clickedRow > row)
        --m_clickedRow;
}

// Buttons ----------------------------------------------------------------------------------------

void CFeedDownloadCtrl::OnDeleteButton()
{
    for (int row = m_list.GetItemCount() - 1; row >= 0; --row)
    {
        CTransferItem item;
        if (m_list.GetCheck(row, kColumnCheck) != 1 || !FindRowItem(row, item))
            continue;
        if (TransferCommandActsOn(kTransferDelete, item.GetState(), TransferCommandSource::DeleteButton) &&
            m_manager->RemoveItem(item))
            DeleteRow(row);
    }
}

void CFeedDownloadCtrl::OnRefreshButton()
{
    if (m_manager == nullptr)
        return;
    m_list.DeleteAllItems();
    m_clickedRow = -1;
    Fill();
}

void CFeedDownloadCtrl::OnTorrentButton()
{
    if (m_view != nullptr)
        m_view->RunTorrentWindow();
}

// Timer ------------------------------------------------------------------------------------------

void CFeedDownloadCtrl::OnTimer(unsigned id)
{
    if (id != kTimerId || m_manager == nullptr)
        return;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
    {
        CTransferItem item;
        if (FindRowItem(row, item))
            UpdateProgressCell(row, item);
    }
}

bool CFeedDownloadCtrl::IsWaitingToBeFiled(const CTransferItem& item)
{
    return item.GetState() == TransferDownloaded && item.GetWorker() == nullptr &&
           !item.GetStatusText().IsEmpty();
}

void CFeedDownloadCtrl::UpdateProgressCell(int row, const CTransferItem& item)
{
    CListItemData* data = m_list.GetItemDataAt(row);
    const int state = item.GetState();
    const bool waiting = IsWaitingToBeFiled(item);
    // A row that said why its file was not filed is a row that stopped, as a failed one.
    const int shown = data->GetValue2() != 0 ? static_cast<int>(TransferFailed) : data->GetValue1();
    data->SetValue2(waiting ? 1 : 0);
    if (waiting)
    {
        m_list.DeleteProgress(row, kColumnProgress);
        ShowState(row, item);
        data->SetValue1(static_cast<std::int16_t>(state));
        return;
    }
    const CXListCell* cell = m_list.GetCell(row, kColumnProgress);
    // A row of an item in progress shows a bar, made whenever such a row has none (not only on the
    // first tick, or rows filled again later would never get theirs).
    const auto showBar = [&]() {
        if (!cell->progress)
            m_list.SetProgress(row, kColumnProgress, /*showText=*/true);
        m_list.UpdateProgress(row, kColumnProgress, ProgressValue(item));
    };
    switch (shown)
    {
    case TransferNew:
        if (IsInProgress(state))
        {
            if (!cell->progress)
                m_list.SetProgress(row, kColumnProgress, /*showText=*/true);
        }
        else if (state != TransferNew)
            ShowState(row, item);
        break;
    case TransferQueued:
    case TransferDownloading:
    case TransferDownloaded:
        if (IsInProgress(state))
        {
            showBar();
        }
        else
        {
            m_list.DeleteProgress(row, kColumnProgress);
            ShowState(row, item);
        }
        break;
    case TransferStopped:
    case TransferFailed:
    case TransferCancelled:
        if (IsInProgress(state))
            showBar();
        else if (state != shown)
            ShowState(row, item);
        break;
    default: // Complete, Outdated and Duplicated rows stay as they are
        break;
    }
    data->SetValue1(static_cast<std::int16_t>(state));
}

void CFeedDownloadCtrl::ShowState(int row, const CTransferItem& item)
{
    // A file that could not be filed says why in the cell itself: its state alone reads as success.
    const bool waiting = IsWaitingToBeFiled(item);
    const int state = item.GetState();
    const CUtf8String stateName = state >= TransferNew && state <= TransferDuplicated
                                      ? LoadResourceString(kIdsTransferNew + static_cast<unsigned>(state))
                                      : CUtf8String();
    m_list.SetItemText(row, kColumnProgress, waiting ? item.GetStatusText() : stateName);
    // A failed transfer says why in the cell's tip.
    m_list.SetToolTip(row, kColumnProgress,
                      item.IsFailed() || waiting ? item.GetStatusText() : CUtf8String());
}

int CFeedDownloadCtrl::ProgressValue(const CTransferItem& item) const
{
    ITorrentEngine* engine = m_manager->GetEngine();
    if (item.IsTorrent() && engine != nullptr)
    {
        TorrentStatus status{};
        if (!engine->GetTorrentStatus(item.GetLocalFile().GetPath().GetString(), &status, 0))
            return 0;
        return ProgressPercent(status.bytesDone, status.bytesTotal, /*unknown=*/0);
    }
    // Sizes in 64 bits: a 32-bit product passed its range at 21 MB.
    return ProgressPercent(item.GetLocalFileSize(), item.GetExpectedSize(), /*unknown=*/1);
}

// Menu and sorting -------------------------------------------------------------------------------

std::vector<unsigned> CFeedDownloadCtrl::GreyedCommands(int row)
{
    const CListItemData* data = m_list.GetItemDataAt(row);
    if (data == nullptr)
        return {};
    // The menu follows the queue, not the last tick: an item may have finished since.
    CTransferItem item;
    if (FindRowItem(row, item))
        UpdateProgressCell(row, item);
    if (data->GetValue2() != 0)
    {
        // Start files it; the file stays until then, so the item stays in the list too.
        std::vector<unsigned> greyed = GreyedTransferCommands(TransferFailed);
        greyed.push_back(kTransferDelete);
        return greyed;
    }
    return GreyedTransferCommands(data->GetValue1());
}

void CFeedDownloadCtrl::OnXListRightClick(int row)
{
    m_clickedRow = row;
    if (m_list.GetItemDataAt(row) == nullptr || m_view == nullptr)
        return;
    m_view->ShowContextMenu(GreyedCommands(row));
}

void CFeedDownloadCtrl::OnMenuCommand(unsigned command)
{
    const int row = m_clickedRow;
    CTransferItem item;
    if (!FindRowItem(row, item))
        return;
    const int state = item.GetState();
    switch (command)
    {
    case kTransferCancel:
        if (TransferCommandActsOn(command, state))
        {
            // Cancelling waits for the worker to let go of the file: never on this thread.
            CDownloadManager* manager = m_manager;
            m_jobs.Add([manager, item]() mutable { manager->CancelItem(item); });
        }
        break;
    case kTransferStop:
        if (TransferCommandActsOn(command, state))
            m_manager->StopItem(item);
        break;
    case kTransferStart:
        if (IsWaitingToBeFiled(item))
        {
            // Filed again from where it lies: nothing is downloaded again.
            item.SetStatusText(CUtf8String());
            m_manager->StartItem(item);
        }
        else if (TransferCommandActsOn(command, state))
        {
            item.SetState(TransferQueued);
            m_manager->StartItem(item);
        }
        break;
    case kTransferDelete:
        if (TransferCommandActsOn(command, state) && m_manager->RemoveItem(item))
            DeleteRow(row);
        break;
    case kTransferShowLocation:
    case kTransferLaunch:
        OpenRecordedFile(row, command == kTransferShowLocation);
        break;
    default:
        break;
    }
}

void CFeedDownloadCtrl::OpenRecordedFile(int row, bool folder)
{
    const CListItemData* data = m_list.GetItemDataAt(row);
    if (data == nullptr)
        return;
    CFeedStore store;
    store.SetDatabaseFile(RowListFile(*data));
    CDiskFile file;
    if (!CDownloadManager::FindRecordedFile(store, RowItemText(*data), file))
        return;
    CUtf8String target = file.GetPath();
    if (folder && !file.GetDirectory(target))
        return;
    // A failed open is not reported.
    GetShellOpenPort().Open(target);
}

void CFeedDownloadCtrl::OnXListColumnClick(int column)
{
    // The check-box column only checks or clears every box (the list does that itself).
    if (column <= kColumnCheck || column >= kColumnCount)
        return;
    if (column != m_sortColumn)
    {
        m_sortColumn = column;
        m_sortAscending = true;
    }
    else
    {
        m_sortAscending = !m_sortAscending;
    }
    const bool ascending = m_sortAscending;
    m_list.SortItems([this, column, ascending](int first, int second) {
        const int order = std::strcmp(m_list.GetCell(first, column)->text.GetString(),
                                      m_list.GetCell(second, column)->text.GetString());
        return ascending ? order < 0 : order > 0;
    });
    m_clickedRow = -1;
}
