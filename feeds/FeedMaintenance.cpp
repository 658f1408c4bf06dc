#include "feeds/FeedMaintenance.h"

#include "dbengine/CDbEngineBase.h"
#include "dbengine/uActiveXDataObjectExt.h"
#include "dbengine/uConnectionHold.h"
#include "feeds/CDbConnectString.h"
#include "feeds/CFeedMaintenanceJob.h"
#include "feeds/CFeedStore.h"
#include "feeds/CUnchangedFeeds.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/messaging/FrameMessages.h"
#include "foundation/messaging/IFrameMessagePort.h"
#include "foundation/system/CSysSemaphore.h"
#include "foundation/system/CSysThread.h"
#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "settings/StringTable.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <list>
#include <optional>
#include <thread>
#include <utility>

#include <sys/resource.h>

namespace
{

// How often a wait for a scan slot looks again when the slot was given back outside this pass (a
// semaphore shared with another pass object wakes nobody here).
constexpr std::chrono::milliseconds kSlotPoll{20};

// A slot thread runs one step towards idle (below normal, five nice steps): the refresh must not
// compete with the user interface.
constexpr int kSlotThreadNiceStep = 5;

void LowerThisThreadsPriority()
{
    const auto self = static_cast<id_t>(CSysThread::GetCurrentThreadId());
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
    {
        setpriority(PRIO_PROCESS, self, std::min(nice + kSlotThreadNiceStep, 19));
    }
}

bool AllSlotsFree(const CSysSemaphore& semaphore)
{
    return semaphore.GetCount() == semaphore.GetInitialCount();
}

void ShowEngineError(CDbEngineBase& engine, bool showErrors)
{
    if (showErrors)
    {
        GetMessageBoxPort().Show(engine.getErrorText().GetString(), "", kMessageBoxOk | kMessageBoxIconError);
    }
}

// A list with no free page would only be rewritten as it is (and flushed to disk) on every pass: only
// a list with pages to give back is compacted, and only then does the status bar say so.
void CompactList(CFeedMaintenancePass::State& state, const CUtf8String& listFile, IFrameMessagePort* window,
                 CSysSemaphore* compactSemaphore, IEnclosureDownloadPort* downloadManager, bool postStatus)
{
    if (uActiveXDataObjectExt::freePageCount(CDbConnectString(listFile).GetString()) == 0)
    {
        return;
    }
    if (postStatus)
    {
        const CUtf8String status = FormatResourceString(kIdsStatusCompacting, listFile);
        state.Post(window, FrameMessages::WM_APP_STATUS_TEXT, status);
    }
    CFeedStore::CompactDatabase(listFile, downloadManager, compactSemaphore);
}

// Step 2: the refresh's engine on the list, reusing its connection when it already serves it.
bool ConnectEngine(CDbEngineBase& engine, const CUtf8String& listFile)
{
    if (engine.getDatabaseName().EqualsNoCase(listFile))
    {
        return engine.isConnected() || engine.open();
    }
    engine.close();
    const CDbConnectString connection(listFile);
    return engine.setConnection(connection.GetString(), listFile.GetString(), "", "");
}

} // namespace

// ---- the pass's shared state ----

CFeedMaintenancePass::State::State() = default;

CFeedMaintenancePass::State::~State() = default;

bool CFeedMaintenancePass::State::Enqueue(const std::shared_ptr<State>& state,
                                          std::unique_ptr<CFeedMaintenanceJob> job, int slots)
{
    // Destroyed after the lock is given back.
    std::unique_ptr<CFeedMaintenanceJob> dropped;
    std::lock_guard lock(state->mutex);
    state->queue.push_back(std::move(job));
    if (static_cast<int>(state->queue.size()) > state->idleSlotThreads &&
        state->slotThreads < std::max(slots, 1))
    {
        try
        {
            std::thread([state] { RunSlotThread(state); }).detach();
            ++state->slotThreads;
        }
        catch (const std::exception&)
        {
            // No new thread: the running ones take the job in turn, if there are any.
        }
    }
    if (state->slotThreads == 0)
    {
        dropped = std::move(state->queue.back());
        state->queue.pop_back();
        return false;
    }
    state->changed.notify_all();
    return true;
}

