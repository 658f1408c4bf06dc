#pragma once

// The download queue of the whole program, the limit on parallel transfers and the torrent engine.
// The queue survives restarts in "download.xml" in the data folder.
//
// The queue is shared by the window, the download starter thread and the workers: one mutex guards
// it (and the table of live workers), and it is never held across a transfer or an engine call
// that may wait. Items are handed out as copies. A worker's result replaces the queued copy in one
// step under the lock; a stopped worker's result is dropped, so a Stop is never undone.
//
// The manager is where the lists meet the transfers: it takes the enclosures the feed stores hand it
// (IEnclosureDownloadPort), and writes each filed download back into its enclosure row.
//
// Sources: CDownloadManager.cpp (queue, download.xml, engine, Stop and Cancel),
// CDownloadManagerStart.cpp (StartAll, StartItem, free space, scheduler), ItemDownload.cpp (one
// step of an item's download and the filing into the media folders), CDownloadManagerEnclosures.cpp
// (the feed stores' enclosures as transfers).

#include "downloads/CTransferItem.h"
#include "feeds/IEnclosureDownloadPort.h"
#include "foundation/system/CSharedObject.h"
#include "foundation/text/CUtf8String.h"
#include "platform/torrent/ITorrentEngine.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CDownloadWorker;
class CFeedStore;
class CSysSemaphore;
class IDownloadTimerPort;
class IFrameMessagePort;

class CDownloadManager : public IEnclosureDownloadPort
{
public:
    // A Failed item is retried automatically until it has this many retries.
    static constexpr int kMaxRetries = 24;
    // The download timer of the main frame.
    static constexpr unsigned kDownloadTimerId = 2;

    using Clock = std::function<std::time_t()>;
    // Free bytes of the file system that holds a path; -1 when unknown.
    using FreeSpaceProbe = std::function<std::int64_t(const CUtf8String& path)>;

    // Reads the preferences, loads download.xml and the torrent engine plug-in of the program
    // folder (without it the program works without BitTorrent).
    CDownloadManager();
    // The same with this engine (null: none) in place of the plug-in.
    explicit CDownloadManager(std::unique_ptr<ITorrentEngine> engine);
    CDownloadManager(const CDownloadManager&) = delete;
    CDownloadManager& operator=(const CDownloadManager&) = delete;
    // Stops every worker and waits for them to end, shuts the engine down, saves the queue.
    ~CDownloadManager() override;

    // Queue. Keys and paths compare byte-wise. Removing an item also stops a worker that runs it,
    // in the same step: nothing removed is fetched on or comes back.
    bool AddItem(const CTransferItem& item);
    bool RemoveItem(const CTransferItem& item);
    bool RemoveByLocalFile(const CUtf8String& path) override;
    bool FindByKey(const CUtf8String& key, CTransferItem& out) const;
    bool FindByLocalFile(const CUtf8String& path, CTransferItem& out) const;
    bool Contains(const CTransferItem& item) const;
    bool CanStartByKey(const CUtf8String& key) const;   // false when none is queued
    bool IsFinishedByKey(const CUtf8String& key) const; // true when none is queued
    bool IsNewByKey(const CUtf8String& key) const;      // true when none is queued
    // -1 when none is queued.
    int GetItemState(const CTransferItem& item) const;
    // Sets the queued copy and the given item.
    bool SetItemState(CTransferItem& item, int state);
    int GetRetryCount(const CTransferItem& item) const;
    bool SetRetryCount(const CTransferItem& item, int count);
    // Copies local path and expected size into the queued copy.
    bool UpdateLocalFile(const CTransferItem& item);
    int CountByState(int state) const;
    std::size_t GetCount() const;
    // Copies of the queued items in order (what the windows show).
    std::vector<CTransferItem> GetItems() const;
    bool IsBusy() const override { return m_busy.load(); }

    // The feed stores' enclosures (IEnclosureDownloadPort): each becomes the transfer keyed by its
    // list, channel feed, item link and URL, labelled with the channel's title.
    void QueueEnclosure(const CEnclosureDownload& enclosure) override;
    bool CancelEnclosure(const CEnclosureDownload& enclosure) override;
    void ReleaseEnclosure(const CEnclosureDownload& enclosure) override;

