#pragma once

// The fetches the user started and waits on (a subscription's feed), each with the abort flag its
// transfer watches, so that Esc in the main window can end them at once. Used on the UI thread only;
// the flags themselves are read by the work lanes.

#include <atomic>
#include <memory>
#include <vector>

class CUserFetches
{
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;

    // A flag for a fetch that starts now; hand it back to End when its answer is in.
    Flag Start();
    void End(const Flag& flag);
    // Sets every running fetch's flag; false when none ran (the key is then someone else's).
    bool CancelAll();
    bool IsRunning() const { return !m_running.empty(); }

private:
    std::vector<Flag> m_running;
};
