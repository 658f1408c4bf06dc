/*
 * Runs the BitTorrent window's logic against the engine the download manager holds. The
 * constructor adds the folder's hash-named ".torrent" files to the engine, paused; OnInitDialog
 * builds the main list from one array read of every torrent's status and starts the timer. Each
 * tick rewrites the rows in place, looking each torrent up by the key text stored in the row's
 * data, or refills the list when a background job has finished. The detail list is rebuilt for the
 * selected row and tab and refreshed on each tick. Menu commands act on the selected torrent
 * through the engine, or through the manager when a queued item for its file is in progress, and
 * queue cancels on m_jobs instead of running them here.
 */
#include "ui/core/downloads/CTorrentCtrl.h"

#include "downloads/TorrentPayload.h"
#include "downloads/TransferState.h"
#include "foundation/files/DirectoryWalk.h"
#include "foundation/messaging/FrameMessages.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
#include "settings/StringTable.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/downloads/FormatTimeLeft.h"
#include "ui/core/downloads/TransferCommandRules.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "web/IShellOpenPort.h"

#include <cstring>
#include <functional>
#include <string>

using namespace FrameCommandIds;

namespace
{

// Used both to filter the folder's names and to build the "<hash>.torrent" name a torrent of the
// program's own must have.
constexpr const char* kTorrentExtension = ".torrent";

// The columns of the main list and of each detail tab, with their widths in pixels.
struct ColumnSpec
{
    unsigned heading; // in the string table
    int width;
};

// Together they fit the window's list beside a vertical scroll bar, each heading whole.
const ColumnSpec kMainColumns[CTorrentCtrl::kColumnCount] = {
    {kIdsColumnFileName, 160}, {kIdsColumnSize, 65},     {kIdsColumnPercent, 50},  {kIdsColumnRateDown, 75},
    {kIdsColumnRateUp, 75},    {kIdsColumnTimeLeft, 90}, {kIdsColumnSeedPeer, 95}, {kIdsColumnRatio, 95},
    {kIdsColumnHealth, 65},    {kIdsColumnStatus, 90},
};

// The vectors are function statics, so the returned reference stays valid; any tab value not
// listed gets the Summary columns.
const std::vector<ColumnSpec>& DetailColumns(int tab)
{
    static const std::vector<ColumnSpec> kSummary = {{kIdsColumnName, 160}, {kIdsColumnValue, 690}};
    static const std::vector<ColumnSpec> kTrackers = {{kIdsColumnTrackerUrl, 700}, {kIdsColumnTier, 60}};
    static const std::vector<ColumnSpec> kFiles = {
        {kIdsColumnFileName, 560}, {kIdsColumnSize, 120}, {kIdsColumnProgress, 120}};
    static const std::vector<ColumnSpec> kPeers = {{kIdsColumnAddress, 160}, {kIdsColumnPeerDown, 90},
                                                   {kIdsColumnPeerUp, 90},   {kIdsColumnDownloaded, 90},
                                                   {kIdsColumnUploaded, 90}, {kIdsColumnStatus, 160}};
    switch (tab)
    {
    case CTorrentCtrl::kTabTrackers:
        return kTrackers;
    case CTorrentCtrl::kTabFiles:
        return kFiles;
    case CTorrentCtrl::kTabPeers:
        return kPeers;
    default:
        return kSummary;
    }
}

// A text field of an engine record, which holds its NUL within the field.
template <std::size_t N> CUtf8String FieldText(const char (&field)[N])
{
    // strnlen stops at N, so a field filled to capacity with no NUL still gives N characters; a
    // char[8] holding "abc" then NULs gives "abc".
    return CUtf8String(field, 0, static_cast<unsigned>(strnlen(field, N)));
}

CUtf8String Formatted(const char* format, double value)
{
    CUtf8String text;
    text.Format(format, value);
    return text;
}

CUtf8String Unsigned(const char* format, std::uint32_t value)
{
    CUtf8String text;
    text.Format(format, value);
    return text;
}

// The value is formatted in decimal and put into the kIdsBytes resource text.
CUtf8String Bytes(std::uint32_t value)
{
    return FormatResourceString(kIdsBytes, Unsigned("%u", value));
}

// Percent of done in total; a torrent without metadata has no total yet.
double Percent(double done, double total)
{
    // For example, 512 done of 2048 gives 25; a zero total gives 0 instead of dividing by zero.
    return total > 0 ? done / total * 100 : 0;
}

// The records of one of the engine's array calls: `count` records at most, however many the engine
// holds by the time it writes them.
template <typename Entry, typename Read> std::vector<Entry> ReadEntries(int count, Read read)
{
    // A negative count gives an empty buffer; otherwise there is room for exactly `count` records.
    std::vector<Entry> entries(static_cast<std::size_t>(std::max(0, count)));
    // Goes in as the capacity and comes back as the number the engine wrote.
    int written = static_cast<int>(entries.size());
    // An empty buffer skips the call, and a failed read yields no records.
    if (entries.empty() || !read(entries.data(), &written))
        written = 0;
    // Clamped so a count the engine reports above the capacity, or below zero, cannot reach past
    // the buffer: with count 5, a reported 3 keeps 3 records and a reported 7 keeps 5.
    entries.resize(static_cast<std::size_t>(std::clamp(written, 0, static_cast<int>(entries.size()))));
    return entries;
}

std::vector<TorrentTrackerEntry> ReadTrackers(ITorrentEngine& engine, const char* key)
{
    // The key is the torrent's info-hash text.
    return ReadEntries<TorrentTrackerEntry>(
        engine.GetTrackerCount(key, 1),
        [&](TorrentTrackerEntry* out, int* count) { return engine.GetTrackers(key, out, count, 1); });
}

CDiskFile TorrentFolder()
{
    CConfig* config = GetConfig();
    // Without a config the path is default-constructed; callers test the path for emptiness before
    // using it.
    return config != nullptr ? config->GetTorrentFolderPath() : CDiskFile();
}

// Calls `visit` with the path and info-hash of every ".torrent" file of the torrent folder and its
// name, until it returns false.
void ForEachTorrentFile(
    ITorrentEngine& engine,
    const std::function<bool(const std::string& name, const CDiskFile& file, const std::string& hash)>& visit)
{
    const CDiskFile folder = TorrentFolder();
    std::vector<std::string> names;
    // An empty folder path or a failed directory read visits nothing.
    if (folder.GetPath().IsEmpty() || !ReadDirectoryNames(folder.GetPath().GetString(), names))
        return;
    for (const std::string& name : names)
    {
        // Names no longer than the extension (".torrent" alone) are skipped, and the match is
        // case-sensitive, so "x.TORRENT" is skipped too.
        if (name.size() <= std::strlen(kTorrentExtension) ||
            name.compare(name.size() - std::strlen(kTorrentExtension), std::string::npos,
                         kTorrentExtension) != 0)
            continue;
        const CDiskFile file(folder.GetPath().GetString(), name.c_str());
        char hash[kTorrentInfoHashSize] = {};
        // Entries that are not files, and files the engine cannot hash, are skipped without a
        // word.
        if (!file.IsFile() || !engine.GetInfoHashOfFile(file.GetPath().GetString(), hash, sizeof(hash)))
            continue;
        // The visitor returning false ends the walk at once.
        if (!visit(name, file, hash))
            return;
    }
}

} // namespace

