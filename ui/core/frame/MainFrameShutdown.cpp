#include "ui/core/frame/CMainFrameCore.h"

#include "ui/core/frame/CTreeFile.h"
#include "ui/core/frame/IFrameWindowPort.h"
#include "ui/core/frame/IItemListPort.h"
#include "web/CVersionFileTask.h"

#include <cstdio>

CShutdownReport CMainFrameCore::Shutdown()
{
    CShutdownReport report;
    if (m_shutDown)
        return report;
    m_shutDown = true;
    // Workers may still save the queue while the frame closes: they no longer reach it.
    if (m_downloadManager)
        m_downloadManager->SetSaveFailureHandler(nullptr);

    CConfig* config = GetConfig();
    if (m_panes.window != nullptr && config != nullptr)
    {
        // Shown normally first, so that the stored rectangle is the normal one.
        m_panes.window->ShowNormal();
        const CWindowRect rect = m_panes.window->GetNormalRect();
        CWindowSettings window = config->GetWindowSettings();
        window.left = rect.left;
        window.top = rect.top;
        window.width = rect.width;
        window.height = rect.height;
        config->SetWindowSettings(window);
    }
    if (m_panes.tree != nullptr && !m_treeFile.GetPath().IsEmpty() && !m_treeFileProtected)
    {
        CUtf8String why;
        report.treeFileWritten = CTreeFile::Save(m_treeFile.GetPath().GetString(), *m_panes.tree, &why);
        if (!report.treeFileWritten)
            ShowSaveFailure(m_treeFile.GetPath(), why);
    }
    SaveSettingsFiles();

    // Everything is told to stop before anything is waited for. The router goes first: a worker
    // that sends to the frame then gets its answer at once instead of waiting for a UI thread that
    // waits for it.
    m_timers.KillAll();
    m_router.Close();
    m_itemWork.Close();
    {
        std::lock_guard<std::mutex> hold(m_passesLock);
        for (const auto& pass : m_passes)
            pass->Cancel();
    }
    m_pageFetches->CancelAll();
    if (m_downloadManager)
        m_downloadManager->StopAll();
    if (m_versionCheck)
        m_versionCheck->Cancel();
    if (m_directory.stop)
        m_directory.stop();

    report.refreshEnded = m_refreshThread.Join(kRefreshWaitMilliseconds);
    {
        std::lock_guard<std::mutex> hold(m_passesLock);
        for (const auto& pass : m_passes)
            report.feedJobsEnded = pass->WaitAll(kStopWaitMilliseconds) && report.feedJobsEnded;
    }
    report.downloadThreadEnded = m_downloadThread.Join(kStopWaitMilliseconds);
    report.directoryThreadEnded = m_directoryThread.Join(kStopWaitMilliseconds);
    report.downloadWorkersEnded =
        !m_downloadManager || m_downloadManager->WaitForWorkers(kStopWaitMilliseconds);
    report.pageFetchesEnded = m_pageFetches->WaitAll(kStopWaitMilliseconds);
    report.versionCheckEnded = !m_versionCheck || m_versionCheck->Join(kStopWaitMilliseconds);
    report.itemWorkEnded = m_itemWork.Join(kStopWaitMilliseconds);

    if (m_panes.tree != nullptr)
        m_panes.tree->DeleteAllItems();
    if (m_panes.items != nullptr)
        m_panes.items->ClearRows();
    m_shownItem = kNoTreeItem;
    m_panes = CFramePanes();
    m_services = CFrameServices();
    m_timers.SetDriver(nullptr);

    m_versionCheck.reset();
    // What a thread that did not end may still use is left alone: the process is ending, and a
    // leak is better than pulling the queue or a semaphore from under a running thread.
    const bool managerFree = report.refreshEnded && report.feedJobsEnded && report.downloadThreadEnded &&
                             report.downloadWorkersEnded && report.itemWorkEnded;
    if (managerFree)
    {
        // Writes "download.xml" through "download.tmp"; every thread has ended, so a failure is
        // told from here.
        if (m_downloadManager)
            m_downloadManager->SetSaveFailureHandler(
                [this](const CUtf8String& file, const CUtf8String& why) { ShowSaveFailure(file, why); });
        m_downloadManager.reset();
    }
    else
    {
        std::fprintf(stderr,
                     "Quenlark: work still running at exit; the download queue is left as it was saved.\n");
        (void)m_downloadManager.release();
        // The same threads may still queue pages: the pool is left to them (its workers end alone).
        (void)m_pageFetches.release();
    }
    if (report.refreshEnded && report.feedJobsEnded)
    {
        std::lock_guard<std::mutex> hold(m_passesLock);
        m_passes.clear();
        m_scanSemaphore.reset();
        m_compactSemaphore.reset();
    }
    else
    {
        std::lock_guard<std::mutex> hold(m_passesLock);
        for (auto& pass : m_passes)
            (void)pass.release();
        m_passes.clear();
        (void)m_scanSemaphore.release();
        (void)m_compactSemaphore.release();
    }
    return report;
}
