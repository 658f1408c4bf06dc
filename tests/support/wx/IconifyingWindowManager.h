#pragma once

// The one thing window tests need of a window manager: minimising. The virtual display runs none,
// so a window's request to be iconified would go unanswered; this stand-in answers it as a window
// manager does (the window is unmapped and marked iconic), and the toolkit then reports the window
// minimised. It manages nothing else, so windows keep the places they ask for.

#include <atomic>
#include <thread>

namespace quenlark::test
{

class IconifyingWindowManager
{
public:
    // Starts answering at once; false from IsRunning when the display cannot be opened.
    IconifyingWindowManager();
    ~IconifyingWindowManager();
    IconifyingWindowManager(const IconifyingWindowManager&) = delete;
    IconifyingWindowManager& operator=(const IconifyingWindowManager&) = delete;

    bool IsRunning() const { return m_running; }
    // Windows iconified so far.
    int GetIconified() const { return m_iconified; }

private:
    void Run();

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_iconified{0};
    std::thread m_thread;
};

} // namespace quenlark::test
