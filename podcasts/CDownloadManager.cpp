/*
 * Keeps the download queue: transfer items in m_queue, with m_index mapping each item's key to its
 * place in the queue, both guarded by m_lock. Workers run items, and their results come back
 * through WorkerFinished, which may move the changed copy to the end of the queue and wakes anyone
 * waiting on m_workersChanged. An optional torrent engine, either given to the constructor or
 * loaded from a plug-in, handles torrent items, and StopItem and CancelItem drive it alongside the
 * workers. The queue is saved to download.xml through a temporary file and a rename under
 * m_saveLock, and it is loaded back on construction; a damaged file is read again after repair and
 * set aside before it can be written over.
 */
#include "podcasts/CDownloadManager.h"

#include "downloads/TorrentPayload.h"
#include "feeds/CFeedStore.h"
#include "foundation/files/DamagedFile.h"
#include "foundation/system/CSysSemaphore.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/XmlWriting.h"
#include "platform/torrent/ITorrentEngine.h"
#include "podcasts/CDownloadWorker.h"
#include "settings/CConfig.h"

#include <xercesc/dom/DOMException.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace
{

// How long CancelItem waits for the stopped item's worker to leave m_workers; after that it goes
// on to delete files anyway.
constexpr unsigned kCancelWaitMilliseconds = 2000;
// A damaged queue file is read again in memory only up to this size.
constexpr std::size_t kMaxListFileBytes = 256u * 1024 * 1024;

// An empty CDiskFile when there is no config or no data folder; callers test for that through its
// empty path.
CDiskFile DataFile(const char* name)
{
    CConfig* config = GetConfig();
    if (config == nullptr || config->GetDataFolder().GetPath().IsEmpty())
        return CDiskFile();
    return CDiskFile(config->GetDataFolder().GetPath().GetString(), name);
}

// strtol in base 10 reads leading digits and stops at the first other character: "3x" gives 3, and
// a missing attribute (empty text) gives 0.
int ParseNumber(const CUtf8String& text)
{
    return static_cast<int>(std::strtol(text.GetString(), nullptr, 10));
}

void SetAttribute(xercesc::DOMElement* element, const char16_t* name, const CUtf8String& value)
{
    SetTextAttribute(element, name, value);
}

// Decimal text, e.g. -1 is written as "-1" and reads back through ParseNumber.
void SetNumberAttribute(xercesc::DOMElement* element, const char16_t* name, int value)
{
    CUtf8String text;
    text.Format("%d", value);
    SetAttribute(element, name, text);
}

bool IsNonEmptyFile(const CDiskFile& file)
{
    // An empty path, a missing file, a folder or a zero-length file all give false; this tells
    // whether a download left data on disk.
    return !file.GetPath().IsEmpty() && file.IsFile() && file.GetSize() > 0;
}

// A stored name joined to a folder: a file inside it, never the folder itself nor anything out of it
// (the name comes from a list database, and cancelling the item deletes the file).
bool ExistingFileIn(const CDiskFile& folder, const CUtf8String& name, CDiskFile& out)
{
    // Names that IsContainedRelativePath refuses are rejected before any join, and so is an empty
    // folder path; `out` is left untouched whenever false is returned.
    if (!CDiskFile::IsContainedRelativePath(name.GetString()) || folder.GetPath().IsEmpty())
        return false;
    CDiskFile candidate(folder.GetPath().GetString(), name.GetString());
    if (!candidate.IsFile())
        return false;
    out = candidate;
    return true;
}

} // namespace

// The delegated constructor has already loaded the list and configured nothing, because it had no
// engine yet; the engine is loaded afterwards and configured here.
CDownloadManager::CDownloadManager() : CDownloadManager(nullptr)
{
    LoadEngine();
    ConfigureEngine();
}

