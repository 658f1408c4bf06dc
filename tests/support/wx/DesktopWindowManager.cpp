/*
 * Runs openbox as a child process on the display named by the environment, and checks the windows
 * it manages through the root window's and the clients' standard desktop properties. Start returns
 * false when the root already carries a supporting-window check. Otherwise it spawns the manager
 * and polls until that property appears. Stop ends the child and clears the property, so later
 * checks start fresh. Minimise and IsShowing are static and open their own short connection on
 * each call: they find the client by its UTF-8 title in the manager's client list, then either
 * send an iconify request or read the hidden state and the map state.
 */
#include "tests/support/wx/DesktopWindowManager.h"

#include "tests/support/WaitFor.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <vector>

extern char** environ;

namespace quenlark::test
{

namespace
{

// Lets a unique_ptr close each connection on every return path, so the helpers below need no
// explicit cleanup.
struct DisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The 32-bit items of a window's property.
std::vector<unsigned long> ReadList(Display* display, Window window, const char* name, Atom type)
{
    std::vector<unsigned long> items;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Reads up to 4096 32-bit units from offset 0 and keeps them only when the property is stored
    // in 32-bit format. Xlib hands such items back as longs, hence unsigned long even where long
    // is 64 bits. A missing property or a type mismatch leaves the list empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type,
                           &actualType, &format, &count, &after, &data) == Success &&
        format == 32 && data != nullptr)
    {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    // The buffer may be allocated even when the format check above failed, so it is freed whenever
    // it is set.
    if (data != nullptr)
        XFree(data);
    return items;
}

std::string TitleOf(Display* display, Window window)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // Only the UTF-8 desktop name is read. A window that has only the older name property yields
    // an empty title, and FindClient cannot match it by a non-empty title.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    return title;
}

// The managed client window titled `title`, or None.
Window FindClient(Display* display, const std::string& title)
{
    // Scans in the manager's list order and returns the first exact match, so with duplicate
    // titles the earlier client wins.
    for (const unsigned long window :
         ReadList(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW))
    {
        if (TitleOf(display, window) == title)
            return window;
    }
    return None;
}

bool HasManager(Display* display)
{
    // Any item in the root's supporting-window check counts as a running manager; the window it
    // names is not inspected.
    return !ReadList(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

} // namespace

DesktopWindowManager::~DesktopWindowManager()
{
    Stop();
}

bool DesktopWindowManager::Start(std::chrono::seconds limit)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    // Fails without a display, and when a manager already announces itself, so this object never
    // spawns a second one beside it.
    if (!display || HasManager(display.get()))
        return false;
    const char* const argv[] = {"openbox", "--sm-disable", nullptr};
    // posix_spawnp searches PATH and passes this process's environment, so the child uses the same
    // display. argv is const-cast only because the POSIX signature takes non-const pointers.
    if (posix_spawnp(&m_pid, "openbox", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    {
        m_pid = -1;
        return false;
    }
    // The connection opened above is reused for every poll. On timeout the child is left running,
    // and m_pid keeps it for Stop or the destructor.
    return WaitFor([&display] { return HasManager(display.get()); }, limit);
}

bool DesktopWindowManager::Stop()
{
    // A pid of -1 means nothing was started or it has already been stopped, so calling Stop twice
    // is harmless.
    if (m_pid <= 0)
        return true;
    kill(m_pid, SIGTERM);
    int status = 0;
    // Blocks until the child has exited and been reaped, so the property cleared below is not set
    // again by a manager still shutting down.
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    // A manager that was ended leaves its announcement on the root window; the next Start (or a
    // test asking whether one runs) must not take it for a manager that still does.
    if (DisplayPtr display{XOpenDisplay(nullptr)})
    {
        XDeleteProperty(display.get(), DefaultRootWindow(display.get()),
                        XInternAtom(display.get(), "_NET_SUPPORTING_WM_CHECK", False));
        XSync(display.get(), False);
    }
    return true;
}

bool DesktopWindowManager::Minimise(const std::string& title)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    const Window window = FindClient(display.get(), title);
    // The request the title bar's button stands for (ICCCM's WM_CHANGE_STATE to iconic), from
    // outside the program.
    const bool sent =
        window != None && XIconifyWindow(display.get(), window, DefaultScreen(display.get())) != 0;
    // Flushes the request while the connection is still open, so the manager has it before this
    // returns.
    XSync(display.get(), False);
    return sent;
}

bool DesktopWindowManager::IsShowing(const std::string& title)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    const Window window = FindClient(display.get(), title);
    if (window == None)
        return false;
    // A window counts as not showing when the manager marks it hidden, even if it is still mapped,
    // and also when the server reports it not viewable, even without that mark.
    const Atom hidden = XInternAtom(display.get(), "_NET_WM_STATE_HIDDEN", False);
    for (const unsigned long state : ReadList(display.get(), window, "_NET_WM_STATE", XA_ATOM))
    {
        if (state == hidden)
            return false;
    }
    XWindowAttributes attributes;
    return XGetWindowAttributes(display.get(), window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

} // namespace quenlark::test
