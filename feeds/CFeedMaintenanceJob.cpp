#include "feeds/CFeedMaintenanceJob.h"

#include "dbengine/uConnectionHold.h"
#include "feeds/CFeedStore.h"
#include "feeds/CUnchangedFeeds.h"
#include "foundation/messaging/FrameMessages.h"
#include "settings/CConfig.h"

#include <utility>

CFeedMaintenanceJob::CFeedMaintenanceJob(std::shared_ptr<CFeedMaintenancePass::State> pass,
                                         const CUtf8String& listFile, const CUtf8String& feed,
                                         IFrameMessagePort* window, IEnclosureDownloadPort* downloadManager,
                                         bool postArrivals, CSysSemaphore* scanSemaphore)
    : m_listFile(listFile), m_feed(feed), m_window(window), m_downloadManager(downloadManager),
      m_postArrivals(postArrivals), m_scanSemaphore(scanSemaphore), m_pass(std::move(pass))
{
}

CFeedMaintenanceJob::~CFeedMaintenanceJob() = default;

void CFeedMaintenanceJob::Run()
{
    if (!m_pass->IsCancelled())
    {
        Refresh();
    }
    // The last job of the list writes the unchanged feeds, while the list's connection is still held.
    m_unchanged.reset();
    m_connectionHold.reset();
    m_pass->JobEnded(m_scanSemaphore, m_window);
}

void CFeedMaintenanceJob::Refresh()
{
    CFeedStore store;
    store.SetDatabaseFile(m_listFile);
    store.SetDownloadManager(m_downloadManager);
    store.SetPageFetchPool(m_pass->pageFetches);
    int attributes = 0;
    if (!store.IsRefreshDue(m_feed, attributes))
    {
        return;
    }
    // A feed refreshed before is asked for only if it changed since the answer that was stored.
    if (store.WasRefreshedBefore())
    {
        store.SetFetchValidators(CFeedValidators::Load(m_listFile, m_feed));
    }
    // Background work: the stored log-in is used as a refresh from the tree uses it, but no dialog,
    // and the preferences' time-out. The result is not tested: a failed download still counts as a
    // refresh below, so the feed waits for its ttl before it is tried again.
    const bool parsed =
        store.FetchAndParse(m_feed, /*timeoutSeconds=*/0, /*loginFlag=*/true, /*showErrors=*/false);
    if (m_pass->IsCancelled())
    {
        return;
    }
    if (store.WasNotModified())
    {
        // Unchanged: nothing to parse, store or purge; it waits for its ttl as after a fetch.
        if (m_unchanged)
        {
            m_unchanged->Add(m_feed);
        }
        else
        {
            store.MarkRefreshed(m_listFile, {m_feed});
        }
        return;
    }
    // The feed URL is the key everything is stored under.
    store.GetChannel().link = m_feed;
    const bool stored = store.StoreChannel(m_listFile, false, false, false, false);
    // Only an answer whose items are all in the list may make the next request conditional.
    if (parsed && stored && !store.IsPartialDocument())
    {
        store.GetResponseValidators().Save(m_listFile, m_feed);
    }

    const CConfig* config = GetConfig();
    if (config != nullptr && config->GetGeneralSettings().bAutoPurge)
    {
        store.PurgeOutdated(m_feed, m_listFile, false, CFeedStore::AfterPurge::KeepParsed);
    }

    if (m_postArrivals && !store.GetNewTitles().empty())
    {
        CUtf8String arrivals;
        int count = 0;
        for (const CUtf8String& title : store.GetNewTitles())
        {
            if (count++ == kMaxArrivalTitles)
            {
                break;
            }
            arrivals << title << "\n";
        }
        m_pass->Post(m_window, FrameMessages::WM_APP_NEW_ARRIVALS, arrivals);
    }
    // Channel attribute bits 0 or 1 (read by the due test), or "bAutoDownload", start them.
    const bool autoQueue =
        (attributes & (CFeedStore::kChannelArchivePages | CFeedStore::kChannelDownloadEnclosures)) != 0 ||
        (config != nullptr && config->GetDownloadSettings().bAutoDownload);
    store.QueueEnclosures(m_listFile, m_feed, autoQueue);
}