CDownloadManager::CDownloadManager(std::unique_ptr<ITorrentEngine> engine) : m_engine(std::move(engine))
{
    // Wall-clock seconds by default; the clock is kept as a replaceable callable.
    m_clock = [] { return std::time(nullptr); };
    CConfig* config = GetConfig();
    const int limit = config != nullptr ? config->GetDownloadSettings().nMaxDownloadingThreads : 1;
    // Configured values outside 1..4 fall back to 1: a setting of 6 or 0 gives 1, and 3 gives 3.
    // The semaphore is created with that many slots.
    m_threadLimit = static_cast<std::int16_t>(limit >= 1 && limit <= 4 ? limit : 1);
    m_semaphore = std::make_unique<CSysSemaphore>(m_threadLimit);
    // The queue is read before the engine is configured, so loading never touches the engine.
    LoadList();
    if (m_engine)
        ConfigureEngine();
}

CDownloadManager::~CDownloadManager()
{
    {
        // Every worker is told to stop, and the wait has no timeout: it ends only when
        // WorkerFinished has erased the last entry and notified.
        std::unique_lock<std::mutex> lock(m_lock);
        for (auto& entry : m_workers)
            entry.second->Stop();
        // Workers call back into the manager until they end; stopped transfers end quickly.
        m_workersChanged.wait(lock, [this] { return m_workers.empty(); });
    }
    // The engine goes first, while the list is saved after every worker's result has been merged,
    // so that the saved queue holds the final states.
    m_engine.reset();
    SaveList();
    m_semaphore.reset();
}

void CDownloadManager::LoadEngine()
{
    CConfig* config = GetConfig();
    // Does nothing when an engine is already present (one was injected or already loaded) or there
    // is no config.
    if (config == nullptr || m_engine)
        return;
    const CDiskFile path(config->GetProgramFolder().GetString(), kTorrentEngineFileName);
    if (!path.IsFile() || !m_plugin.Load(path))
        return; // no plug-in: no BitTorrent, and no message
    // The exported symbol is cast to the initializer type and called with both configured listen
    // ports; the engine it returns is owned by m_engine.
    void* symbol = nullptr;
    if (m_plugin.GetSymbol(kTorrentEngineExportName, &symbol) && symbol != nullptr)
    {
        const CTorrentSettings torrent = config->GetTorrentSettings();
        auto initialize = reinterpret_cast<TorrentEngineInitializeFn>(symbol);
        m_engine.reset(initialize(torrent.nListenPortNumber1, torrent.nListenPortNumber2));
    }
    // The plug-in is unloaded when the symbol is missing or the initializer returned null, so no
    // library stays loaded without an engine.
    if (!m_engine)
        m_plugin.Unload();
}

void CDownloadManager::ConfigureEngine()
{
    // Pushes the torrent settings into the engine; without an engine or config it is a no-op.
    CConfig* config = GetConfig();
    if (!m_engine || config == nullptr)
        return;
    const CTorrentSettings torrent = config->GetTorrentSettings();
    m_engine->SetUploadRateLimit(torrent.nMaxUploadRateLimit);
    m_engine->SetDownloadRateLimit(torrent.nMaxDownloadRateLimit);
    m_engine->SetMaxConnections(torrent.nMaxConnections);
    m_engine->SetMaxUploads(torrent.nMaxUploadTask);
    CDiskFile folder(config->GetTorrentFolderPath());
    // The save path is only set when the torrent folder exists or can be created; otherwise the
    // engine keeps whatever save path it had.
    if (!folder.GetPath().IsEmpty() && (folder.IsDirectory() || folder.CreateDirectories()))
        m_engine->SetSavePath(folder.GetPath().GetString());
    m_engine->EnableDht(torrent.bUseDHT);
}

// Queue ---------------------------------------------------------------------------------------

CDownloadManager::Queue::iterator CDownloadManager::FindLocked(const CUtf8String& key)
{
    // Caller holds m_lock. The index stores queue iterators, so m_queue must keep them valid while
    // other items are added or erased.
    const auto found = m_index.find(key.GetString());
    return found == m_index.end() ? m_queue.end() : found->second;
}

