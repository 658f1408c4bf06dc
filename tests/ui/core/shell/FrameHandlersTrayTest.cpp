/*
 * Checks the main frame's tray behaviour against fakes. Minimizing with a tray available hides the
 * window into the tray. A new-arrivals message raises the taskbar notifier only when a tray exists
 * and the notify setting is on. Restoring through the tray menu command or the restore message
 * shows the window and takes the icon away. Each case minimizes first, then acts, then resets, so
 * the next case starts from a shown window.
 */
#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"

#include "tests/support/FrameTest.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/shell/CTaskbarNotifier.h"

#include <gtest/gtest.h>

using namespace quenlark::test;

namespace
{

class FrameHandlersTrayTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The notifier must be in the panes before MakeFrame so the frame is built with it; the
        // skin height of 150 set afterwards is what the appear-timer expectation below is derived
        // from.
        m_panes.notifier = &m_notifier;
        MakeFrame();
        m_notifier.SetSkinSize(240, 150);
    }

    void SetNotify(bool notify)
    {
        // Copies the general settings, changes only the notify flag and writes them back, so every
        // other setting keeps its value.
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.bNotifyUponNewArrival = notify;
        GetConfig()->SetGeneralSettings(general);
    }

    FakeNotifierWindow m_notifierWindow;
    // Declared after the fake window because members are built in declaration order, and the
    // notifier is constructed from that window.
    CTaskbarNotifier m_notifier{m_notifierWindow, nullptr};
};

} // namespace

TEST_F(FrameHandlersTrayTest, NewArrivalsPopUpOnlyInTheTrayAndOnlyWhenTheUserAsked)
{
    struct Case
    {
        bool available;
        bool notify;
        bool shown;
    };
    // Only a tray together with the notify setting shows the popup; a tray with the setting off,
    // or the setting on without a tray, shows nothing.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.available ? "tray" : "no tray") + (c.notify ? ", notify" : ", quiet"));
        m_tray.available = c.available;
        SetNotify(c.notify);
        m_window.visible = true;
        m_frame->OnMinimized();
        m_frame->GetRouter().Send(FrameMessages::WM_APP_NEW_ARRIVALS, 0, 0, "One\nTwo\n");
        EXPECT_EQ(m_notifier.GetState() == CTaskbarNotifier::kAppearing, c.shown);
        EXPECT_EQ(m_notifierWindow.visible, c.shown);
        // When shown, the popup carries the message text unchanged, and its appear timer is 500 /
        // 75 = 6 ms per step under integer division.
        if (c.shown)
        {
            EXPECT_STREQ(m_notifier.GetText().GetString(), "One\nTwo\n");
            // 500 ms to slide 150 pixels in steps of 2.
            EXPECT_EQ(m_notifierWindow.timers[CTaskbarNotifier::kAppearTimer], 500 / 75);
        }
        // Hides the popup and reports a restore, so each case starts from a restored, visible
        // window with no popup.
        m_notifier.Hide();
        m_frame->OnRestored();
    }
}

TEST_F(FrameHandlersTrayTest, RestoreFromTheTrayMenuOrTheIconShowsTheWindowAndTakesTheIconAway)
{
    m_tray.available = true;
    // 0 stands for the tray menu's restore command; the other value sends the restore message used
    // by the icon or the notifier.
    for (const unsigned way : {0u, FrameMessages::WM_APP_RESTORE_WINDOW})
    {
        SCOPED_TRACE(way == 0 ? "menu" : "icon or notifier");
        m_window.visible = true;
        m_frame->OnMinimized();
        // ASSERT, so the restore checks run only after the minimize has really reached the tray.
        ASSERT_TRUE(m_frame->IsInTray());
        ASSERT_FALSE(m_window.visible);
        if (way == 0)
            EXPECT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kRestore));
        else
            m_frame->GetRouter().Send(way);
        EXPECT_TRUE(m_window.visible);
        EXPECT_FALSE(m_frame->IsInTray());
        EXPECT_FALSE(m_tray.shown);
        // The window manager's own report of the restore comes later and changes nothing more.
        m_frame->OnRestored();
        EXPECT_FALSE(m_tray.shown);
    }
}