    // Starts a worker for every queued item that is neither Complete nor Failed, at most
    // GetThreadLimit() at once (blocks the calling thread while all slots are taken), then re-arms
    // the download timer into `timerResult`. False at once when the disk is short of space.
    bool StartAll(IFrameMessagePort* window, IDownloadTimerPort* timers, long& timerResult);
    // Starts a worker for the item at once, outside the slot limit, on a copy of the given item (not
    // of the queued one: the Start command sets its copy to Queued first); the item's worker is set.
    // False when it has a live worker already or no thread could be made.
    bool StartItem(CTransferItem& item);
    bool StopItem(CTransferItem& item);
    bool CancelItem(CTransferItem& item);
    // One step of the item's state machine (fetch, engine hand-over, collecting, filing). A given
    // semaphore gets one slot back at the end. Once `stop` is set, nothing more reaches the queue.
    // A fetch stops as failed when the disk it writes to has less than nMinFreeSpace left; its part
    // stays for the next try to continue. Every Failed item gets a status text saying why, and so
    // does a downloaded file that could not be filed (it stays Downloaded; the next call files it).
    bool DownloadItem(CTransferItem& item, bool& changed, CSysSemaphore* semaphore,
                      const std::atomic<bool>* stop = nullptr);
    // need 0: the preference nMinFreeSpace (megabytes).
    bool HasFreeDiskSpace(std::int64_t needBytes);
    // Interval or daily-time scheduling of timer `id`; the port's result (SetTimer's id, or
    // KillTimer's success as 1 or 0).
    long ScheduleDownloadTimer(IDownloadTimerPort* timers, unsigned id);

    // Writes the queue to download.xml; also done by each worker whose item completes or fails.
    // Never writes over a file that was not read whole and could not be set aside.
    bool SaveList();
    // Reads download.xml. A file that cannot be read whole is set aside ("download.xml.bad", see
    // DamagedFile.h) and what could be read of it is kept; GetLoadProblem tells about it.
    bool LoadList();
    // Whether the last LoadList met a damaged file: its path, where it was set aside (empty when it
    // could not be, and it is then never written over) and why it could not be read.
    bool GetLoadProblem(CUtf8String& file, CUtf8String& keptAs, CUtf8String& reason) const;
    // Called (on the thread that saved) when a save of the queue fails after one that succeeded, with
    // the file and the reason: the user is told once, and the next save tries again.
    using SaveFailureHandler = std::function<void(const CUtf8String& file, const CUtf8String& reason)>;
    void SetSaveFailureHandler(SaveFailureHandler handler);
    // Why the last save failed; empty when it succeeded.
    CUtf8String GetSaveErrorText() const;
    // The file the list database (the store's) records for an item's enclosure, in the library
    // folder or else in the download folder; false when neither holds it.
    static bool FindRecordedFile(CFeedStore& store, const CUtf8String& itemLink, CDiskFile& out);

    int GetThreadLimit() const { return m_threadLimit; }
    CSysSemaphore* GetSemaphore() const { return m_semaphore.get(); }
    ITorrentEngine* GetEngine() const { return m_engine.get(); }
    // A copy: StartAll rewrites the text on the download starter thread.
    CUtf8String GetStatusText() const;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // Replaces the system's answer (for tests); set before any download starts.
    void SetFreeSpaceProbe(FreeSpaceProbe probe) { m_freeSpaceProbe = std::move(probe); }
    // Whether a worker runs (or is still winding down) for the key.
    bool HasLiveWorker(const CUtf8String& key) const;
    // Every item of one link (in several lists, say) shares its ".torrent" file, and the engine knows
    // the torrent by that file's content: whether a queued item other than `key` still needs the file
    // at `path` (being fetched or handed to the engine, or held paused by it). Its torrent must then
    // stay in the engine and the file in place.
    bool IsTorrentFileShared(const CUtf8String& path, const CUtf8String& key) const;
    // Waits until no worker is left; false when `milliseconds` passed first.
    bool WaitForWorkers(unsigned milliseconds) const;
    // Ahead of shutdown: a StartAll running on another thread starts no further worker and returns
    // once it has its slot back, and every live worker is told to stop. Waits for nothing; queued
    // states are left as they are, so the next start resumes them.
    void StopAll();

private:
    friend class CDownloadWorker;
    using Queue = std::list<CTransferItem>;

