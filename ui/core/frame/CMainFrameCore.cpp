/*
 * Builds the frame core's timers, item work, tree file path, semaphores and page fetch pool, and
 * holds the checks on refresh passes.
 */
#include "ui/core/frame/CMainFrameCore.h"

#include "web/CVersionFileTask.h"

namespace
{

constexpr long kDefaultScanSlots = 2;
constexpr long kMaxScanSlots = 8;

long ScanSlots()
{
    const CConfig* config = GetConfig();
    const long wanted = config != nullptr ? config->GetDownloadSettings().nMaxScanningThreads : 0;
    // An unset or out-of-range setting, such as 0 or 9, falls back to 2 slots.
    return wanted >= 1 && wanted <= kMaxScanSlots ? wanted : kDefaultScanSlots;
}

} // namespace

CMainFrameCore::CMainFrameCore()
    : m_timers(m_router), m_itemWork([this](CFrameWorkQueue::FollowUp followUp) {
          // Item-work follow-ups go to the UI thread through the router; m_router is declared
          // before m_itemWork, so it exists here.
          return m_router.CallOnUiThread(std::move(followUp));
      })
{
    const CConfig* config = GetConfig();
    if (config != nullptr)
        m_treeFile = config->GetTreeFile();
    m_scanSemaphore = std::make_unique<CSysSemaphore>(ScanSlots());
    m_compactSemaphore = std::make_unique<CSysSemaphore>(1);
    m_pageFetches = std::make_unique<CPageFetchPool>();
}

CMainFrameCore::~CMainFrameCore()
{
    if (!m_shutDown)
        Shutdown();
}

bool CMainFrameCore::IsRefreshIdle() const
{
    // Not idle before the first pass mark, while a pass runs or is due again, or while the router
    // holds posted work.
    if (!m_firstPassMark || m_refreshRunning.load() || m_refreshAgain.load() ||
        m_router.GetPendingCount() != 0)
        return false;
    std::lock_guard<std::mutex> hold(m_passesLock);
    for (const auto& pass : m_passes)
    {
        if (pass->GetRunningCount() != 0)
            return false;
    }
    return true;
}

void CMainFrameCore::PruneFinishedPasses()
{
    std::lock_guard<std::mutex> hold(m_passesLock);
    for (auto pass = m_passes.begin(); pass != m_passes.end();)
    {
        if ((*pass)->GetRunningCount() == 0)
            pass = m_passes.erase(pass);
        else
            ++pass;
    }
}
