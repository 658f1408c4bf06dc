#pragma once

// One of the frame's worker threads (refresh, download starter, directory reload): started with a
// body, asked whether it still runs, and joined with a bound at shutdown.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CFrameThread
{
public:
    CFrameThread();
    // A thread that has not ended by now is left to run detached (the process is ending); it only
    // touches state it shares with this object, never the object itself.
    ~CFrameThread();
    CFrameThread(const CFrameThread&) = delete;
    CFrameThread& operator=(const CFrameThread&) = delete;

    // False while an earlier body still runs, or when no thread could be made.
    bool Start(std::function<void()> body);
    bool IsRunning() const;
    // Waits up to `milliseconds` for the body to end; true when it has (or none was started).
    bool Join(unsigned milliseconds);

private:
    struct State
    {
        std::mutex lock;
        std::condition_variable ended;
        bool running = false;
    };

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