std::vector<CUtf8String> CTorrentCtrl::GetTabNames()
{
    // The order matches the Tab values 0 to 3, so a name's index is its tab.
    return {LoadResourceString(kIdsTabSummary), LoadResourceString(kIdsTabTrackers),
            LoadResourceString(kIdsTabFiles), LoadResourceString(kIdsTabPeers)};
}

// The engine is read from the manager only here; m_engine stays null when either is missing, and
// every later use checks for that.
CTorrentCtrl::CTorrentCtrl(CDownloadManager* manager, CFrameMessageRouter* frame, ITorrentWindowView* view)
    : m_manager(manager), m_engine(manager != nullptr ? manager->GetEngine() : nullptr), m_frame(frame),
      m_view(view)
{
    // Clicks on the main list reach the OnXList methods; the destructor unhooks this again.
    m_list.SetNotify(this);
    if (m_engine != nullptr)
        LoadTorrentFolder();
}

CTorrentCtrl::~CTorrentCtrl()
{
    m_list.SetNotify(nullptr);
}

void CTorrentCtrl::LoadTorrentFolder()
{
    // Only files named after their own info-hash are the program's; any other .torrent file lying
    // there is left alone.
    ForEachTorrentFile(*m_engine,
                       [this](const std::string& name, const CDiskFile& file, const std::string& hash) {
                           const char* path = file.GetPath().GetString();
                           // The name must be exactly "<hash>.torrent": with hash "ab12",
                           // "ab12.torrent" is added and "other.torrent" is not. Only a torrent
                           // AddTorrent accepts is paused, so opening the window starts no
                           // transfer.
                           if (name == hash + kTorrentExtension && m_engine->AddTorrent(path, 0))
                               m_engine->PauseTorrent(path, 0);
                           // Always true, so every file of the folder is visited.
                           return true;
                       });
}

