/*
 * Drives the frame's Preferences commands against a scripted sheet whose user callback edits page
 * controls and returns OK or Cancel. SetUp creates the frame's client area and bars and drains the
 * event queue before any command state is read. XDG_CONFIG_HOME points into the test folder, so
 * the autostart entry is written there. The test expects the commands to stay greyed until a sheet
 * is attached. OK re-arms the refresh and download timers and writes or removes the autostart
 * entry. Cancel leaves the timers alone, and the personal-settings message opens the sheet on its
 * Personal page.
 */
#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"

#include "tests/support/FrameTest.h"
#include "tests/support/ScriptedPreferencesSheet.h"
#include "ui/core/frame/FrameCommandIds.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quenlark::test;

namespace
{

class FrameHandlersPreferencesTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        CMainFrameCore& frame = MakeFrame();
        frame.OnCreateClient();
        frame.OnCreateBars();
        ASSERT_TRUE(PumpUntilIdle());
    }

    std::string AutostartEntry() const { return m_dir.File("config/autostart/Quenlark.desktop"); }

    ScopedEnv m_xdgConfig{"XDG_CONFIG_HOME", m_dir.File("config")};
    ScriptedPreferencesSheet m_sheet;
};

} // namespace

TEST_F(FrameHandlersPreferencesTest, TheCommandsOpenTheSheetAndItsOkReArmsTheTimersAndTheLogOnEntry)
{
    CFrameCommands& commands = m_frame->GetCommands();
    EXPECT_FALSE(commands.GetState(FrameCommandIds::kPreferences).enabled) << "greyed without a sheet";
    m_services.preferencesSheet = &m_sheet;
    m_frame->AttachServices(m_services);
    EXPECT_TRUE(commands.GetState(FrameCommandIds::kPreferences).enabled);
    EXPECT_TRUE(commands.GetState(FrameCommandIds::kPreference).enabled);
    // These are the defaults before any edit: 300000 ms is a 5-minute refresh and 3600000 ms is an
    // hour between downloads.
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
    // The refresh text "90" is in minutes, so 90 × 60000 = 5400000 ms, on both the armed timer and
    // the frame's own period.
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