CDownloadManager::Queue::const_iterator CDownloadManager::FindLocked(const CUtf8String& key) const
{
    const auto found = m_index.find(key.GetString());
    return found == m_index.end() ? m_queue.cend() : Queue::const_iterator(found->second);
}

bool CDownloadManager::AddLocked(const CTransferItem& item)
{
    // A key already queued leaves the existing item untouched and still reports true; new items
    // always go to the back of the queue.
    if (m_index.count(item.GetKey().GetString()) != 0)
        return true;
    m_queue.push_back(item);
    m_index.emplace(item.GetKey().GetString(), std::prev(m_queue.end()));
    return true;
}

void CDownloadManager::EraseLocked(Queue::iterator position)
{
    // The index entry is erased first, while the key can still be read from the element.
    m_index.erase(position->GetKey().GetString());
    m_queue.erase(position);
}

bool CDownloadManager::AddItem(const CTransferItem& item)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return AddLocked(item);
}

void CDownloadManager::RemoveLocked(Queue::iterator position)
{
    // A worker that runs the item would fetch on and put its result back at the end: it is stopped
    // in the same step, so its result is dropped. A caller that looked for a live worker first
    // (the purge) cannot miss one that StartAll starts meanwhile.
    const auto worker = m_workers.find(position->GetKey().GetString());
    if (worker != m_workers.end())
        worker->second->Stop();
    EraseLocked(position);
}

bool CDownloadManager::RemoveItem(const CTransferItem& item)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto position = FindLocked(item.GetKey());
    if (position == m_queue.end())
        return false;
    RemoveLocked(position);
    return true;
}

// Linear scan by local path; only the first matching item is removed.
bool CDownloadManager::RemoveByLocalFile(const CUtf8String& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto position = m_queue.begin(); position != m_queue.end(); ++position)
    {
        if (position->GetLocalFile().GetPath().Equals(path))
        {
            RemoveLocked(position);
            return true;
        }
    }
    return false;
}

// Hands back a copy taken under the lock, so the caller's snapshot cannot change under it.
bool CDownloadManager::FindByKey(const CUtf8String& key, CTransferItem& out) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto position = FindLocked(key);
    if (position == m_queue.cend())
        return false;
    out = *position;
    return true;
}

bool CDownloadManager::FindByLocalFile(const CUtf8String& path, CTransferItem& out) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const CTransferItem& queued : m_queue)
    {
        if (queued.GetLocalFile().GetPath().Equals(path))
        {
            out = queued;
            return true;
        }
    }
    return false;
}

bool CDownloadManager::Contains(const CTransferItem& item) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return FindLocked(item.GetKey()) != m_queue.cend();
}

bool CDownloadManager::CanStartByKey(const CUtf8String& key) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto position = FindLocked(key);
    // A missing key cannot start, whereas IsFinishedByKey and IsNewByKey below both answer true
    // for a missing key.
    return position != m_queue.cend() && position->CanStart();
}

bool CDownloadManager::IsFinishedByKey(const CUtf8String& key) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto position = FindLocked(key);
    return position == m_queue.cend() || position->IsFinished();
}

bool CDownloadManager::IsNewByKey(const CUtf8String& key) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto position = FindLocked(key);
    return position == m_queue.cend() || position->IsNew();
}

int CDownloadManager::GetItemState(const CTransferItem& item) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto position = FindLocked(item.GetKey());
    // -1 marks an item that is not queued; GetRetryCount uses 0 for the same case.
    return position == m_queue.cend() ? -1 : position->GetState();
}

bool CDownloadManager::SetItemState(CTransferItem& item, int state)
{
    // The caller's copy takes the state even when the item is no longer queued and false is
    // returned.
    item.SetState(state);
    std::lock_guard<std::mutex> lock(m_lock);
    const auto position = FindLocked(item.GetKey());
    if (position == m_queue.end())
        return false;
    position->SetState(state);
    return true;
}

