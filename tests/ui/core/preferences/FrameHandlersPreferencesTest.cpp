#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/FramePortFakes.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ScriptedPreferencesSheet.h"
#include "tests/support/WaitFor.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/tree/CTreeModel.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quenlark::test;

namespace
{

class FrameHandlersPreferencesTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        m_server.SetFallback(
            [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        m_frame = std::make_unique<CMainFrameCore>();
        CFramePanes panes;
        panes.tree = &m_tree;
        panes.items = &m_items;
        panes.status = &m_status;
        panes.window = &m_window;
        m_frame->AttachPanes(panes);
        m_frame->GetTimers().SetDriver(&m_timers);
        RegisterFrameHandlers(*m_frame);
        m_frame->OnCreateClient();
        m_frame->OnCreateBars();
        ASSERT_TRUE(WaitFor([&] {
            m_frame->GetRouter().Drain();
            return m_frame->IsRefreshIdle();
        }));
    }
    void TearDown() override
    {
        m_frame.reset();
        ListDatabaseTest::TearDown();
    }

    std::string AutostartEntry() const { return m_dir.File("config/autostart/Quenlark.desktop"); }

    HttpTestServer m_server;
    ScopedEnv m_updateHost{"QUENLARK_UPDATE_HOST", m_server.BaseUrl()};
    ScopedEnv m_xdgConfig{"XDG_CONFIG_HOME", m_dir.File("config")};
    CTreeModel m_tree;
    FakeItemList m_items;
    FakeStatusBar m_status;
    FakeWindow m_window;
    FakeTimerDriver m_timers;
    ScriptedPreferencesSheet m_sheet;
    std::unique_ptr<CMainFrameCore> m_frame;
};

} // namespace

TEST_F(FrameHandlersPreferencesTest, TheCommandsOpenTheSheetAndItsOkReArmsTheTimersAndTheLogOnEntry)
{
    CFrameCommands& commands = m_frame->GetCommands();
    EXPECT_FALSE(commands.GetState(FrameCommandIds::kPreferences).enabled) << "greyed without a sheet";
    CFrameServices services;
    services.preferencesSheet = &m_sheet;
    m_frame->AttachServices(services);
    EXPECT_TRUE(commands.GetState(FrameCommandIds::kPreferences).enabled);
    EXPECT_TRUE(commands.GetState(FrameCommandIds::kPreference).enabled);
    EXPECT_EQ(m_timers.armed[CMainFrameCore::kRefreshTimer], 300000u);
    EXPECT_EQ(m_timers.armed[CMainFrameCore::kDownloadTimer], 3600000u);

    m_sheet.user = [](CPreferences& sheet) {
        sheet.General().GetControls().refreshText = "90";
        sheet.General().GetControls().launchAtLogon = true;
        sheet.Download().GetControls().intervalChoice = 2; // 2 hours
        return true;
    };
    ASSERT_TRUE(commands.Run(FrameCommandIds::kPreferences));
    EXPECT_EQ(m_sheet.ActiveCaption(), "General");
    EXPECT_EQ(m_timers.armed[CMainFrameCore::kRefreshTimer], 90u * 60000u);
    EXPECT_EQ(m_frame->GetRefreshPeriod(), 90u * 60000u);
    EXPECT_EQ(m_timers.armed[CMainFrameCore::kDownloadTimer], 120u * 60000u);
    EXPECT_TRUE(std::filesystem::exists(AutostartEntry()));

    // Cancel from the tray menu's command changes nothing.
    m_sheet.user = [](CPreferences& sheet) {
        sheet.General().GetControls().refreshText = "7";
        return false;
    };
    ASSERT_TRUE(commands.Run(FrameCommandIds::kPreference));
    EXPECT_EQ(m_timers.armed[CMainFrameCore::kRefreshTimer], 90u * 60000u);

    // Mail forwarding asks for the Personal page (5: the test program has no torrent engine).
    m_sheet.user = [](CPreferences& sheet) {
        sheet.General().GetControls().launchAtLogon = false;
        return true;
    };
    m_frame->GetRouter().Send(FrameMessages::WM_APP_EDIT_PERSONAL_SETTINGS);
    EXPECT_EQ(m_sheet.ActiveCaption(), "Personal");
    EXPECT_EQ(m_sheet.runs, 3);
    EXPECT_FALSE(std::filesystem::exists(AutostartEntry()));
}