void CFeedMaintenancePass::State::RunSlotThread(const std::shared_ptr<State>& state)
{
    LowerThisThreadsPriority();
    std::unique_lock lock(state->mutex);
    for (;;)
    {
        if (!state->queue.empty())
        {
            // A job queued before Cancel still runs: it skips its work, gives back what it holds
            // and counts as ended.
            std::unique_ptr<CFeedMaintenanceJob> job = std::move(state->queue.front());
            state->queue.pop_front();
            lock.unlock();
            job->Run();
            job.reset();
            lock.lock();
            continue;
        }
        if (state->cancelled)
        {
            break;
        }
        ++state->idleSlotThreads;
        const bool woken = state->changed.wait_for(
            lock, kSlotThreadLinger, [&state] { return state->cancelled || !state->queue.empty(); });
        --state->idleSlotThreads;
        if (!woken)
        {
            break;
        }
    }
    --state->slotThreads;
    state->changed.notify_all();
}

bool CFeedMaintenancePass::State::AcquireSlot(CSysSemaphore& semaphore)
{
    std::unique_lock lock(mutex);
    while (!cancelled)
    {
        if (semaphore.TryWait())
        {
            return true;
        }
        changed.wait_for(lock, kSlotPoll);
    }
    return false;
}

void CFeedMaintenancePass::State::JobBegun()
{
    std::lock_guard lock(mutex);
    ++running;
}

void CFeedMaintenancePass::State::JobEnded(CSysSemaphore* semaphore, IFrameMessagePort* window)
{
    std::lock_guard lock(mutex);
    --running;
    if (!cancelled && semaphore != nullptr)
    {
        semaphore->Release();
        if (AllSlotsFree(*semaphore))
        {
            if (starting > 0)
            {
                idlePending = true;
                pendingSemaphore = semaphore;
                pendingWindow = window;
            }
            else if (window != nullptr)
            {
                window->Post(FrameMessages::WM_APP_STATUS_IDLE);
            }
        }
    }
    changed.notify_all();
}

void CFeedMaintenancePass::State::Post(IFrameMessagePort* window, unsigned message, const CUtf8String& text)
{
    std::lock_guard lock(mutex);
    if (!cancelled && window != nullptr)
    {
        window->Post(message, 0, text);
    }
}

bool CFeedMaintenancePass::State::IsCancelled() const
{
    std::lock_guard lock(mutex);
    return cancelled;
}

// ---- the pass ----

CFeedMaintenancePass::StartingScope::StartingScope(CFeedMaintenancePass& pass) : m_pass(pass)
{
    std::lock_guard lock(m_pass.m_state->mutex);
    ++m_pass.m_state->starting;
}

CFeedMaintenancePass::StartingScope::~StartingScope()
{
    State& state = *m_pass.m_state;
    std::lock_guard lock(state.mutex);
    if (--state.starting > 0 || !state.idlePending)
    {
        return;
    }
    state.idlePending = false;
    // A job started after the held-back message makes it stale; that job's end posts instead.
    if (!state.cancelled && state.running == 0 && state.pendingWindow != nullptr &&
        AllSlotsFree(*state.pendingSemaphore))
    {
        state.pendingWindow->Post(FrameMessages::WM_APP_STATUS_IDLE);
    }
}

CFeedMaintenancePass::CFeedMaintenancePass(CPageFetchPool* pageFetches) : m_state(std::make_shared<State>())
{
    m_state->pageFetches = pageFetches;
}

CFeedMaintenancePass::~CFeedMaintenancePass()
{
    Cancel();
}

void CFeedMaintenancePass::Cancel()
{
    std::lock_guard lock(m_state->mutex);
    m_state->cancelled = true;
    m_state->changed.notify_all();
}

bool CFeedMaintenancePass::IsCancelled() const
{
    return m_state->IsCancelled();
}

bool CFeedMaintenancePass::WaitAll(unsigned milliseconds)
{
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] {
        return m_state->running == 0 && (!m_state->cancelled || m_state->slotThreads == 0);
    });
}

int CFeedMaintenancePass::GetRunningCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->running;
}

// ---- the pass over one list ----

