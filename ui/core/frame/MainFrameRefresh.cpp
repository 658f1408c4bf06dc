#include "ui/core/frame/CMainFrameCore.h"

#include "dbengine/uActiveXDataObjectExt.h"
#include "feeds/CFeedStore.h"
#include "foundation/messaging/FrameMessages.h"
#include "settings/StringTable.h"

#include <list>
#include <vector>

void CMainFrameCore::OnRefreshNow()
{
    if (m_refreshRunning.load() || m_shutDown)
        return;
    // Decided here, not on the thread: the whole first pass after start-up runs without the
    // semaphores (its feeds one after the other, nothing compacted).
    const bool firstPass = !m_firstPassMark;
    if (CollectRefreshList(kNoTreeItem, m_refreshList, 0))
    {
        PruneFinishedPasses();
        CFeedMaintenancePass* pass = nullptr;
        {
            std::lock_guard<std::mutex> hold(m_passesLock);
            m_passes.push_back(std::make_unique<CFeedMaintenancePass>(m_pageFetches.get()));
            pass = m_passes.back().get();
        }
        m_refreshRunning = true;
        m_refreshAgain = false;
        // The thread works on its own copy: the tree's lists may change while it runs.
        if (!m_refreshThread.Start([this, lists = m_refreshList, firstPass, pass]() {
                RefreshThreadProc(lists, firstPass, pass);
            }))
            m_refreshRunning = false;
    }
    if (m_firstPassMark)
    {
        if (m_downloadManager)
            m_downloadManager->SaveList();
    }
    else
    {
        m_firstPassMark = true;
    }
}

void CMainFrameCore::RefreshThreadProc(std::vector<CUtf8String> lists, bool firstPass,
                                       CFeedMaintenancePass* pass)
{
    {
        uActiveXDataObjectExt engine;
        // The idle message comes once, after the last list's jobs, not between two lists.
        CFeedMaintenancePass::StartingScope starting(*pass);
        CSysSemaphore* scan = firstPass ? nullptr : m_scanSemaphore.get();
        CSysSemaphore* compact = firstPass ? nullptr : m_compactSemaphore.get();
        std::vector<CUtf8String> started;
        for (const CUtf8String& list : lists)
        {
            if (pass->IsCancelled())
                break;
            // While the window sits in the tray, arrivals go to the notifier and status texts
            // nowhere; otherwise the other way round.
            const bool inTray = m_inTray.load();
            RunFeedMaintenance(*pass, engine, list, &m_router, scan, compact, m_downloadManager.get(),
                               /*postArrivals=*/inTray, /*postStatus=*/!inTray, /*showErrors=*/false);
            // Without the scan slots the list's feeds were refreshed one after the other here;
            // with them its jobs still run, and the window learns of the list once they have ended.
            if (scan == nullptr)
                PostListRefreshed(*pass, list);
            else
                started.push_back(list);
        }
        if (!started.empty())
        {
            while (!pass->WaitAll(200) && !pass->IsCancelled())
            {
            }
            for (const CUtf8String& list : started)
                PostListRefreshed(*pass, list);
        }
        // The lists whose turn came while earlier lists' jobs ran are compacted once every job has
        // ended; the refresh's own connection would keep the last one from it.
        engine.close();
        CompactPassedOverLists(*pass, &m_router, compact, m_downloadManager.get(),
                               /*postStatus=*/!m_inTray.load());
    }
    m_refreshRunning = false;
    if (m_refreshAgain.exchange(false) && !m_shutDown)
        m_router.CallOnUiThread([this]() { OnRefreshNow(); });
}

void CMainFrameCore::RequestRefreshPass()
{
    // Set first: a pass ending meanwhile sees it.
    m_refreshAgain = true;
    if (!m_refreshRunning.load())
        OnRefreshNow();
}

void CMainFrameCore::PostListRefreshed(const CFeedMaintenancePass& pass, const CUtf8String& list)
{
    if (!m_inTray.load() && !pass.IsCancelled())
        m_router.Post(FrameMessages::WM_APP_FEED_REFRESHED, 0, list);
}

bool CMainFrameCore::StartRemoveAllOutdated()
{
    std::vector<CUtf8String> lists;
    if (m_refreshRunning.load() || m_shutDown || !CollectRefreshList(kNoTreeItem, lists, 0))
        return false;
    m_refreshRunning = true;
    if (m_refreshThread.Start([this, lists]() { RemoveAllOutdatedThreadProc(lists); }))
        return true;
    m_refreshRunning = false;
    return false;
}

void CMainFrameCore::RemoveAllOutdatedThreadProc(const std::vector<CUtf8String>& lists)
{
    CUtf8String failed;
    for (const CUtf8String& list : lists)
    {
        if (m_shutDown)
            break;
        const CUtf8String text = FormatResourceString(kIdsStatusRemovingOutdated, list);
        m_router.Post(FrameMessages::WM_APP_STATUS_TEXT, 0, text);
        CFeedStore store;
        store.SetDatabaseFile(list);
        std::list<CUtf8String> feeds;
        bool listDone = store.ListFeeds(feeds);
        for (const CUtf8String& feed : feeds)
        {
            if (m_shutDown)
                break;
            // Each feed from an empty store, so that no other feed's items count as carried by it.
            CFeedStore feedStore;
            listDone = feedStore.RefreshAndPurge(feed, list, /*showErrors=*/false) && listDone;
        }
        if (!listDone)
        {
            if (!failed.IsEmpty())
                failed << ", ";
            failed << list;
        }
        // The purge changed the unread counts of the list's open feeds.
        if (!m_inTray.load())
            m_router.Post(FrameMessages::WM_APP_FEED_REFRESHED, 0, list);
    }
    const CUtf8String outcome = failed.IsEmpty()
                                    ? LoadResourceString(kIdsStatusDone)
                                    : FormatResourceString(kIdsStatusRemoveOutdatedFailed, failed);
    m_router.Post(FrameMessages::WM_APP_STATUS_TEXT, 0, outcome);
    m_refreshRunning = false;
}
