#pragma once

// A notification area for window tests: Debian's tray host `trayer` on the test's display, and the
// pointer and keys of a user who clicks the icons docked in it (through the X test extension).

#include <sys/types.h>

#include <wx/gdicmn.h>

#include <chrono>

namespace quenlark::test
{

class TrayHost
{
public:
    TrayHost() = default;
    // Stops a host that still runs.
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Starts the host in the screen's top left corner and waits until it has taken the tray
    // (false when it did not within the limit).
    bool Start(std::chrono::seconds limit = std::chrono::seconds(20));
    // Ends the host and waits until the tray is free again.
    bool Stop(std::chrono::seconds limit = std::chrono::seconds(20));

    // Whether any program holds the screen's tray.
    static bool IsTrayTaken();
    // The screen rectangle of the icon docked in the tray (the one embedded window there is); an
    // empty rectangle when none is.
    static wxRect FindDockedIcon();
    // The screen rectangle of a pop-up menu (an unmanaged window taller than `minimumHeight`); an
    // empty rectangle when none is on the screen.
    static wxRect FindPopupMenu(int minimumHeight = 60);

    // Moves the pointer there and clicks the button (1 left, 3 right) `count` times in quick
    // succession, as a double click is made.
    static void ClickAt(const wxPoint& point, unsigned button, int count);
    // Presses and releases a key by its X name ("Down", "Return").
    static void PressKey(const char* name);

private:
    pid_t m_pid = -1;
};

} // namespace quenlark::test
