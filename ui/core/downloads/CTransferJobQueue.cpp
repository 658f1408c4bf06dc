/*
 * Runs jobs one at a time, in order, on a worker thread that the first Add starts, or passes each
 * job to a set executor instead. One mutex guards the queue, the busy and stop flags and the
 * finished count. m_wake wakes the worker for new work or for stopping, and m_idle wakes
 * WaitUntilIdle after each job.
 */
#include "ui/core/downloads/CTransferJobQueue.h"

#include <system_error>

CTransferJobQueue::~CTransferJobQueue()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The flag is set under the lock so the worker cannot miss it between testing its wait
        // predicate and going to sleep.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CTransferJobQueue::Add(Job job)
{
    if (m_executor)
    {
        // Jobs sent to the executor never enter m_jobs, so WaitUntilIdle does not wait for them;
        // only the finished count sees them.
        m_executor([this, job = std::move(job)]() {
            job();
            std::lock_guard<std::mutex> hold(m_lock);
            ++m_finished;
        });
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
    if (!m_thread.joinable())
    {
        try
        {
            m_thread = std::thread([this]() { Run(/*untilEmpty=*/false); });
        }
        catch (const std::system_error&)
        {
            // No thread to be had: the jobs run here rather than not at all.
            Run(/*untilEmpty=*/true);
        }
    }
}

int CTransferJobQueue::TakeFinishedCount()
{
    std::lock_guard<std::mutex> hold(m_lock);
    const int finished = m_finished;
    m_finished = 0;
    return finished;
}

void CTransferJobQueue::Run(bool untilEmpty)
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;)
    {
        if (!untilEmpty)
            m_wake.wait(hold, [this] { return m_stopping || !m_jobs.empty(); });
        // With stopping set, this is reached only once the queue is drained, so the destructor's
        // join waits for every job already queued.
        if (m_jobs.empty())
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // m_busy covers the moment when the queue is empty but a job is still running, so
        // WaitUntilIdle cannot return early.
        m_busy = true;
        hold.unlock();
        job();
        hold.lock();
        m_busy = false;
        ++m_finished;
        m_idle.notify_all();
    }
}

void CTransferJobQueue::WaitUntilIdle()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_idle.wait(hold, [this] { return m_jobs.empty() && !m_busy; });
}
