#include "feeds/CPageFetchPool.h"

#include "feeds/CPageFetchTask.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// The queue and the workers' count, shared by the pool and its worker threads.
struct CPageFetchPool::State
{
    // Takes tasks off the queue until it is empty; the body of every worker thread.
    void Drain();

    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::unique_ptr<CPageFetchTask>> queue;
    std::vector<CPageFetchTask*> running;
    std::set<std::string> targets; // of the queued and running tasks
    int workers = 0;
    bool closed = false;
};

void CPageFetchPool::State::Drain()
{
    for (;;)
    {
        std::unique_ptr<CPageFetchTask> task;
        {
            std::lock_guard lock(mutex);
            if (queue.empty())
            {
                --workers;
                idle.notify_all();
                return;
            }
            task = std::move(queue.front());
            queue.pop_front();
            running.push_back(task.get());
        }
        task->Run();
        std::lock_guard lock(mutex);
        running.erase(std::find(running.begin(), running.end(), task.get()));
        targets.erase(task->GetTarget().GetPath().GetString());
    }
}

CPageFetchPool::CPageFetchPool() : m_state(std::make_shared<State>()) {}

CPageFetchPool::~CPageFetchPool()
{
    CancelAll();
}

bool CPageFetchPool::Start(const CUtf8String& url, const CDiskFile& target, bool rewrite)
{
    State& state = *m_state;
    std::lock_guard lock(state.mutex);
    const std::string key(target.GetPath().GetString());
    if (state.closed || state.queue.size() >= kMaxQueuedTasks || state.targets.count(key) != 0)
        return false;
    state.targets.insert(key);
    state.queue.push_back(std::make_unique<CPageFetchTask>(url, target, rewrite));
    if (state.workers >= kMaxConcurrentFetches)
        return true;
    try
    {
        // The worker shares the state, so it may outlive the pool. Starting under the lock is safe:
        // the new thread waits for the lock before it looks at the queue.
        std::thread([shared = m_state]() { shared->Drain(); }).detach();
        ++state.workers;
        return true;
    }
    catch (const std::system_error&)
    {
    }
    if (state.workers > 0)
        return true; // a running worker will take it
    state.queue.pop_back();
    state.targets.erase(key);
    return false;
}

void CPageFetchPool::CancelAll()
{
    State& state = *m_state;
    std::lock_guard lock(state.mutex);
    state.closed = true;
    for (const auto& task : state.queue)
        state.targets.erase(task->GetTarget().GetPath().GetString());
    state.queue.clear();
    for (CPageFetchTask* task : state.running)
        task->Cancel();
}

bool CPageFetchPool::WaitAll(unsigned milliseconds)
{
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    return state.idle.wait_for(lock, std::chrono::milliseconds(milliseconds),
                               [&state] { return state.workers == 0 && state.queue.empty(); });
}