void RunFeedMaintenance(CFeedMaintenancePass& pass, CDbEngineBase& engine, CUtf8String listFile,
                        IFrameMessagePort* window, CSysSemaphore* scanSemaphore,
                        CSysSemaphore* compactSemaphore, IEnclosureDownloadPort* downloadManager,
                        bool postArrivals, bool postStatus, bool showErrors)
{
    const std::shared_ptr<CFeedMaintenancePass::State>& state = pass.GetState();
    if (state->IsCancelled())
    {
        return;
    }
    CFeedMaintenancePass::StartingScope starting(pass);
    // Every job parses a document: once one runs, the XML library stays set up while the others
    // are being started, instead of being set up and torn down again for each feed.
    std::optional<CXercesPlatformGuard> xml;

    // Compaction only while no job of any list runs; in a pass whose earlier lists' jobs still run,
    // the list waits for the pass's end (CompactPassedOverLists).
    const CConfig* config = GetConfig();
    if (config != nullptr && config->GetGeneralSettings().bAutoPurge && scanSemaphore != nullptr)
    {
        if (AllSlotsFree(*scanSemaphore))
        {
            CompactList(*state, listFile, window, compactSemaphore, downloadManager, postStatus);
        }
        else
        {
            std::lock_guard lock(state->mutex);
            if (std::none_of(state->passedOver.begin(), state->passedOver.end(),
                             [&listFile](const CUtf8String& list) { return list.Equals(listFile); }))
            {
                state->passedOver.push_back(listFile);
            }
        }
    }

    if (!ConnectEngine(engine, listFile))
    {
        ShowEngineError(engine, showErrors);
        return;
    }
    std::list<CUtf8String> feeds;
    if (!engine.selectTextList("channel", "feed", feeds))
    {
        ShowEngineError(engine, showErrors);
        return;
    }
    // The jobs pass the list's connections on to each other instead of each opening the file
    // anew; the last one to finish checkpoints the list's log.
    const auto hold = std::make_shared<uConnectionHold>(CDbConnectString(listFile).GetString());
    const auto unchanged = std::make_shared<CUnchangedFeeds>(listFile);

    for (const CUtf8String& feed : feeds)
    {
        if (state->IsCancelled())
        {
            return;
        }
        auto job = std::make_unique<CFeedMaintenanceJob>(state, listFile, feed, window, downloadManager,
                                                         postArrivals, scanSemaphore);
        job->SetConnectionHold(hold);
        job->SetUnchangedFeeds(unchanged);
        if (scanSemaphore == nullptr)
        {
            state->JobBegun();
            job->Run();
            if (!xml)
            {
                xml.emplace();
            }
            continue;
        }
        if (!state->AcquireSlot(*scanSemaphore))
        {
            return; // cancelled
        }
        if (postStatus)
        {
            const CUtf8String status = FormatResourceString(kIdsStatusCheckingFeed, feed);
            state->Post(window, FrameMessages::WM_APP_STATUS_TEXT, status);
        }
        state->JobBegun();
        if (!CFeedMaintenancePass::State::Enqueue(state, std::move(job),
                                                  static_cast<int>(scanSemaphore->GetInitialCount())))
        {
            // Dropped: its slot goes back, or the refresh would wait for it for ever.
            state->JobEnded(scanSemaphore, window);
            continue;
        }
        if (!xml)
        {
            xml.emplace();
        }
    }
}

void CompactPassedOverLists(CFeedMaintenancePass& pass, IFrameMessagePort* window,
                            CSysSemaphore* compactSemaphore, IEnclosureDownloadPort* downloadManager,
                            bool postStatus)
{
    const std::shared_ptr<CFeedMaintenancePass::State>& state = pass.GetState();
    std::vector<CUtf8String> lists;
    {
        std::unique_lock lock(state->mutex);
        if (state->passedOver.empty())
        {
            return;
        }
        // A job still using a list would keep it from being compacted.
        state->changed.wait(lock, [&state] { return state->cancelled || state->running == 0; });
        if (state->cancelled)
        {
            return;
        }
        lists.swap(state->passedOver);
    }
    for (const CUtf8String& list : lists)
    {
        if (state->IsCancelled())
        {
            return;
        }
        CompactList(*state, list, window, compactSemaphore, downloadManager, postStatus);
    }
}
