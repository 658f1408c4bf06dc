/*
 * Answers iconify requests on the virtual display from a background thread, as a window manager
 * would: it marks the window's WM_STATE iconic and unmaps the window. The constructor blocks until
 * the thread has opened the display or failed, so IsRunning is settled once it returns. The
 * destructor raises m_stop and joins the thread, which notices within one poll interval.
 * m_iconified counts the requests answered.
 */
#include "tests/support/wx/IconifyingWindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <condition_variable>
#include <mutex>

namespace quenlark::test
{

IconifyingWindowManager::IconifyingWindowManager()
{
    // These locals live on the constructor's stack. The thread touches them only before notifying,
    // and the wait at the end keeps them alive until then.
    std::mutex lock;
    std::condition_variable ready;
    bool started = false;
    m_thread = std::thread([&] {
        Display* display = XOpenDisplay(nullptr);
        if (display != nullptr)
        {
            // Not a window manager: client messages sent to the root reach those that listen to
            // its structure too, without redirecting anybody's windows.
            XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
            // The sync makes the selection take effect on the server before the constructor is
            // released, so a request sent right after construction is not missed.
            XSync(display, False);
            m_running = true;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            started = true;
        }
        ready.notify_one();
        // A thread that could not open the display ends here, after signalling, with m_running
        // still false.
        if (display == nullptr)
            return;
        const Atom changeState = XInternAtom(display, "WM_CHANGE_STATE", False);
        const Atom wmState = XInternAtom(display, "WM_STATE", False);
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        while (!m_stop)
        {
            // Polls the connection's socket for at most 50 ms instead of blocking in XNextEvent,
            // so a raised m_stop is seen within about that time.
            if (XPending(display) == 0)
            {
                poll(&connection, 1, 50);
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            // Only WM_CHANGE_STATE messages asking for IconicState are answered; every other event
            // is read and dropped.
            if (event.type != ClientMessage || event.xclient.message_type != changeState ||
                event.xclient.data.l[0] != IconicState)
                continue;
            // WM_STATE holds the state and an icon window, here None.
            const long state[2] = {IconicState, None};
            XChangeProperty(display, event.xclient.window, wmState, wmState, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(state), 2);
            XUnmapWindow(display, event.xclient.window);
            XSync(display, False);
            ++m_iconified;
        }
        XCloseDisplay(display);
    });
    std::unique_lock<std::mutex> hold(lock);
    ready.wait(hold, [&] { return started; });
}

IconifyingWindowManager::~IconifyingWindowManager()
{
    m_stop = true;
    m_thread.join();
}

} // namespace quenlark::test
