#pragma once

// The refresh's maintenance pass over one list database: compaction when nothing else uses the
// list, then one feed job per channel row, side by side within the scan slots or one after the
// other on the calling thread. A list whose turn comes while jobs run is compacted once they ended.

#include "foundation/text/CUtf8String.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class CDbEngineBase;
class CFeedMaintenanceJob;
class IEnclosureDownloadPort;
class CPageFetchPool;
class CSysSemaphore;
class IFrameMessagePort;

// The jobs of one refresh, across all its lists: the shutdown path and the one place that decides
// when the last job has ended. A refresh makes one and hands it to every RunFeedMaintenance call.
//
// The jobs share a state block with this object, so destroying it while jobs still run is safe
// (it cancels them). After Cancel no job touches the frame's port, the scan semaphore or the
// download manager again; a job caught inside a fetch finishes it (bounded by the fetch time-out)
// and then skips everything else.
class CFeedMaintenancePass
{
public:
    // While one of these lives, the end of the last running job posts no idle message at once: the
    // refresh is still starting jobs. When the last one goes and no job runs (all slots free), the
    // held-back idle message is posted. RunFeedMaintenance holds one over its own list; a refresh
    // thread may hold one over all its lists so that the idle message comes once, at the very end.
    class StartingScope
    {
    public:
        explicit StartingScope(CFeedMaintenancePass& pass);
        ~StartingScope();
        StartingScope(const StartingScope&) = delete;
        StartingScope& operator=(const StartingScope&) = delete;

    private:
        CFeedMaintenancePass& m_pass;
    };

    // The jobs archive item pages on `pageFetches` (not owned; null: none are archived).
    explicit CFeedMaintenancePass(CPageFetchPool* pageFetches = nullptr);
    // Cancels; does not wait.
    ~CFeedMaintenancePass();
    CFeedMaintenancePass(const CFeedMaintenancePass&) = delete;
    CFeedMaintenancePass& operator=(const CFeedMaintenancePass&) = delete;

    // Ends the refresh for good: no job is started any more (a RunFeedMaintenance waiting for a
    // slot returns), running jobs skip their remaining steps, and nothing more is posted.
    void Cancel();
    bool IsCancelled() const;
    // Waits up to `milliseconds` for every started job to end, and after Cancel for the pass's slot
    // threads to end as well; true when none runs.
    bool WaitAll(unsigned milliseconds);
    int GetRunningCount() const;

    // The block shared with the jobs. The scan slots are taken and given back through it, so that
    // "every slot free" is decided under one lock.
    //
    // The jobs of a pass run on its slot threads: at most as many as the scan semaphore has slots,
    // each taking job after job from the queue, so that a feed costs no thread of its own. A slot
    // thread with nothing to do waits kSlotThreadLinger for the next job (the refresh starts the
    // next list meanwhile) and then ends; after Cancel it ends once the queue is empty.
    struct State
    {
        static constexpr std::chrono::milliseconds kSlotThreadLinger{500};

        State();
        ~State();
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        // Queues a job that holds a slot of `slots` (counted by JobBegun) for a slot thread,
        // starting one when no thread waits for work and fewer than the semaphore's slots run.
        // False (the job not queued) when no slot thread runs and none could be started.
        static bool Enqueue(const std::shared_ptr<State>& state, std::unique_ptr<CFeedMaintenanceJob> job,
                            int slots);

        // Takes a scan slot, waiting as long as needed; false once cancelled.
        bool AcquireSlot(CSysSemaphore& semaphore);
        // A job begins and ends (on its thread, or inline). JobEnded gives the job's slot back and
        // posts WM_APP_STATUS_IDLE to `window` when every slot is then free (held back while the
        // refresh is still starting jobs); after Cancel it touches neither.
        void JobBegun();
        void JobEnded(CSysSemaphore* semaphore, IFrameMessagePort* window);
        // Posts unless cancelled; the text travels in the message.
        void Post(IFrameMessagePort* window, unsigned message, const CUtf8String& text);
        bool IsCancelled() const;

        mutable std::mutex mutex;
        std::condition_variable changed;
        bool cancelled = false;
        int running = 0;
        int starting = 0; // live StartingScopes
        // An idle message held back by a StartingScope.
        CSysSemaphore* pendingSemaphore = nullptr;
        IFrameMessagePort* pendingWindow = nullptr;
        bool idlePending = false;
        // Set once, before any job starts.
        CPageFetchPool* pageFetches = nullptr;
        // Lists due for compaction whose turn came while jobs ran (each once).
        std::vector<CUtf8String> passedOver;
        // Jobs waiting for a slot thread, and the slot threads: alive, and waiting for work.
        std::deque<std::unique_ptr<CFeedMaintenanceJob>> queue;
        int slotThreads = 0;
        int idleSlotThreads = 0;

    private:
        // A slot thread's body: jobs from the queue until it lingered in vain or the pass ended.
        static void RunSlotThread(const std::shared_ptr<State>& state);
    };
    const std::shared_ptr<State>& GetState() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

// One list database: compaction (with "bAutoPurge" and a scan semaphore; a list without free pages is
// left as it is; while any scan slot is taken the list is passed over, for
// CompactPassedOverLists), then a job per feed of the list. With a scan semaphore
// each job runs on one of the pass's slot threads once a slot is free (this call blocks for the
// slot, and returns without waiting for the jobs); without one the jobs run here, one after the other, and
// nothing is compacted. While the jobs of a list run they pass its connections on to each other; the last one
// to end checkpoints the list's log and closes them. postStatus posts
// "Compacting database <list>" (only for a list that is compacted) and "Checking Feed <feed>" as
// WM_APP_STATUS_TEXT; postArrivals lets
// jobs post new titles as WM_APP_NEW_ARRIVALS. The window, semaphores and manager may be null.
// A list that cannot be opened or listed is skipped (the engine's text shown when showErrors).
void RunFeedMaintenance(CFeedMaintenancePass& pass, CDbEngineBase& engine, CUtf8String listFile,
                        IFrameMessagePort* window, CSysSemaphore* scanSemaphore,
                        CSysSemaphore* compactSemaphore, IEnclosureDownloadPort* downloadManager,
                        bool postArrivals, bool postStatus, bool showErrors);

// The end of a refresh that ran its lists with RunFeedMaintenance: waits until every job of the pass
// has ended (returns at once when nothing was passed over, or when the pass is cancelled), then
// compacts each list passed over that has free pages, as RunFeedMaintenance would have. The caller
// must hold no connection to those lists.
void CompactPassedOverLists(CFeedMaintenancePass& pass, IFrameMessagePort* window,
                            CSysSemaphore* compactSemaphore, IEnclosureDownloadPort* downloadManager,
                            bool postStatus);
