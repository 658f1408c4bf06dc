#pragma once

// A real window manager on the test's display (Debian's openbox), for the window tests that need a
// desktop's own behaviour: it manages the program's windows as a user's desktop does, and minimises
// one the way its title bar's button does (the program did not ask for it).

#include <sys/types.h>

#include <chrono>
#include <string>

namespace quenlark::test
{

class DesktopWindowManager
{
public:
    DesktopWindowManager() = default;
    // Stops a manager that still runs.
    ~DesktopWindowManager();
    DesktopWindowManager(const DesktopWindowManager&) = delete;
    DesktopWindowManager& operator=(const DesktopWindowManager&) = delete;

    // Starts the manager and waits until it has announced itself on the screen (false when it did
    // not within the limit, or another one runs).
    bool Start(std::chrono::seconds limit = std::chrono::seconds(20));
    bool Stop();

    // Minimises the managed window titled `title` as its title bar's button does; false when no
    // such window is managed.
    static bool Minimise(const std::string& title);
    // Whether the manager shows the window titled `title` (managed and not minimised).
    static bool IsShowing(const std::string& title);

private:
    pid_t m_pid = -1;
};

} // namespace quenlark::test
