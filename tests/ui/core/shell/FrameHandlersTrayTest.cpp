#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/FramePortFakes.h"
#include "tests/support/ListDatabaseFixture.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/shell/CTaskbarNotifier.h"
#include "ui/core/tree/CTreeModel.h"

#include <gtest/gtest.h>

using namespace quenlark::test;

namespace
{

class FrameHandlersTrayTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        m_frame = std::make_unique<CMainFrameCore>();
        CFramePanes panes;
        panes.tree = &m_tree;
        panes.window = &m_window;
        panes.status = &m_status;
        panes.tray = &m_tray;
        panes.notifier = &m_notifier;
        m_frame->AttachPanes(panes);
        m_frame->GetTimers().SetDriver(&m_timers);
        RegisterFrameHandlers(*m_frame);
        m_notifier.SetSkinSize(240, 150);
    }

    void TearDown() override
    {
        m_frame->Shutdown();
        m_frame.reset();
        ListDatabaseTest::TearDown();
    }

    void SetNotify(bool notify)
    {
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.bNotifyUponNewArrival = notify;
        GetConfig()->SetGeneralSettings(general);
    }

    CTreeModel m_tree;
    FakeWindow m_window;
    FakeStatusBar m_status;
    FakeTray m_tray;
    FakeTimerDriver m_timers;
    FakeNotifierWindow m_notifierWindow;
    CTaskbarNotifier m_notifier{m_notifierWindow, nullptr};
    std::unique_ptr<CMainFrameCore> m_frame;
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
        if (c.shown)
        {
            EXPECT_STREQ(m_notifier.GetText().GetString(), "One\nTwo\n");
            // 500 ms to slide 150 pixels in steps of 2.
            EXPECT_EQ(m_notifierWindow.timers[CTaskbarNotifier::kAppearTimer], 500 / 75);
        }
        m_notifier.Hide();
        m_frame->OnRestored();
    }
}

TEST_F(FrameHandlersTrayTest, RestoreFromTheTrayMenuOrTheIconShowsTheWindowAndTakesTheIconAway)
{
    m_tray.available = true;
    for (const unsigned way : {0u, FrameMessages::WM_APP_RESTORE_WINDOW})
    {
        SCOPED_TRACE(way == 0 ? "menu" : "icon or notifier");
        m_window.visible = true;
        m_frame->OnMinimized();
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
