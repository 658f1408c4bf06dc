/*
 * Runs posted jobs in order on one thread that the first Post starts; the queue, the flags and the
 * UI call live in a State shared with that thread. A follow-up goes to the UI call only while the
 * queue is open.
 */
#include "ui/core/frame/CFrameWorkQueue.h"

#include <chrono>
#include <system_error>
#include <utility>

namespace
{

// How long destruction waits for a running job before leaving it to finish alone.
constexpr unsigned kDestroyWaitMilliseconds = 100;

} // namespace

CFrameWorkQueue::CFrameWorkQueue(UiCall toUi) : m_state(std::make_shared<State>())
{
    m_state->toUi = std::move(toUi);
}

CFrameWorkQueue::~CFrameWorkQueue()
{
    Close();
    Join(kDestroyWaitMilliseconds);
    if (m_thread.joinable())
        m_thread.detach();
}

bool CFrameWorkQueue::Post(Job job)
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    if (m_state->closed)
        return false;
    if (!m_state->threadAlive)
    {
        if (m_thread.joinable())
            m_thread.join(); // an earlier thread that has ended
        try
        {
            m_thread = std::thread([state = m_state]() { Run(state); });
        }
        catch (const std::system_error&)
        {
            return false;
        }
        // A failed thread start returns before queuing, so that job is not kept.
        m_state->threadAlive = true;
    }
    m_state->jobs.push_back(std::move(job));
    m_state->changed.notify_all();
    return true;
}

void CFrameWorkQueue::Run(const std::shared_ptr<State>& state)
{
    std::unique_lock<std::mutex> hold(state->lock);
    for (;;)
    {
        state->changed.wait(hold, [&state] { return state->closed || !state->jobs.empty(); });
        if (state->closed)
            break;
        Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        state->running = true;
        hold.unlock();
        // The job runs unlocked, so Post, Close and GetPendingCount go on meanwhile; running keeps
        // GetPendingCount counting it.
        FollowUp followUp = job();
        job = nullptr;
        hold.lock();
        // Under the lock, so that Close cannot slip in between the test and the hand-over.
        if (followUp && !state->closed && state->toUi)
            state->toUi(std::move(followUp));
        state->running = false;
        state->changed.notify_all();
    }
    // Reached only after closing; Join after Close waits for this before joining the thread.
    state->threadAlive = false;
    state->changed.notify_all();
}

void CFrameWorkQueue::Close()
{
    std::deque<Job> dropped;
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        m_state->closed = true;
        m_state->toUi = nullptr;
        // The dropped jobs are destroyed when dropped leaves scope, after the lock is released, so
        // their captures' destructors never run under the lock.
        dropped.swap(m_state->jobs);
        m_state->changed.notify_all();
    }
}

bool CFrameWorkQueue::Join(unsigned milliseconds)
{
    {
        std::unique_lock<std::mutex> hold(m_state->lock);
        const bool idle = m_state->changed.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] {
            // While open, the queue is idle when nothing waits or runs; once closed, only when the
            // thread has left Run, so the join below cannot block.
            return !m_state->running && (m_state->closed ? !m_state->threadAlive : m_state->jobs.empty());
        });
        if (!idle)
            return false;
        if (!m_state->closed)
            return true;
    }
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

std::size_t CFrameWorkQueue::GetPendingCount() const
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->jobs.size() + (m_state->running ? 1 : 0);
}