// Main list --------------------------------------------------------------------------------------

int CTorrentCtrl::RowImage(std::uint32_t state)
{
    // Any state not listed here, and any unknown value, gets image 0.
    switch (state)
    {
    case TorrentStateQueued:
    case TorrentStateChecking:
        return 1;
    case TorrentStateConnecting:
    case TorrentStateMetadata:
        return 2;
    case TorrentStateDownloading:
    case TorrentStateFinished:
        return 4;
    case TorrentStateSeeding:
        return 5;
    default:
        return 0;
    }
}

std::vector<CUtf8String> CTorrentCtrl::FormatRow(const TorrentStatus& status)
{
    // Turned into doubles so the MB size and the percent are divided in floating point.
    const double done = status.bytesDone;
    const double total = status.bytesTotal;
    CUtf8String peers;
    peers.Format("%u/%u", status.seeds, status.peers);
    // The order is that of kMainColumns. Size is bytes over 1048576 (5242880 gives "5.00MB"); the
    // rates are bytes per second over 1024. A stopped torrent's status is the Stopped transfer
    // text; otherwise state value s up to Allocating reads string kIdsTorrentQueued + s, and any
    // later state shows an empty status.
    return {
        FieldText(status.name),
        Formatted("%.2fMB", total / 1048576),
        Formatted("%.2f", Percent(done, total)),
        Formatted("%.2f", status.downloadRate / 1024.0),
        Formatted("%.2f", status.uploadRate / 1024.0),
        FormatTorrentTimeLeft(total - done, status.downloadRate),
        peers,
        FormatShareRatio(status.totalUploaded, status.totalDownloaded),
        Formatted("%.2f", status.health),
        IsStopped(status) ? LoadResourceString(kIdsTransferNew + static_cast<unsigned>(TransferStopped))
        : status.state <= TorrentStateAllocating ? LoadResourceString(kIdsTorrentQueued + status.state)
                                                 : CUtf8String(),
    };
}

bool CTorrentCtrl::IsStopped(const TorrentStatus& status)
{
    // Neither active nor finished: a finished torrent that is paused does not count as stopped.
    return status.active == 0 && status.finished == 0;
}

void CTorrentCtrl::OnInitDialog()
{
    // kColumnCount sizes both kMainColumns and this loop.
    for (int column = 0; column < kColumnCount; ++column)
        m_list.InsertColumn(column, LoadResourceString(kMainColumns[column].heading), CXListAlign::Left,
                            kMainColumns[column].width);
    // Without an engine the timer and detail columns are still set up, over an empty list.
    if (m_engine != nullptr)
        FillRows();
    if (m_view != nullptr)
        m_view->StartTimer(kTimerId, kTimerMilliseconds);
    BuildDetailTab();
}

void CTorrentCtrl::OnOK()
{
    if (m_view != nullptr)
    {
        m_view->KillTimer(kTimerId);
        m_view->EndDialog();
    }
}

void CTorrentCtrl::FillRows()
{
    // The selection is kept by info-hash, since row numbers change when the list is refilled.
    const CUtf8String selected = SelectedHash();
    m_list.LockUpdates();
    m_list.DeleteAllItems();
    // Cleared first, so a selected torrent the engine no longer reports leaves nothing selected.
    m_selectedRow = -1;
    // The engine writes at most the capacity it is given, even when torrents were added since the
    // count was read.
    const std::vector<TorrentStatus> records =
        ReadEntries<TorrentStatus>(m_engine->GetTorrentCount(), [this](TorrentStatus* out, int* count) {
            return m_engine->GetAllTorrentStatus(out, count);
        });
    const int count = static_cast<int>(records.size());
    for (int index = 0; index < count; ++index)
    {
        const TorrentStatus& status = records[static_cast<std::size_t>(index)];
        const int row = m_list.InsertItem(index, "");
        SetRow(row, status);
        // An empty key never matches; the selection moves to the new row of the same torrent.
        if (!selected.IsEmpty() && selected.Equals(FieldText(status.infoHash)))
        {
            m_selectedRow = row;
            m_list.SetSelectedItem(row);
        }
    }
    m_list.UnlockUpdates();
    m_builtTab = -1;
    // The detail tab is rebuilt for whatever selection the refill left.
    BuildDetailTab();
}

