#pragma once

// One feed's share of a maintenance pass: when the feed is due, fetch it (never with a log-in or a
// dialog), store the channel and its new items, purge, and tell the main frame about new arrivals.
// The feed counts as refreshed even when its download failed, so a failing site is tried again
// only after its ttl. Queueing the channel's enclosures joins here once the download manager
// exists; the manager pointer is carried (may be null) and handed to the store, and so is the
// pass's page-fetch pool.

#include "feeds/FeedMaintenance.h"
#include "foundation/system/CRunnable.h"
#include "foundation/text/CUtf8String.h"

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

    CFeedMaintenanceJob(std::shared_ptr<CFeedMaintenancePass::State> pass, const CUtf8String& listFile,
                        const CUtf8String& feed, IFrameMessagePort* window,
                        IEnclosureDownloadPort* downloadManager, bool postArrivals,
                        CSysSemaphore* scanSemaphore);
    ~CFeedMaintenanceJob() override;
    CFeedMaintenanceJob(const CFeedMaintenanceJob&) = delete;
    CFeedMaintenanceJob& operator=(const CFeedMaintenanceJob&) = delete;

    // The job body, run once (on a slot thread of the pass, or inline); it ends by counting the
    // job as ended with the pass (JobEnded). After Cancel it only lets go of what it holds.
    void Run() override;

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
    std::shared_ptr<CFeedMaintenancePass::State> m_pass;
    std::shared_ptr<uConnectionHold> m_connectionHold;
    std::shared_ptr<CUnchangedFeeds> m_unchanged;
};
