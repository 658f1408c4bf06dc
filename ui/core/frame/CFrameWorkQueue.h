#pragma once

// Work that must not hold up the window (a list database, a file, the network), done in order on
// a thread of its own. A job runs on that thread and returns what the UI thread does with its
// result; that follow-up is handed to the UI thread through the call the queue was made with.
//
// Closing drops the jobs still waiting and every follow-up not yet handed over; a job that runs
// then finishes, but its follow-up is never run. Jobs touch only what they carry and what outlives
// the frame (the preferences, their own feed stores), never the frame itself: only their follow-ups
// do, on the UI thread, and only while the frame is open.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CFrameWorkQueue
{
public:
    // What the UI thread does with a job's result; may be empty.
    using FollowUp = std::function<void()>;
    using Job = std::function<FollowUp()>;
    // Hands a follow-up to the UI thread; false when it cannot take it any more.
    using UiCall = std::function<bool(FollowUp)>;

    explicit CFrameWorkQueue(UiCall toUi);
    // Closes; a job still running after a short wait is left to finish on its own.
    ~CFrameWorkQueue();
    CFrameWorkQueue(const CFrameWorkQueue&) = delete;
    CFrameWorkQueue& operator=(const CFrameWorkQueue&) = delete;

    // False once closed, or when no thread could be made.
    bool Post(Job job);
    void Close();
    // Waits up to `milliseconds` for the running job (after Close) or for the queue to run dry;
    // true when nothing runs any more.
    bool Join(unsigned milliseconds);
    // Jobs waiting or running.
    std::size_t GetPendingCount() const;

private:
    // Shared with the thread, so that a thread left running never touches a destroyed queue.
    struct State
    {
        mutable std::mutex lock;
        std::condition_variable changed;
        std::deque<Job> jobs;
        UiCall toUi;
        bool closed = false;
        bool running = false; // a job is being run
        bool threadAlive = false;
    };

    static void Run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