void CTorrentCtrl::SetRow(int row, const TorrentStatus& status)
{
    // FormatRow always returns ten cells, one per column.
    const std::vector<CUtf8String> cells = FormatRow(status);
    for (int column = 0; column < kColumnCount; ++column)
        m_list.SetItemText(row, column, cells[static_cast<std::size_t>(column)]);
    m_list.SetItemImage(row, 0, RowImage(status.state));
    // A new row gets data holding the info-hash, name, state (Value1) and stopped flag (Value2);
    // later calls only update the two values, which GreyedCommands and the Delete command read.
    CListItemData* data = m_list.GetItemDataAt(row);
    const std::int16_t stopped = IsStopped(status) ? 1 : 0;
    if (data == nullptr)
    {
        m_list.SetItemDataAt(
            row, std::make_unique<CListItemData>(FieldText(status.infoHash), FieldText(status.name), "", "",
                                                 static_cast<std::int16_t>(status.state), stopped));
        return;
    }
    data->SetValue1(static_cast<std::int16_t>(status.state));
    data->SetValue2(stopped);
}

void CTorrentCtrl::OnTimer(unsigned id)
{
    // Other timer ids, and every tick without an engine, are ignored.
    if (id != kTimerId || m_engine == nullptr)
        return;
    // A cancel that ran off this thread has ended: its torrent is gone from the engine.
    if (m_jobs.TakeFinishedCount() > 0)
    {
        FillRows();
        return;
    }
    // Each row is looked up by the key in its data; a row whose torrent the engine no longer
    // reports keeps its old text.
    for (int row = 0; row < m_list.GetItemCount(); ++row)
    {
        const CListItemData* data = m_list.GetItemDataAt(row);
        TorrentStatus status{};
        if (data != nullptr && m_engine->GetTorrentStatus(data->GetText2().GetString(), &status, 1))
            SetRow(row, status);
    }
    // A tab changed since the last build needs new columns; otherwise only the cell texts are
    // refreshed.
    if (m_selectedTab != m_builtTab)
        BuildDetailTab();
    else
        RefreshDetailRows();
}

void CTorrentCtrl::OnOpenButton()
{
    // The window's own address goes with the message so the frame can call back
    // OnBrowseTorrentFile; no frame means the button does nothing.
    if (m_frame != nullptr)
        m_frame->Send(FrameMessages::WM_APP_BROWSE_TORRENT_FILE, 0, reinterpret_cast<std::intptr_t>(this));
}

void CTorrentCtrl::OnBrowseTorrentFile()
{
    if (m_engine != nullptr)
        FillRows();
}

void CTorrentCtrl::OnRefreshButton()
{
    if (m_engine != nullptr)
        FillRows();
}

void CTorrentCtrl::OnXListClick(int row)
{
    // A click selects the row and rebuilds the detail tab for its torrent.
    m_selectedRow = row;
    m_builtTab = -1;
    BuildDetailTab();
}

std::vector<unsigned> CTorrentCtrl::GreyedCommands(int row)
{
    const CListItemData* data = m_list.GetItemDataAt(row);
    if (data == nullptr)
        return {};
    // The menu follows the engine now, not the last tick.
    TorrentStatus status{};
    // When there is no engine or the status read fails, the values from the last tick decide.
    if (m_engine != nullptr && m_engine->GetTorrentStatus(data->GetText2().GetString(), &status, 1))
        SetRow(row, status);
    // Value1 holds the torrent state and Value2 the stopped flag, as SetRow stored them.
    return GreyedTorrentCommands(static_cast<std::uint32_t>(data->GetValue1()), data->GetValue2() != 0);
}

void CTorrentCtrl::OnXListRightClick(int row)
{
    // Rows without data get no menu.
    if (m_list.GetItemDataAt(row) == nullptr)
        return;
    // Selecting first makes the menu's command, which acts on the selected hash, reach the row
    // that was right-clicked.
    if (row != m_selectedRow)
        OnXListClick(row);
    if (m_view != nullptr)
        m_view->ShowContextMenu(GreyedCommands(row));
}