int CDownloadManager::GetRetryCount(const CTransferItem& item) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto position = FindLocked(item.GetKey());
    return position == m_queue.cend() ? 0 : position->GetRetryCount();
}

bool CDownloadManager::SetRetryCount(const CTransferItem& item, int count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto position = FindLocked(item.GetKey());
    if (position == m_queue.end())
        return false;
    position->SetRetryCount(count);
    return true;
}

bool CDownloadManager::UpdateLocalFile(const CTransferItem& item)
{
    // Only the local file and the expected size are copied from `item`; the queued item's other
    // fields stay as they are.
    return UpdateQueued(item, nullptr, [&item](CTransferItem& queued) {
        queued.SetLocalFile(item.GetLocalFile());
        queued.SetExpectedSize(item.GetExpectedSize());
    });
}

bool CDownloadManager::UpdateQueued(const CTransferItem& item, const std::atomic<bool>* stop,
                                    const std::function<void(CTransferItem&)>& change)
{
    // `change` runs while m_lock is held, so it must not call any method that takes m_lock again,
    // since a std::mutex cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lock(m_lock);
    // Checked under the lock that StopItem takes to set the flag: a stopped worker never
    // overwrites the Stopped state.
    if (stop != nullptr && stop->load())
        return false;
    const auto position = FindLocked(item.GetKey());
    if (position == m_queue.end())
        return false;
    change(*position);
    return true;
}

int CDownloadManager::CountByState(int state) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    int count = 0;
    for (const CTransferItem& queued : m_queue)
        count += queued.GetState() == state ? 1 : 0;
    return count;
}

std::size_t CDownloadManager::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_queue.size();
}

std::vector<CTransferItem> CDownloadManager::GetItems() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A copy, so callers can walk the items without holding the lock.
    return std::vector<CTransferItem>(m_queue.begin(), m_queue.end());
}

CUtf8String CDownloadManager::GetStatusText() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_statusText;
}

void CDownloadManager::SetStatusText(const CUtf8String& text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_statusText = text;
}

bool CDownloadManager::IsTorrentFileShared(const CUtf8String& path, const CUtf8String& key) const
{
    // An empty path is never shared. Otherwise another torrent item, under a different key, that
    // uses the same local file and is downloading, downloaded or stopped counts as a user of it.
    if (path.IsEmpty())
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    return std::any_of(m_queue.begin(), m_queue.end(), [&](const CTransferItem& queued) {
        const int state = queued.GetState();
        return queued.IsTorrent() && !queued.GetKey().Equals(key) &&
               queued.GetLocalFile().GetPath().Equals(path) &&
               (state == TransferDownloading || state == TransferDownloaded || state == TransferStopped);
    });
}

void CDownloadManager::DeleteTorrentFile(const CUtf8String& path, const CUtf8String& key) const
{
    // The sharing check takes m_lock and the delete runs after it is released, so the file is not
    // deleted while another item needs it at the time of the check.
    CDiskFile file(path.GetString());
    if (!IsTorrentFileShared(path, key) && file.IsFile())
        file.Delete();
}

// Workers -------------------------------------------------------------------------------------

bool CDownloadManager::HasLiveWorker(const CUtf8String& key) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_workers.count(key.GetString()) != 0;
}

bool CDownloadManager::WaitForWorkers(unsigned milliseconds) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    // True if no worker is left within the timeout, false if it ran out first.
    return m_workersChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                     [this] { return m_workers.empty(); });
}

