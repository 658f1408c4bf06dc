// The clipboard port answers the menus' state updates without asking the X server each time, and
// still follows the clipboard when another program takes it or gives it up.

#include "ui/wx/common/CWxClipboardPort.h"

#include "tests/support/wx/WxTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace quenlark::test;

namespace
{

// Another program on the display: owns the clipboard with text on it (or gives it up) and counts
// how often it was asked what it holds.
class OtherClipboardOwner
{
public:
    OtherClipboardOwner() : m_display(XOpenDisplay(nullptr))
    {
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        m_targets = XInternAtom(m_display, "TARGETS", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        m_thread = std::thread([this] { Serve(); });
    }
    ~OtherClipboardOwner()
    {
        m_stop = true;
        m_thread.join();
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }

    void Take() { m_command = 1; }
    void GiveUp() { m_command = 2; }
    int TargetQuestions() const { return m_questions; }

private:
    void Serve()
    {
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        while (!m_stop)
        {
            const int command = m_command.exchange(0);
            if (command != 0)
            {
                XSetSelectionOwner(m_display, m_clipboard, command == 1 ? m_window : None, CurrentTime);
                XFlush(m_display);
            }
            while (XPending(m_display) > 0)
            {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == SelectionRequest)
                    Answer(event.xselectionrequest);
            }
            poll(&connection, 1, 10);
        }
    }

    void Answer(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = request.property != None ? request.property : request.target;
        if (request.target == m_targets)
        {
            ++m_questions;
            const Atom offered[] = {m_targets, m_utf8};
            XChangeProperty(m_display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
        }
        else if (request.target == m_utf8)
        {
            const char text[] = "from elsewhere";
            XChangeProperty(m_display, request.requestor, reply.property, m_utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text),
                            static_cast<int>(std::strlen(text)));
        }
        else
            reply.property = None;
        XSendEvent(m_display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_display);
    }

    Display* m_display;
    Window m_window = 0;
    Atom m_clipboard = 0;
    Atom m_targets = 0;
    Atom m_utf8 = 0;
    std::atomic<int> m_command{0};
    std::atomic<int> m_questions{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool HoldsText(CWxClipboardPort& port)
{
    return port.IsFormatAvailable(IClipboardPort::TextFormat::Unicode);
}

} // namespace

TEST(CWxClipboardPortTest, StateUpdatesAreAnsweredWithoutAskingTheOwnerAndFollowItsChanges)
{
    OtherClipboardOwner other;
    CWxClipboardPort port;
    port.StartWatching();

    other.Take();
    ASSERT_TRUE(PumpUntil([&] { return HoldsText(port); }));
    // A menu's state update on every idle event asks nobody.
    const int questions = other.TargetQuestions();
    for (int round = 0; round < 200; ++round)
        EXPECT_TRUE(HoldsText(port));
    EXPECT_LE(other.TargetQuestions(), questions + 1);

    // A paste opens the clipboard and reads the other program's text.
    ASSERT_TRUE(port.Open());
    std::u16string pasted;
    EXPECT_TRUE(port.IsFormatAvailable(IClipboardPort::TextFormat::Unicode));
    EXPECT_TRUE(port.GetUnicodeText(pasted));
    port.Close();
    EXPECT_EQ(pasted, u"from elsewhere");

    other.GiveUp();
    EXPECT_TRUE(PumpUntil([&] { return !HoldsText(port); }));

    // What this program copies counts at once.
    ASSERT_TRUE(port.Open());
    EXPECT_TRUE(port.SetUnicodeText(u"copied here"));
    port.Close();
    EXPECT_TRUE(HoldsText(port));

    // Nothing of ours stays on the clipboard for whatever runs next in this process.
    ASSERT_TRUE(port.Open());
    EXPECT_TRUE(port.Clear());
    port.Close();
    EXPECT_TRUE(PumpUntil([&] { return !HoldsText(port); }));
    port.StopWatching();
}
