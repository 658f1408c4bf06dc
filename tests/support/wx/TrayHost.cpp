/*
 * Runs trayer as a child process and acts as the user at the tray through X queries and the XTest
 * extension. Start and Stop judge whether the host is up by whether anyone owns the screen's
 * system-tray selection, and wait for it to appear or to vanish. The static finders walk the
 * window tree for a viewable embedded plug, or scan the root's children for an unmanaged menu, and
 * return screen rectangles that ClickAt and PressKey then act on. Each static call opens and
 * closes its own display connection, so nothing is kept between calls.
 */
#include "tests/support/wx/TrayHost.h"

#include "tests/support/WaitFor.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quenlark::test
{

namespace
{

struct DisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr OpenDisplay()
{
    return DisplayPtr(XOpenDisplay(nullptr));
}

// Visits every window below `window`, depth first, until `visit` says stop.
bool WalkWindows(Display* display, Window window, const std::function<bool(Window)>& visit)
{
    // Visits the window before its children, so a match on the root stops the walk before any tree
    // query. Returns true once visit has stopped the walk. A failed query ends only that branch.
    if (visit(window))
        return true;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return false;
    bool stopped = false;
    for (unsigned n = 0; n < count && !stopped; ++n)
        stopped = WalkWindows(display, children[n], visit);
    if (children != nullptr)
        XFree(children);
    return stopped;
}

bool IsOnScreen(Display* display, Window window, XWindowAttributes& attributes)
{
    // Viewable means mapped with every ancestor mapped too, so a plug inside an unmapped tray does
    // not count.
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

wxRect ScreenRect(Display* display, Window window, const XWindowAttributes& attributes)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translating the window's origin into root coordinates gives its screen position; the size
    // comes from the attributes already read.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return wxRect(x, y, attributes.width, attributes.height);
}

} // namespace

TrayHost::~TrayHost()
{
    Stop();
}

bool TrayHost::Start(std::chrono::seconds limit)
{
    // Puts a 24-pixel-high bar on the top edge, aligned left, whose width is sized by request to
    // what it holds, with dock type, partial strut and transparency switched off.
    const char* const argv[] = {"trayer", "--edge",        "top",     "--align",
                                "left",   "--widthtype",   "request", "--height",
                                "24",     "--SetDockType", "false",   "--SetPartialStrut",
                                "false",  "--transparent", "false",   nullptr};
    if (posix_spawnp(&m_pid, "trayer", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    {
        m_pid = -1;
        return false;
    }
    // On timeout the child is left running, and m_pid keeps it so that Stop or the destructor ends
    // it.
    return WaitFor([] { return IsTrayTaken(); }, limit);
}

bool TrayHost::Stop(std::chrono::seconds limit)
{
    if (m_pid <= 0)
        return true;
    kill(m_pid, SIGTERM);
    int status = 0;
    // Reaps the child first. The X server frees the selection once the owner's connection closes,
    // which the wait below observes.
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WaitFor([] { return !IsTrayTaken(); }, limit);
}

bool TrayHost::IsTrayTaken()
{
    DisplayPtr display = OpenDisplay();
    if (!display)
        return false;
    // The selection name ends with the default screen's number, for example _NET_SYSTEM_TRAY_S0 on
    // screen 0.
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display.get()));
    const Atom selection = XInternAtom(display.get(), name.c_str(), False);
    return XGetSelectionOwner(display.get(), selection) != None;
}

wxRect TrayHost::FindDockedIcon()
{
    DisplayPtr display = OpenDisplay();
    if (!display)
        return wxRect();
    Display* x = display.get();
    // A docked icon is the embedded window of the tray's XEmbed protocol.
    const Atom embedInfo = XInternAtom(x, "_XEMBED_INFO", True);
    // The atom is looked up with only-if-exists. When no XEmbed client ever interned it, the
    // result is None and nothing is created.
    if (embedInfo == None)
        return wxRect();
    wxRect found;
    WalkWindows(x, DefaultRootWindow(x), [&](Window window) {
        int count = 0;
        Atom* properties = XListProperties(x, window, &count);
        bool embedded = false;
        for (int n = 0; n < count; ++n)
            embedded = embedded || properties[n] == embedInfo;
        if (properties != nullptr)
            XFree(properties);
        XWindowAttributes attributes;
        // A plug that is not viewable has not been docked (yet).
        if (!embedded || !IsOnScreen(x, window, attributes))
            return false;
        // A viewable plug of 1 pixel or less in either direction does not stop the walk, though
        // its rectangle stays in found unless a later window replaces it.
        found = ScreenRect(x, window, attributes);
        return found.width > 1 && found.height > 1;
    });
    return found;
}

wxRect TrayHost::FindPopupMenu(int minimumHeight)
{
    DisplayPtr display = OpenDisplay();
    if (!display)
        return wxRect();
    Display* x = display.get();
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0)
        return wxRect();
    wxRect found;
    // Only direct children of the root are examined. The first viewable override-redirect window
    // taller than minimumHeight wins, and the loop ends as soon as found is non-empty.
    for (unsigned n = 0; n < count && found.IsEmpty(); ++n)
    {
        XWindowAttributes attributes;
        if (IsOnScreen(x, children[n], attributes) && attributes.override_redirect &&
            attributes.height > minimumHeight)
            found = ScreenRect(x, children[n], attributes);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

void TrayHost::ClickAt(const wxPoint& point, unsigned button, int count)
{
    DisplayPtr display = OpenDisplay();
    if (!display)
        return;
    Display* x = display.get();
    // Screen -1 means the current screen. The sync puts the pointer in place before any button
    // event is sent.
    XTestFakeMotionEvent(x, -1, point.x, point.y, CurrentTime);
    XSync(x, False);
    for (int n = 0; n < count; ++n)
    {
        // A press followed by a release makes one click; each pair is flushed before the pause.
        XTestFakeButtonEvent(x, button, True, CurrentTime);
        XTestFakeButtonEvent(x, button, False, CurrentTime);
        XSync(x, False);
        // Within any double-click time, yet two clicks.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
}

void TrayHost::PressKey(const char* name)
{
    DisplayPtr display = OpenDisplay();
    if (!display)
        return;
    Display* x = display.get();
    // Looks the name up as a keysym, then finds its key code in the keyboard mapping currently on
    // the server.
    const KeyCode code = XKeysymToKeycode(x, XStringToKeysym(name));
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    XSync(x, False);
}

} // namespace quenlark::test