CUtf8String CTorrentCtrl::SelectedHash() const
{
    // Empty when the selected row has no data.
    const CListItemData* data = m_list.GetItemDataAt(m_selectedRow);
    return data != nullptr ? data->GetText2() : CUtf8String();
}

// Detail tabs ------------------------------------------------------------------------------------

void CTorrentCtrl::OnTabSelected(int tab)
{
    // Tabs outside Summary to Peers are ignored.
    if (tab < kTabSummary || tab > kTabPeers)
        return;
    m_selectedTab = tab;
    BuildDetailTab();
}

void CTorrentCtrl::BuildDetailTab()
{
    m_details.LockUpdates();
    m_details.DeleteAllItems();
    // Every column is dropped, since the tabs have 2, 2, 3 and 6 columns.
    while (m_details.GetColumnCount() > 0)
        m_details.DeleteColumn(0);
    const std::vector<ColumnSpec>& columns = DetailColumns(m_selectedTab);
    for (std::size_t column = 0; column < columns.size(); ++column)
        m_details.InsertColumn(static_cast<int>(column), LoadResourceString(columns[column].heading),
                               CXListAlign::Left, columns[column].width);
    // Recorded so OnTimer can tell when the selected tab no longer matches the columns shown.
    m_builtTab = m_selectedTab;
    RefreshDetailRows();
    m_details.UnlockUpdates();
}

void CTorrentCtrl::RefreshDetailRows()
{
    const std::vector<std::vector<CUtf8String>> rows = DetailRows(SelectedHash());
    // A changed count recreates every row empty (4 peers becoming 5 rebuilds all five); an equal
    // count reuses the rows and overwrites their texts.
    if (static_cast<int>(rows.size()) != m_details.GetItemCount())
    {
        m_details.LockUpdates();
        m_details.DeleteAllItems();
        for (std::size_t row = 0; row < rows.size(); ++row)
            m_details.InsertItem(static_cast<int>(row), "");
        m_details.UnlockUpdates();
    }
    // Only the texts that changed are written, and only those cells are drawn again.
    for (std::size_t row = 0; row < rows.size(); ++row)
    {
        // Each row has as many cells as the tab has columns.
        for (std::size_t column = 0; column < rows[row].size(); ++column)
            m_details.SetItemText(static_cast<int>(row), static_cast<int>(column), rows[row][column]);
    }
}

