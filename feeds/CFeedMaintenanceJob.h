#pragma once

// One feed's share of a maintenance pass: when the feed is due, fetch it (never with a log-in or a
// dialog), store the channel and its new items, purge, and tell the main frame about new arrivals.
// The feed counts as refreshed even when its download failed, so a failing site is tried again
// only after its ttl. Queueing the channel's enclosures joins here once the download manager
// exists; the manager pointer is carried (may be null) and handed to the store, and so is the
// pass's page-fetch pool.

#include "feeds/FeedMaintenance.h"
#include "foundation/system/CRunnable.h"
#include "foundation/system/CSysThread.h"
#include "foundation/text/CUtf8String.h"

#include <future>
#include <memory>
#include <utility>

class IEnclosureDownloadPort;
class CSysSemaphore;
class IFrameMessagePort;
class uConnectionHold;
class CUnchangedFeeds;

class CFeedMaintenanceJob : public CRunnable
{
public:
    // Titles posted with one arrivals message at most.
    static constexpr int kMaxArrivalTitles = 3;

    // A job must live on the heap: Run deletes it (and its thread object) at the end.
    CFeedMaintenanceJob(std::shared_ptr<CFeedMaintenancePass::State> pass, const CUtf8String& listFile,
                        const CUtf8String& feed, IFrameMessagePort* window,
                        IEnclosureDownloadPort* downloadManager, bool postArrivals,
                        CSysSemaphore* scanSemaphore, CSysThread* thread);
    ~CFeedMaintenanceJob() override;
    CFeedMaintenanceJob(const CFeedMaintenanceJob&) = delete;
    CFeedMaintenanceJob& operator=(const CFeedMaintenanceJob&) = delete;

    // The job body; deletes the thread object and the job itself at the end. On a thread it first
    // waits for its start gate, so that it never deletes a thread object whose Start is running.
    void Run() override;

    // The thread object that runs the job; owned by the job from here on.
    void SetThread(CSysThread* thread) { m_thread.reset(thread); }
    CSysThread* GetThread() const { return m_thread.get(); }
    // The starter opens the gate (set_value) once the thread object's Start has returned true.
    void SetStartGate(std::future<void> gate) { m_startGate = std::move(gate); }
    // The list's connections stay open for the jobs of the pass while one of them holds this; the
    // job lets go of it before it counts as ended, so that the list is closed (its log
    // checkpointed) by then when it was the last.
    void SetConnectionHold(std::shared_ptr<uConnectionHold> hold) { m_connectionHold = std::move(hold); }
    // Where the job notes its feed when the server found it unchanged (shared by the list's jobs).
    void SetUnchangedFeeds(std::shared_ptr<CUnchangedFeeds> unchanged) { m_unchanged = std::move(unchanged); }

private:
    // Due test, fetch, store, purge and arrivals.
    void Refresh();

    CUtf8String m_listFile;
    CUtf8String m_feed;
    IFrameMessagePort* m_window;
    IEnclosureDownloadPort* m_downloadManager;
    bool m_postArrivals;
    CSysSemaphore* m_scanSemaphore;
    std::unique_ptr<CSysThread> m_thread;
    std::shared_ptr<CFeedMaintenancePass::State> m_pass;
    std::future<void> m_startGate;
    std::shared_ptr<uConnectionHold> m_connectionHold;
    std::shared_ptr<CUnchangedFeeds> m_unchanged;
};