void CDownloadManager::WorkerFinished(CDownloadWorker& worker, bool changed)
{
    // Merges a worker's result under m_lock; the list may then be saved without the lock held, and
    // the worker's entry is erased last.
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const CTransferItem& result = worker.GetItem();
        const auto position = FindLocked(result.GetKey());
        // A stopped worker's result is dropped; the queued item only loses its worker pointer, and
        // only when it still points at this worker.
        if (changed && !worker.IsStopped())
        {
            // The changed copy replaces the queued one and moves to the end of the queue.
            if (position != m_queue.end())
                EraseLocked(position);
            AddLocked(result);
            finished = result.IsFinished();
        }
        else if (position != m_queue.end() && position->GetWorker() == &worker)
            position->SetWorker(nullptr);
    }
    // A filed or failed item is written down at once: after a crash it must not be fetched again
    // from the start. Saved while the worker still counts as live, so that the manager outlives it.
    if (finished)
        SaveList();
    std::lock_guard<std::mutex> lock(m_lock);
    // Only the entry that still maps to this very worker is erased, so a newer worker started for
    // the same key stays registered.
    const auto entry = m_workers.find(worker.GetItem().GetKey().GetString());
    if (entry != m_workers.end() && entry->second.get() == &worker)
        m_workers.erase(entry);
    // Wakes the destructor, CancelItem and WaitForWorkers, which all wait for workers to leave
    // m_workers.
    m_workersChanged.notify_all();
}

// Stop and Cancel -----------------------------------------------------------------------------