std::vector<std::vector<CUtf8String>> CTorrentCtrl::DetailRows(const CUtf8String& hash) const
{
    std::vector<std::vector<CUtf8String>> rows;
    TorrentStatus status{};
    // No engine, no selection, or a torrent the engine no longer knows gives no rows, which
    // empties the detail list.
    if (m_engine == nullptr || hash.IsEmpty() || !m_engine->GetTorrentStatus(hash.GetString(), &status, 1))
        return rows;
    // Points into `hash`, which outlives every use below.
    const char* key = hash.GetString();
    const CDiskFile folder = TorrentFolder();
    switch (m_selectedTab)
    {
    case kTabSummary:
    {
        CUtf8String urls;
        // The URLs are joined with ";", as "a;b".
        for (const TorrentTrackerEntry& tracker : ReadTrackers(*m_engine, key))
        {
            if (!urls.IsEmpty())
                urls += ";";
            urls += FieldText(tracker.url);
        }
        const double done = status.bytesDone;
        const double total = status.bytesTotal;
        // Guarded so more bytes done than total gives 0 instead of wrapping the unsigned
        // subtraction.
        const std::uint32_t remaining =
            status.bytesTotal > status.bytesDone ? status.bytesTotal - status.bytesDone : 0;
        const CUtf8String name = FieldText(status.name);
        rows = {
            {LoadResourceString(kIdsSummaryTorrent), name},
            {LoadResourceString(kIdsSummaryLocation),
             CDiskFile(folder.GetPath().GetString(), name.GetString()).GetPath()},
            {LoadResourceString(kIdsSummaryInfoHash), FieldText(status.infoHash)},
            {LoadResourceString(kIdsSummaryPieceSize), Unsigned("%u", status.pieceSize)},
            {LoadResourceString(kIdsSummaryTotalSize), Unsigned("%u", status.bytesTotal)},
            {LoadResourceString(kIdsSummaryComments), FieldText(status.comment)},
            {LoadResourceString(kIdsSummaryTrackers), urls},
            {LoadResourceString(kIdsSummaryProgress), Formatted("%.2f%%", Percent(done, total))},
            {LoadResourceString(kIdsSummaryRemaining), Bytes(remaining)},
            {LoadResourceString(kIdsSummaryDownloaded), Bytes(status.bytesDone)},
            {LoadResourceString(kIdsSummaryUploaded), Bytes(status.totalUploaded)},
            {LoadResourceString(kIdsSummaryDownloadRate),
             Formatted("%.2f KB/s", status.downloadRate / 1024.0)},
            {LoadResourceString(kIdsSummaryUploadRate), Formatted("%.2f KB/s", status.uploadRate / 1024.0)},
        };
        break;
    }
    case kTabTrackers:
        for (const TorrentTrackerEntry& tracker : ReadTrackers(*m_engine, key))
            rows.push_back({FieldText(tracker.url), Unsigned("%u", tracker.tier)});
        break;
    case kTabFiles:
    {
        const auto files = ReadEntries<TorrentFileEntry>(
            m_engine->GetFileCount(key, 1),
            [&](TorrentFileEntry* out, int* count) { return m_engine->GetFiles(key, out, count, 1); });
        for (const TorrentFileEntry& entry : files)
        {
            const CUtf8String path = FieldText(entry.path);
            // The path comes from the .torrent file: only a name inside the folder is looked at.
            double onDisk = 0;
            // A path that is absolute or leaves the folder counts as 0 bytes on disk; a 200-byte
            // entry with 50 bytes on disk reads "25.00%".
            if (CDiskFile::IsContainedRelativePath(path.GetString()))
                onDisk = static_cast<double>(CDiskFile::GetFileSizeOfPath(
                    CDiskFile(folder.GetPath().GetString(), path.GetString()).GetPath().GetString()));
            rows.push_back(
                {path, Unsigned("%u", entry.size), Formatted("%.2f%%", Percent(onDisk, entry.size))});
        }
        break;
    }
    case kTabPeers:
    {
        const auto peers = ReadEntries<TorrentPeerEntry>(
            m_engine->GetPeerCount(key, 1),
            [&](TorrentPeerEntry* out, int* count) { return m_engine->GetPeers(key, out, count, 1); });
        for (const TorrentPeerEntry& peer : peers)
        {
            // The byte counts are shifted to kilobytes, truncating: 3000 bytes shows "2 KB".
            rows.push_back({FieldText(peer.address), Formatted("%.2f KB/s", peer.downloadRate / 1024.0),
                            Formatted("%.2f KB/s", peer.uploadRate / 1024.0),
                            Unsigned("%u KB", peer.downloaded >> 10), Unsigned("%u KB", peer.uploaded >> 10),
                            FieldText(peer.status)});
        }
        break;
    }
    default:
        break;
    }
    return rows;
}

// Commands ---------------------------------------------------------------------------------------

bool CTorrentCtrl::FindTorrentFile(const CUtf8String& hash, CDiskFile& out) const
{
    // The visitor returns !found, so the walk stops at the first file whose contents hash to
    // `hash`.
    bool found = false;
    ForEachTorrentFile(*m_engine,
                       [&](const std::string&, const CDiskFile& file, const std::string& fileHash) {
                           if (fileHash == hash.GetString())
                           {
                               out = file;
                               found = true;
                           }
                           return !found;
                       });
    return found;
}

bool CTorrentCtrl::FindQueuedItem(const CDiskFile& file, CTransferItem& out) const
{
    // No manager means no item.
    return m_manager != nullptr && m_manager->FindByLocalFile(file.GetPath(), out);
}

CUtf8String CTorrentCtrl::PayloadPath(const CUtf8String& hash) const
{
    char name[kTorrentNameSize] = {};
    CDiskFile payload;
    // Either the engine giving no name or the name not resolving inside the torrent folder gives
    // an empty path.
    if (!m_engine->GetTorrentName(hash.GetString(), name, static_cast<int>(sizeof(name)), 1) ||
        !GetTorrentPayloadPath(TorrentFolder(), name, payload))
        return CUtf8String();
    return payload.GetPath();
}

void CTorrentCtrl::DeleteSelectedRow()
{
    // The row is removed directly instead of refilling from the engine; the selection is cleared
    // and the detail tab emptied.
    m_list.DeleteItem(m_selectedRow);
    m_selectedRow = -1;
    BuildDetailTab();
}

