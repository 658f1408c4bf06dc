/*
 * Routes the frame's messages onto the UI thread. Posted messages and queued calls share one
 * CFrameMessageQueue; a call travels as a kQueuedCall entry whose wParam keys the work stored in
 * m_calls. A wake-up makes the loop run Drain, which dispatches up to kMaxMessagesPerDrain entries
 * and then queues the work gathered by CallOnNextTurn behind everything. Send from another thread
 * wraps Dispatch in a queued call and waits on a promise. Close empties m_calls and the queue,
 * which breaks those promises, so the waiting senders return 0.
 */
#include "ui/core/frame/CFrameMessageRouter.h"

#include <future>
#include <memory>
#include <optional>
#include <utility>

CFrameMessageRouter::CFrameMessageRouter() : m_uiThread(std::this_thread::get_id()) {}

CFrameMessageRouter::~CFrameMessageRouter()
{
    // Closing here drops the unrun calls, so any sender still waiting gets 0.
    Close();
}

void CFrameMessageRouter::SetWake(Wake wake)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_wake = std::move(wake);
}

void CFrameMessageRouter::SetObserver(Observer observer)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_observer = std::move(observer);
}

void CFrameMessageRouter::Register(unsigned message, FrameMessageHandler handler)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_handlers[message] = std::move(handler);
}

bool CFrameMessageRouter::HasHandler(unsigned message) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_handlers.count(message) != 0;
}

std::intptr_t CFrameMessageRouter::Dispatch(const CFrameCall& call)
{
    FrameMessageHandler handler;
    Observer observer;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        observer = m_observer;
        const auto found = m_handlers.find(call.message);
        // A copy: the handler may register or replace handlers while it runs.
        if (found != m_handlers.end())
            handler = found->second;
    }
    // The observer and the handler run after the lock is released, so either may call Register or
    // SetObserver.
    if (observer)
        observer(call);
    return handler ? handler(call) : 0;
}

std::intptr_t CFrameMessageRouter::Send(unsigned message, std::intptr_t wParam, std::intptr_t lParam,
                                        const CUtf8String& text)
{
    if (m_closed.load())
        return 0;
    CFrameCall call{message, wParam, lParam, text};
    // On the UI thread the handler runs at once. Queuing and then waiting here would block the
    // thread that must drain the queue.
    if (IsUiThread())
        return Dispatch(call);

    // The promise lives in the queued call: when Close drops the call unrun, the promise goes with
    // it and the wait below ends with a broken promise.
    auto result = std::make_shared<std::promise<std::intptr_t>>();
    std::future<std::intptr_t> answer = result->get_future();
    // When the call cannot be queued (the router is closed or the queue refuses it), Send returns
    // 0 without waiting.
    if (!CallOnUiThread([this, call = std::move(call), result = std::move(result)]() {
            result->set_value(Dispatch(call));
        }))
        return 0;
    // get throws future_error when Close destroyed the unrun call and broke its promise; that case
    // ends as 0.
    try
    {
        return answer.get();
    }
    catch (const std::future_error&)
    {
        return 0;
    }
}

bool CFrameMessageRouter::Post(unsigned message, std::intptr_t wParam, const CUtf8String& text)
{
    // kQueuedCall is reserved for queued calls, so a post under that number is refused.
    if (message == kQueuedCall || !m_queue.Post(message, wParam, text))
        return false;
    WakeOnce();
    return true;
}

bool CFrameMessageRouter::CallOnUiThread(std::function<void()> work)
{
    std::intptr_t key = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // This is checked under the lock that Close takes, so no work enters m_calls after Close
        // has swapped them out.
        if (m_closed.load())
            return false;
        key = m_nextCallKey++;
        m_calls.emplace(key, std::move(work));
    }
    // When the queue refuses the entry, the stored work is taken back out, so m_calls keeps no
    // call without a queue entry.
    if (!m_queue.Post(kQueuedCall, key))
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_calls.erase(key);
        return false;
    }
    WakeOnce();
    return true;
}

void CFrameMessageRouter::WakeOnce()
{
    // One wake-up covers every post until Drain starts, so a burst of posts costs one.
    if (m_wakePending.exchange(true))
        return;
    Wake wake;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        wake = m_wake;
    }
    // Without a wake function the pending flag stays set, so later posts wake nothing until Drain
    // clears the flag.
    if (wake)
        wake();
}

bool CFrameMessageRouter::CallOnNextTurn(std::function<void()> work)
{
    if (m_closed.load())
        return false;
    // m_nextTurn is not locked, because CallOnNextTurn and Drain run only on the UI thread.
    m_nextTurn.push_back(std::move(work));
    return true;
}

void CFrameMessageRouter::Drain()
{
    // The flag is cleared before messages are taken, so a post that arrives during this drain
    // sends a fresh wake-up.
    m_wakePending.store(false);
    DrainQueue();
    // What asked for a later turn goes behind everything, and wakes the next drain.
    std::vector<std::function<void()>> later;
    // The list is swapped out first, so work that calls CallOnNextTurn again lands in a new list
    // for a later drain.
    later.swap(m_nextTurn);
    for (std::function<void()>& work : later)
        CallOnUiThread(std::move(work));
}

void CFrameMessageRouter::DrainQueue()
{
    // Example: with 250 entries queued, 200 are handled now and the 50 left trigger WakeOnce at
    // the end.
    for (int handled = 0; handled < kMaxMessagesPerDrain; ++handled)
    {
        std::optional<CFrameMessage> next = m_queue.TryTake();
        if (!next)
            return;
        if (next->message == kQueuedCall)
        {
            std::function<void()> work;
            {
                std::lock_guard<std::mutex> hold(m_lock);
                const auto found = m_calls.find(next->wParam);
                // A key whose work is gone is skipped, but it still counts toward the limit.
                if (found == m_calls.end())
                    continue;
                work = std::move(found->second);
                m_calls.erase(found);
            }
            // The work runs outside the lock. For a Send from another thread, it fills the promise
            // that the sender waits on.
            work();
            continue;
        }
        Dispatch(CFrameCall{next->message, next->wParam, 0, std::move(next->text)});
    }
    // This is reached only once the limit is hit. Anything left asks for another drain instead of
    // holding up the loop.
    if (m_queue.GetCount() != 0)
        WakeOnce();
}

std::size_t CFrameMessageRouter::GetPendingCount() const
{
    return m_queue.GetCount();
}

void CFrameMessageRouter::Close()
{
    std::map<std::intptr_t, std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_closed.store(true);
        dropped.swap(m_calls);
    }
    // The queue is closed before it is emptied, so no post slips in behind this loop.
    m_queue.Close();
    while (m_queue.TryTake())
    {
    }
    // Destroyed outside the lock: each ends a sender's wait.
    dropped.clear();
    // m_nextTurn belongs to the UI thread, so a Close from any other thread leaves it alone.
    if (IsUiThread())
        m_nextTurn.clear();
}
