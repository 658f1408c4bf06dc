#include "downloads/IDownloadTimerPort.h"
#include "foundation/messaging/FrameMessages.h"
#include "foundation/messaging/IFrameMessagePort.h"
#include "foundation/system/CSysSemaphore.h"
#include "podcasts/CDownloadManager.h"
#include "podcasts/CDownloadWorker.h"
#include "settings/CConfig.h"
#include "settings/StringTable.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <optional>

namespace
{

constexpr std::int64_t kBytesPerMegabyte = 1024 * 1024;
constexpr int kDefaultSchedulerMinutes = 5;
constexpr std::time_t kSecondsPerDay = 86400;

} // namespace

std::shared_ptr<CDownloadWorker>
CDownloadManager::LaunchWorker(const CUtf8String& key, const CTransferItem* given, CSysSemaphore* slot)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto position = FindLocked(key);
    // One worker per item: a second one would share its files. After StopAll none at all.
    if ((position == m_queue.end() && given == nullptr) || m_workers.count(key.GetString()) != 0 ||
        m_stopping.load())
    {
        if (slot != nullptr)
            slot->Release();
        return nullptr;
    }
    // The caller's copy when there is one: the Start command hands over the queued item set back to
    // Queued, and the queued copy (Stopped, Cancelled or Failed) would make the worker do nothing.
    auto worker = std::make_shared<CDownloadWorker>(given != nullptr ? *given : *position, this, slot);
    if (!worker->CreateThread())
    {
        worker->ReleaseSlot();
        return nullptr;
    }
    m_workers.emplace(key.GetString(), worker);
    if (position != m_queue.end())
        position->SetWorker(worker.get());
    if (!worker->StartThread())
    {
        m_workers.erase(key.GetString());
        if (position != m_queue.end())
            position->SetWorker(nullptr);
        worker->ReleaseSlot();
        return nullptr;
    }
    return worker;
}

bool CDownloadManager::StartAll(IFrameMessagePort* window, IDownloadTimerPort* timers, long& timerResult)
{
    if (!HasFreeDiskSpace(0))
        return false;
    m_busy.store(true);
    std::vector<CUtf8String> keys;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        keys.reserve(m_queue.size());
        for (const CTransferItem& queued : m_queue)
        {
            if (queued.GetState() != TransferComplete && queued.GetState() != TransferFailed)
                keys.push_back(queued.GetKey());
        }
    }
    for (const CUtf8String& key : keys)
    {
        if (m_stopping.load())
            break;
        {
            // The queue may have changed while this thread waited for a slot.
            std::lock_guard<std::mutex> lock(m_lock);
            const auto position = FindLocked(key);
            if (position == m_queue.end() || position->GetState() == TransferComplete ||
                position->GetState() == TransferFailed || m_workers.count(key.GetString()) != 0)
                continue;
        }
        // Blocks while every slot is taken; never under the queue lock.
        if (m_semaphore && !m_semaphore->Wait())
            continue;
        if (m_stopping.load())
        {
            if (m_semaphore)
                m_semaphore->Release();
            break;
        }
        const std::shared_ptr<CDownloadWorker> worker = LaunchWorker(key, nullptr, m_semaphore.get());
        if (!worker)
            continue;
        const CUtf8String status = FormatResourceString(kIdsStatusDownloading, worker->GetItem().GetLink());
        SetStatusText(status);
        if (window != nullptr)
            window->Post(FrameMessages::WM_APP_STATUS_TEXT, 0, status);
    }
    timerResult = ScheduleDownloadTimer(timers, kDownloadTimerId);
    m_busy.store(false);
    return true;
}

void CDownloadManager::StopAll()
{
    // Set under the lock that LaunchWorker holds, so no worker starts after the ones stopped here.
    std::lock_guard<std::mutex> lock(m_lock);
    m_stopping.store(true);
    for (auto& entry : m_workers)
        entry.second->Stop();
}