void CTorrentCtrl::OnMenuCommand(unsigned command)
{
    // Every command acts on the selected row's torrent; with none, or no engine, nothing happens.
    const CUtf8String hash = SelectedHash();
    if (hash.IsEmpty() || m_engine == nullptr)
        return;
    const char* key = hash.GetString();
    CDiskFile torrentFile;
    // This hashes each ".torrent" file of the folder until one matches.
    const bool hasFile = FindTorrentFile(hash, torrentFile);
    CTransferItem queued;
    // A queued item is looked for only when the file was found, and matched by its local file
    // being that ".torrent" file; a true hasItem also means m_manager is not null.
    const bool hasItem = hasFile && FindQueuedItem(torrentFile, queued);
    // Decides whether the manager or the engine carries out Cancel, Stop and Delete.
    const bool inProgress = hasItem && queued.IsInProgress();
    // The "<hash>.torrent" path, which can differ from torrentFile, found by its contents under
    // any name.
    const CDiskFile hashFile(TorrentFolder().GetPath().GetString(), (hash + kTorrentExtension).GetString());
    // Copied so the job lambdas capture the manager pointer and the item by value, not this.
    CDownloadManager* manager = m_manager;

    switch (command)
    {
    case kTransferCancel:
        if (inProgress)
        {
            // Cancelling waits for the worker to let go of the file: never on this thread. The rows
            // are filled again once it has run.
            m_jobs.Add([manager, queued, hashFile]() mutable {
                manager->CancelItem(queued);
                CDiskFile(hashFile).Delete();
            });
            return;
        }
        // Not in progress: the engine drops the torrent, the hash-named file is deleted and the
        // rows are refilled here.
        m_engine->RemoveTorrent(key, 1);
        CDiskFile(hashFile).Delete();
        FillRows();
        return;
    case kTransferStop:
        // In progress the manager stops its item; otherwise the engine pauses the torrent.
        if (inProgress)
            m_manager->StopItem(queued);
        else
            m_engine->PauseTorrent(key, 1);
        FillRows();
        return;
    case kTransferStart:
        // The engine holds the torrent by its info-hash, with or without its file in the folder. A
        // stopped transfer goes on in the engine's hands, to be collected once finished.
        if (m_engine->ResumeTorrent(key, 1) && hasItem && queued.IsStopped())
            m_manager->SetItemState(queued, TransferDownloading);
        FillRows();
        return;
    case kTransferDelete:
    {
        if (inProgress)
        {
            // An in-progress Delete only cancels the queued item off this thread and removes the
            // row; the engine and the files are not touched here.
            m_jobs.Add([manager, queued]() mutable { manager->CancelItem(queued); });
            DeleteSelectedRow();
            return;
        }
        // The name is asked for before the engine lets the torrent go and forgets it.
        char name[kTorrentNameSize] = {};
        const bool named = m_engine->GetTorrentName(key, name, static_cast<int>(sizeof(name)), 1);
        // Read before the removal; a non-empty selected hash means the row has data.
        const int state = m_list.GetItemDataAt(m_selectedRow)->GetValue1();
        m_engine->RemoveTorrent(key, 1);
        if (hasFile)
            torrentFile.Delete();
        CDiskFile payload;
        // Removing the payload is offered only for a finished or seeding torrent whose named
        // payload resolves and exists; any answer but Yes keeps the files.
        if ((state == TorrentStateFinished || state == TorrentStateSeeding) && named &&
            GetTorrentPayloadPath(TorrentFolder(), name, payload) && payload.Exists())
        {
            const CUtf8String question = FormatResourceString(kIdsConfirmRemoveFiles, payload.GetPath());
            if (GetMessageBoxPort().Show(question.GetString(), "",
                                         kMessageBoxYesNo | kMessageBoxIconQuestion) == kMessageBoxResultYes)
                DeleteTorrentPayload(TorrentFolder(), name);
        }
        DeleteSelectedRow();
        return;
    }
    case kTransferShowLocation:
    case kTransferLaunch:
    {
        // Launch opens the payload itself (a file, or the folder of a torrent of several files);
        // Show File Location the folder that holds it.
        const CDiskFile payload(PayloadPath(hash).GetString());
        CUtf8String folder;
        if (payload.GetPath().IsEmpty() || !payload.Exists())
            return;
        if (command == kTransferLaunch)
            GetShellOpenPort().Open(payload.GetPath());
        else if (payload.GetDirectory(folder))
            GetShellOpenPort().Open(folder);
        return;
    }
    default:
        return;
    }
}