bool CDownloadManager::StopItem(CTransferItem& item)
{
    // Two things can be stopped: an active torrent in the engine is paused, and a live worker not
    // yet told to stop is stopped. The engine is asked without m_lock held. The state becomes
    // Stopped only when one of them was actually stopped, and false means nothing was running.
    CTransferItem queued;
    if (!FindByKey(item.GetKey(), queued))
        return false;
    bool stopped = false;
    const char* path = queued.GetLocalFile().GetPath().GetString();
    if (queued.IsTorrent() && queued.GetState() == TransferDownloading && m_engine &&
        IsNonEmptyFile(queued.GetLocalFile()))
    {
        // Zero-initialised before the engine fills it; a failed query or an inactive torrent
        // leaves the torrent alone.
        TorrentStatus status{};
        if (m_engine->GetTorrentStatus(path, &status, 0) && status.active != 0)
        {
            m_engine->PauseTorrent(path, 0);
            stopped = true;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto worker = m_workers.find(item.GetKey().GetString());
        if (worker != m_workers.end() && !worker->second->IsStopped())
        {
            worker->second->Stop();
            stopped = true;
        }
        const auto position = FindLocked(item.GetKey());
        if (stopped && position != m_queue.end())
            position->SetState(TransferStopped);
    }
    if (stopped)
        item.SetState(TransferStopped);
    return stopped;
}

bool CDownloadManager::CancelItem(CTransferItem& item)
{
    // Nothing running means nothing is cancelled: the item keeps its state and no file is touched.
    if (!StopItem(item))
        return false;
    {
        // The stopped transfer must let go of the file before it is deleted.
        std::unique_lock<std::mutex> lock(m_lock);
        m_workersChanged.wait_for(lock, std::chrono::milliseconds(kCancelWaitMilliseconds),
                                  [&] { return m_workers.count(item.GetKey().GetString()) == 0; });
    }
    // The queued copy is read again after the wait, since the worker may have stored a new local
    // file; a removed item falls back to the caller's copy.
    CTransferItem queued;
    if (!FindByKey(item.GetKey(), queued))
        queued = item;
    // The result reports only whether the engine removed the torrent; the deletes below are not
    // checked.
    bool result = true;
    const char* path = queued.GetLocalFile().GetPath().GetString();
    CConfig* config = GetConfig();
    // The torrent, its payload and its .torrent file stay while an item of another list needs them.
    const bool shared =
        queued.IsTorrent() && IsTorrentFileShared(queued.GetLocalFile().GetPath(), queued.GetKey());
    if (queued.IsTorrent() && m_engine && config != nullptr && !shared)
    {
        // An empty name means the engine does not know this .torrent, so neither the torrent nor
        // any payload is removed.
        char name[kTorrentNameSize] = {};
        if (m_engine->GetTorrentName(path, name, static_cast<int>(sizeof(name)), 0) && name[0] != '\0')
        {
            result = m_engine->RemoveTorrent(path, 0);
            DeleteTorrentPayload(config->GetTorrentFolderPath(), name);
        }
    }
    CDiskFile local(queued.GetLocalFile());
    if (!queued.IsTorrent())
        queued.DeleteTemporaryDownload(); // the part, its resume marker and the item's folder
    else if (!local.GetPath().IsEmpty() && local.IsFile() && !shared)
        local.Delete();
    SetItemState(item, TransferCancelled);
    return result;
}

// download.xml --------------------------------------------------------------------------------

bool CDownloadManager::SaveList()
{
    // Workers save as their items end; one save at a time through the one temporary file.
    std::lock_guard<std::mutex> saving(m_saveLock);
    // Without a data folder nothing is written and false is returned, with no handler call.
    const CDiskFile target = DataFile("download.xml");
    if (target.GetPath().IsEmpty())
        return false;
    CUtf8String why;
    const bool saved = WriteList(target, why);
    // Kept for GetSaveErrorText; cleared by the next successful save.
    m_saveError = saved ? CUtf8String() : why;
    if (saved)
        m_saveFailing = false;
    else if (!m_saveFailing && m_saveFailureHandler)
    {
        // Told once until a save succeeds; a failure nobody heard of is told at the next one.
        // Called under the lock, so that a handler being replaced is never called afterwards.
        m_saveFailing = true;
        m_saveFailureHandler(target.GetPath(), why);
    }
    return saved;
}

bool CDownloadManager::WriteList(const CDiskFile& target, CUtf8String& why)
{
    // Set by LoadList when a damaged list could not be moved aside; writing over it would lose
    // what the parser skipped.
    if (m_listFileProtected)
    {
        why = "it could not be read whole nor set aside, and is not written over";
        return false;
    }
    const CDiskFile temporary = DataFile("download.tmp");
    // GetItems takes m_lock while m_saveLock is held here, so SaveList must never be called with
    // m_lock held.
    const std::vector<CTransferItem> items = GetItems();
    CXmlDocument document("download");
    xercesc::DOMDocument* dom = document.GetDocument();
    xercesc::DOMElement* root = document.GetDocumentElement();
    if (dom == nullptr || root == nullptr)
    {
        why = "the document could not be built";
        return false;
    }
    try
    {
        for (const CTransferItem& item : items)
        {
            xercesc::DOMElement* element = dom->createElement(u"item");
            SetAttribute(element, u"label", item.GetLabel());
            SetAttribute(element, u"ds", item.GetDs());
            SetAttribute(element, u"feed", item.GetFeed());
            SetAttribute(element, u"item", item.GetItem());
            SetAttribute(element, u"link", item.GetLink());
            SetNumberAttribute(element, u"type", item.GetType());
            SetNumberAttribute(element, u"file", item.GetMediaKind());
            // The retry count is written only for failed items, and LoadList reads it back only
            // for the Failed state.
            if (item.IsFailed())
                SetNumberAttribute(element, u"retry", item.GetRetryCount());
            SetNumberAttribute(element, u"status", item.GetState());
            // With no localfile attribute, LoadList looks the file up again from the item's list
            // database.
            if (!item.GetLocalFile().GetPath().IsEmpty())
                SetAttribute(element, u"localfile", item.GetLocalFile().GetPath());
            root->appendChild(element);
        }
    }
    catch (const xercesc::DOMException&)
    {
        why = "the document could not be built";
        return false;
    }
    // The old list stays whole until the new one is complete: written beside it, then renamed over
    // it in one step.
    if (!document.SaveFile(temporary.GetPath().GetString()))
    {
        why = document.GetErrorText();
        return false;
    }
    if (std::rename(temporary.GetPath().GetString(), target.GetPath().GetString()) != 0)
    {
        why.Format("Cannot rename \"%s\" to \"%s\": %s", temporary.GetPath().GetString(),
                   target.GetPath().GetString(), std::strerror(errno));
        return false;
    }
    return true;
}

void CDownloadManager::SetSaveFailureHandler(SaveFailureHandler handler)
{
    std::lock_guard<std::mutex> saving(m_saveLock);
    m_saveFailureHandler = std::move(handler);
}

CUtf8String CDownloadManager::GetSaveErrorText() const
{
    std::lock_guard<std::mutex> saving(m_saveLock);
    return m_saveError;
}

bool CDownloadManager::GetLoadProblem(CUtf8String& file, CUtf8String& keptAs, CUtf8String& reason) const
{
    // Filled only after LoadList met a damaged file; false otherwise.
    std::lock_guard<std::mutex> saving(m_saveLock);
    if (m_loadProblemFile.IsEmpty())
        return false;
    file = m_loadProblemFile;
    keptAs = m_loadProblemKeptAs;
    reason = m_loadProblemReason;
    return true;
}

bool CDownloadManager::FindRecordedFile(CFeedStore& store, const CUtf8String& itemLink, CDiskFile& out)
{
    CConfig* config = GetConfig();
    CUtf8String name;
    // The library folder is tried before the download folder; the first one that holds the
    // recorded file wins.
    return config != nullptr && store.GetEnclosureFile(itemLink, name) &&
           (ExistingFileIn(config->GetLibraryFolder(), name, out) ||
            ExistingFileIn(config->GetDownloadFolder(), name, out));
}

bool CDownloadManager::LoadList()
{
    // Called from the constructor. Returns false when there is no list file, no config, or nothing
    // readable at all.
    const CDiskFile source = DataFile("download.xml");
    CConfig* config = GetConfig();
    if (source.GetPath().IsEmpty() || !source.IsFile() || config == nullptr)
        return false;
    CXmlDocument document;
    // Declared here so that a root taken from the repaired text stays valid through the loop
    // below.
    CXmlDocument repairedDocument;
    const bool loaded =
        document.LoadFile(source.GetPath().GetString(), /*doNamespaces=*/false, /*doSchema=*/false);
    xercesc::DOMElement* root = document.GetDocumentElement();
    // A parse failure, any reported error or a missing root element all count as damage.
    if (!loaded || document.GetSawErrors() || root == nullptr)
    {
        // What follows the damage is still in the file: it is set aside before the queue is ever
        // written again, and what was read before the damage is kept.
        CUtf8String reason = document.GetErrorText();
        if (reason.IsEmpty())
            reason = "the file could not be read";
        // One ill-formed byte makes the parser drop the whole block around it: the text read
        // again with such bytes marked (and characters XML cannot hold dropped) keeps every entry.
        std::string bytes;
        // Read raw and capped at kMaxListFileBytes; a larger or unreadable file skips the repair
        // and keeps whatever root the first parse gave, possibly none.
        if (CDiskFile::ReadRegularFile(source.GetPath().GetString(), kMaxListFileBytes, bytes))
        {
            const CUtf8String repaired = XmlWritableText(CUtf8String(bytes.c_str()));
            // The repaired text is used only if the bytes hold no NUL (c_str would cut the text
            // there), the repair changed something, and it parses to a root element without a
            // fatal error.
            if (bytes.find('\0') == std::string::npos && bytes != repaired.GetString() &&
                repairedDocument.LoadMemory(std::string_view(repaired.GetString(), repaired.GetLength()),
                                            /*doNamespaces=*/false, /*doSchema=*/false) &&
                repairedDocument.GetDocumentElement() != nullptr && !repairedDocument.GetSawFatalError())
                root = repairedDocument.GetDocumentElement();
        }
        CUtf8String keptAs;
        CUtf8String error;
        // When the file cannot be set aside, its reason is appended and m_listFileProtected makes
        // every later WriteList refuse.
        const bool setAside = SetAsideDamagedFile(source.GetPath().GetString(), keptAs, &error);
        if (!setAside)
            reason << "; " << error;
        std::fprintf(stderr, "Quenlark: \"%s\" could not be read whole (%s)%s%s\n",
                     source.GetPath().GetString(), reason.GetString(), setAside ? "; kept as " : "",
                     keptAs.GetString());
        // Under m_saveLock, because GetLoadProblem and WriteList read these fields under the same
        // lock.
        std::lock_guard<std::mutex> saving(m_saveLock);
        m_listFileProtected = !setAside;
        m_loadProblemFile = source.GetPath();
        m_loadProblemKeptAs = keptAs;
        m_loadProblemReason = reason;
    }
    if (root == nullptr)
        return false;
    // One store per list database: thousands of items share a handful of lists.
    std::map<std::string, std::unique_ptr<CFeedStore>> stores;
    // An empty ds yields no store; otherwise each database gets one store, created on first use
    // and cached in `stores` until the load ends.
    auto storeFor = [&stores](const CUtf8String& ds) -> CFeedStore* {
        if (ds.IsEmpty())
            return nullptr;
        std::unique_ptr<CFeedStore>& store = stores[ds.GetString()];
        if (!store)
        {
            store = std::make_unique<CFeedStore>();
            store->SetDatabaseFile(ds);
        }
        return store.get();
    };
    for (xercesc::DOMNode* node = root->getFirstChild(); node != nullptr; node = node->getNextSibling())
    {
        if (node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
            continue;
        const CXmlNode element(node);
        if (!element.GetNodeNameUtf8().Equals("item"))
            continue;
        // Missing numeric attributes parse as 0 and missing text attributes as empty text.
        CTransferItem item(ParseNumber(element.GetAttributeText("type")),
                           ParseNumber(element.GetAttributeText("file")), element.GetAttributeText("label"),
                           element.GetAttributeText("ds"), element.GetAttributeText("feed"),
                           element.GetAttributeText("item"), element.GetAttributeText("link"));
        const CUtf8String localFile = element.GetAttributeText("localfile");
        if (!localFile.IsEmpty())
            item.SetLocalFile(CDiskFile(localFile.GetString()));
        else if (CFeedStore* store = storeFor(item.GetDs()))
        {
            CDiskFile found;
            if (FindRecordedFile(*store, item.GetItem(), found))
                item.SetLocalFile(found);
        }
        // States from TransferQueued to TransferDownloaded are remapped. A plain download saved as
        // Downloaded with a non-empty file stays Downloaded, and with an empty file it becomes
        // New. A torrent saved as Queued becomes New; one saved in any other state of the range
        // becomes Downloaded when its .torrent file is non-empty, else New.
        int state = ParseNumber(element.GetAttributeText("status"));
        if (state >= TransferQueued && state <= TransferDownloaded)
        {
            // A whole file that was not filed yet is filed by its next worker, never fetched again.
            if (!item.IsTorrent() && state == TransferDownloaded && IsNonEmptyFile(item.GetLocalFile()))
                state = TransferDownloaded;
            else if (!item.IsTorrent() || state == TransferQueued)
                state = TransferNew;
            else
                state = IsNonEmptyFile(item.GetLocalFile()) ? TransferDownloaded : TransferNew;
        }
        // A New item whose enclosure row is gone from its list database becomes Outdated; items
        // without a database are not checked.
        if (state == TransferNew)
        {
            CFeedStore* store = storeFor(item.GetDs());
            if (store != nullptr && store->RowExists("enclosure", "feed", item.GetItem()) == 0)
                state = TransferOutdated;
        }
        else if (state == TransferFailed)
            item.SetRetryCount(ParseNumber(element.GetAttributeText("retry")));
        item.SetState(state);
        // AddItem ignores a key already queued, so of duplicate entries in the file the first one
        // wins.
        AddItem(item);
    }
    return true;
}