bool CDownloadManager::StartItem(CTransferItem& item)
{
    const std::shared_ptr<CDownloadWorker> worker = LaunchWorker(item.GetKey(), &item, nullptr);
    if (!worker)
        return false;
    item.SetWorker(worker.get());
    return true;
}

std::int64_t CDownloadManager::GetFreeBytes(const CUtf8String& path) const
{
    if (m_freeSpaceProbe)
        return m_freeSpaceProbe(path);
    struct statvfs info
    {
    };
    if (path.IsEmpty() || statvfs(path.GetString(), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize);
}

std::int64_t CDownloadManager::GetMinimumFreeBytes()
{
    CConfig* config = GetConfig();
    // The preference is in megabytes, as the Preferences page labels it.
    return config != nullptr
               ? std::max<std::int64_t>(0, config->GetDownloadSettings().nMinFreeSpace) * kBytesPerMegabyte
               : 0;
}

bool CDownloadManager::HasFreeDiskSpace(std::int64_t needBytes)
{
    CConfig* config = GetConfig();
    if (config == nullptr)
        return false;
    const std::int64_t minimum = GetMinimumFreeBytes();
    if (needBytes == 0)
        needBytes = minimum;
    const std::int64_t freeBytes = GetFreeBytes(config->GetDownloadFolder().GetPath());
    return freeBytes >= 0 && freeBytes >= minimum + std::max<std::int64_t>(0, needBytes);
}

bool CDownloadManager::HasRoomToWrite(const CDiskFile& file, std::int64_t minimum, CUtf8String& why) const
{
    CUtf8String folder;
    if (minimum <= 0 || !file.GetDirectory(folder))
        return true;
    // Unknown free space does not stop a download: a disk that is really full fails its write.
    const std::int64_t freeBytes = GetFreeBytes(folder);
    if (freeBytes < 0 || freeBytes >= minimum)
        return true;
    why.Format("Not enough free disk space: %lld MB left in '%s', %lld MB must stay free",
               static_cast<long long>(freeBytes / kBytesPerMegabyte), folder.GetString(),
               static_cast<long long>(minimum / kBytesPerMegabyte));
    return false;
}

long CDownloadManager::ScheduleDownloadTimer(IDownloadTimerPort* timers, unsigned id)
{
    CConfig* config = GetConfig();
    if (config == nullptr || timers == nullptr)
        return 0;
    CDownloadSettings settings = config->GetDownloadSettings();
    if (settings.bIntervalScheduler)
    {
        if (settings.nSchedulerInterval <= 0)
        {
            settings.nSchedulerInterval = kDefaultSchedulerMinutes;
            config->SetDownloadSettings(settings);
        }
        const unsigned long milliseconds = static_cast<unsigned long>(settings.nSchedulerInterval) * 60000UL;
        return static_cast<long>(timers->SetTimer(id, milliseconds));
    }
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    struct tm today
    {
    };
    localtime_r(&now, &today);
    std::optional<std::time_t> winner;
    for (int n = 0; n < CDownloadSettings::kTimerCount; ++n)
    {
        if (!settings.bEnableTimer[n])
            continue;
        struct tm at
        {
        };
        localtime_r(&settings.timer[n], &at);
        struct tm candidateTime = today;
        candidateTime.tm_hour = at.tm_hour;
        candidateTime.tm_min = at.tm_min;
        // The user sets hours and minutes; the seconds a stored time carries (those of the moment
        // it was first made) would start the downloads that much after the minute.
        candidateTime.tm_sec = 0;
        candidateTime.tm_isdst = -1;
        std::time_t candidate = mktime(&candidateTime);
        if (candidate == static_cast<std::time_t>(-1))
            continue;
        // A time equal to now moves on too: the timer that fires at it re-arms here, and killing it
        // would end the daily downloads for good.
        if (candidate <= now)
            candidate += kSecondsPerDay;
        if (candidate > now && (!winner || candidate < *winner))
            winner = candidate;
    }
    if (!winner)
        return timers->KillTimer(id) ? 1 : 0;
    return static_cast<long>(timers->SetTimer(id, static_cast<unsigned long>(*winner - now) * 1000UL));
}
