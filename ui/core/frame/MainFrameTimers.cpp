#include "ui/core/frame/CMainFrameCore.h"

#include "ui/core/frame/IFrameWindowPort.h"
#include "ui/core/frame/IStatusBarPort.h"
#include "ui/core/frame/ITrayIconPort.h"

#include "settings/StringTable.h"

namespace
{

// The download starter's text for a transfer it has started.
constexpr const char* kTransferStatusPrefix = "Downloading ";

bool NamesTransfer(const CUtf8String& text)
{
    return text.StartsWith(kTransferStatusPrefix);
}

} // namespace

void CMainFrameCore::ShowStatusText(const CUtf8String& text)
{
    if (m_panes.status == nullptr)
        return;
    m_panes.status->SetPaneText(IStatusBarPort::kMessagePane, text);
    if (NamesTransfer(text))
        m_timers.SetTimer(kTransferStatusTimer, kTransferStatusMilliseconds);
}

void CMainFrameCore::OnTimer(unsigned id)
{
    if (m_shutDown)
        return;
    switch (id)
    {
    case kRefreshTimer:
        OnRefreshNow();
        break;
    case kDownloadTimer:
        // Not re-armed here: the download run re-arms it.
        StartDownloadThread();
        break;
    case kDailyTimer:
        m_timers.KillTimer(kDailyTimer);
        m_timers.SetTimer(kDailyTimer, kDailyMilliseconds);
        StartDirectoryThread();
        break;
    case kTransferStatusTimer:
        // The transfer named may have ended long ago; the text stays only while one runs.
        if (m_downloadManager && !m_downloadManager->WaitForWorkers(0))
            break;
        m_timers.KillTimer(kTransferStatusTimer);
        if (m_panes.status != nullptr &&
            NamesTransfer(m_panes.status->GetPaneText(IStatusBarPort::kMessagePane)))
            m_panes.status->SetPaneText(IStatusBarPort::kMessagePane, LoadResourceString(kIdsIdleMessage));
        break;
    default:
        break;
    }
}

bool CMainFrameCore::StartDownloadThread()
{
    if (m_shutDown || !m_downloadManager || m_downloadManager->IsBusy())
        return false;
    return m_downloadThread.Start([this]() { DownloadThreadProc(); });
}

void CMainFrameCore::DownloadThreadProc()
{
    long timerId = 0;
    m_downloadManager->StartAll(&m_router, &m_timers, timerId);
    m_downloadTimerId = timerId;
}

void CMainFrameCore::StartDirectoryThread()
{
    if (m_directory.reload)
        m_directoryThread.Start(m_directory.reload);
}

void CMainFrameCore::OnMinimized()
{
    // Without a notification area the window stays minimised where the user can find it: hiding it
    // would leave no way back.
    if (m_panes.tray == nullptr || !m_panes.tray->IsAvailable() || !m_panes.tray->AddIcon())
        return;
    if (m_panes.window != nullptr)
        m_panes.window->Hide();
    m_inTray = true;
}

void CMainFrameCore::OnRestored()
{
    m_inTray = false;
    if (m_panes.tray != nullptr && m_panes.tray->IsShown() && m_panes.tray->RemoveIcon())
        OnRefreshNow();
}
