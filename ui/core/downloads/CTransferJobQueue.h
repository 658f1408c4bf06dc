#pragma once

// Commands of the download windows that may wait run here, one after the other, off the UI thread:
// cancelling a transfer waits for its worker to let go of the file before the file and the payload
// are deleted. The window only asks; its timer then shows what the queue and the engine say.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class CTransferJobQueue
{
public:
    using Job = std::function<void()>;
    // Where jobs run: the queue's own thread unless a test hands them elsewhere.
    using Executor = std::function<void(Job job)>;

    CTransferJobQueue() = default;
    // Runs what is queued to its end (each job is bounded), then stops the thread.
    ~CTransferJobQueue();
    CTransferJobQueue(const CTransferJobQueue&) = delete;
    CTransferJobQueue& operator=(const CTransferJobQueue&) = delete;

    void SetExecutor(Executor executor) { m_executor = std::move(executor); }
    void Add(Job job);
    // Jobs that ended since the last call.
    int TakeFinishedCount();
    // Waits until every job queued so far has ended (each is bounded).
    void WaitUntilIdle();

private:
    // Takes jobs until the queue stops (or, with `untilEmpty`, until none is left).
    void Run(bool untilEmpty);

    Executor m_executor;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    int m_finished = 0;
    bool m_busy = false;
    std::thread m_thread;
};