    void LoadEngine();
    // Writes the queue; false with the reason in `why`. Under m_saveLock.
    bool WriteList(const CDiskFile& target, CUtf8String& why);
    void ConfigureEngine();
    // Under the lock.
    Queue::iterator FindLocked(const CUtf8String& key);
    Queue::const_iterator FindLocked(const CUtf8String& key) const;
    bool AddLocked(const CTransferItem& item);
    void EraseLocked(Queue::iterator position);
    // Erases the item and stops its worker.
    void RemoveLocked(Queue::iterator position);
    // A worker for the item, registered and its thread started; null when it has a live worker
    // or no thread could be made (the slot is then given back).
    std::shared_ptr<CDownloadWorker> LaunchWorker(const CUtf8String& key, const CTransferItem* given,
                                                  CSysSemaphore* slot);
    // The worker's end: its changed copy replaces the queued one (unless it was stopped), and it
    // leaves the table of live workers.
    void WorkerFinished(CDownloadWorker& worker, bool changed);
    // Updates a queued copy on behalf of a worker, unless the worker was stopped.
    bool UpdateQueued(const CTransferItem& item, const std::atomic<bool>* stop,
                      const std::function<void(CTransferItem&)>& change);
    void SetStatusText(const CUtf8String& text);
    // Free space (CDownloadManagerStart.cpp).
    std::int64_t GetFreeBytes(const CUtf8String& path) const;
    // nMinFreeSpace in bytes.
    static std::int64_t GetMinimumFreeBytes();
    // The write check of a fetch: false, with the reason, once the file's disk has less than
    // `minimum` bytes left.
    bool HasRoomToWrite(const CDiskFile& file, std::int64_t minimum, CUtf8String& why) const;
    // Deletes a .torrent file unless another item than `key` needs it.
    void DeleteTorrentFile(const CUtf8String& path, const CUtf8String& key) const;
    // An enclosure's torrent out of the engine and its .torrent file deleted, unless another item
    // than `key` needs them: the items of one link in several lists share them.
    void ReleaseTorrentFile(const CEnclosureDownload& enclosure, const CUtf8String& key);
    // Filing (ItemDownload.cpp). False with the reason in `why` when the file stays where it was.
    bool FileDownloadedFile(CTransferItem& item, CUtf8String& why);
    // Whether `folder`'s disk can take `local` and keep nMinFreeSpace free; else false and why.
    bool HasRoomToFile(const CDiskFile& local, const CDiskFile& folder, CUtf8String& why) const;
    bool FileTorrentPayload(CTransferItem& item, const char* firstPath, int fileCount, std::int64_t size);

    Queue m_queue;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_stopping{false};
    std::int16_t m_threadLimit = 1;
    CUtf8String m_statusText; // under m_lock
    std::unique_ptr<CSysSemaphore> m_semaphore;
    std::unique_ptr<ITorrentEngine> m_engine;
    CSharedObject m_plugin;
    mutable std::mutex m_lock;
    mutable std::mutex m_saveLock; // taken before m_lock, never under it; guards the save fields below
    SaveFailureHandler m_saveFailureHandler;
    CUtf8String m_saveError;
    bool m_saveFailing = false;
    // download.xml could not be read whole nor set aside: it is never written over.
    bool m_listFileProtected = false;
    CUtf8String m_loadProblemFile; // the damaged file, empty when the last load met none
    CUtf8String m_loadProblemKeptAs;
    CUtf8String m_loadProblemReason;
    mutable std::condition_variable m_workersChanged;
    std::unordered_map<std::string, Queue::iterator> m_index;
    std::unordered_map<std::string, std::shared_ptr<CDownloadWorker>> m_workers;
    Clock m_clock;
    FreeSpaceProbe m_freeSpaceProbe;
};
