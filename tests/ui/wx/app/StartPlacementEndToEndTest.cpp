// Where the real program's main window appears at start, on the virtual display (1280 x 800) with a
// tray host and a stand-in for the window manager's minimise: a start minimised into the tray that
// is closed there keeps the stored rectangle, a rectangle off every screen comes back onto the
// screen, one running off it opens wholly on it, and a first start opens wholly on it.

#include "settings/CConfig.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/wx/IconifyingWindowManager.h"
#include "tests/support/wx/TrayHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace quenlark::test;

namespace
{

class StartPlacementEndToEndTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        ASSERT_TRUE(m_windowManager.IsRunning());
    }

    // The preferences the program starts with: the window's rectangle and the start-up mode.
    void Seed(const CWindowRect& rect, int startupMode)
    {
        CWindowSettings window = GetConfig()->GetWindowSettings();
        window.left = rect.left;
        window.top = rect.top;
        window.width = rect.width;
        window.height = rect.height;
        GetConfig()->SetWindowSettings(window);
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nStartupMode = startupMode;
        GetConfig()->SetGeneralSettings(general);
        // Written now, read by the program.
        DeleteConfig();
    }

    // Starts the program, runs the commands and lets it close; false when a command failed.
    bool Run(const std::vector<std::string>& commands)
    {
        if (!m_program.Start())
            return false;
        for (const std::string& command : commands)
            m_program.AddCommand(command);
        m_program.AddCommand("close frame");
        std::string failure;
        const bool ran =
            m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(180), &failure);
        EXPECT_TRUE(ran) << failure;
        EXPECT_EQ(m_program.Wait(), 0);
        return ran;
    }

    // Where the window stood in the frame's dump.
    static std::string DumpedRect(const std::string& state)
    {
        const JsonValue window = ReadJson(state)["window"];
        return Describe(window["x"].Int(), window["y"].Int(), window["width"].Int(), window["height"].Int());
    }

    // The rectangle the program stored as it closed.
    static std::string StoredRect()
    {
        DeleteConfig();
        CWindowRect rect;
        GetConfig()->GetWindowRect(rect);
        return Describe(rect.left, rect.top, rect.width, rect.height);
    }

    static std::string Describe(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height)
    {
        return std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) + "x" +
               std::to_string(height);
    }

    IconifyingWindowManager m_windowManager;
    ProgramUnderTest m_program{m_dir.Path()};
};

} // namespace

TEST_F(StartPlacementEndToEndTest, AMinimisedStartGoesIntoTheTrayAndAClosingThereKeepsTheRectangle)
{
    TrayHost host;
    ASSERT_TRUE(host.Start());
    Seed({100, 80, 900, 600}, /*startupMode=*/1);
    const std::string state = m_program.File("tray.json");
    ASSERT_TRUE(Run({"wait frame idle 120", "wait frame tray in 30", "dump frame tray " + state}));
    EXPECT_FALSE(ReadJson(state)["window"]["shown"].Bool());
    EXPECT_EQ("100,80 900x600", StoredRect()) << "not the size of a window the desktop has hidden";
}

TEST_F(StartPlacementEndToEndTest, ARectangleOffEveryScreenComesBackCentredOnTheScreen)
{
    Seed({5000, 80, 900, 600}, /*startupMode=*/0);
    const std::string state = m_program.File("state.json");
    ASSERT_TRUE(Run({"wait frame idle 120", "dump frame " + state}));
    const JsonValue window = ReadJson(state)["window"];
    EXPECT_TRUE(window["shown"].Bool());
    EXPECT_FALSE(window["minimized"].Bool());
    EXPECT_EQ("190,100 900x600",
              Describe(window["x"].Int(), window["y"].Int(), window["width"].Int(), window["height"].Int()));
    EXPECT_EQ("190,100 900x600", StoredRect());
}

// A rectangle within the screen is where the window opens, and what a closing stores again: a
// later start does not drift.
TEST_F(StartPlacementEndToEndTest, ARectangleOnTheScreenIsWhereTheWindowOpensAndStaysOverStarts)
{
    Seed({120, 90, 900, 600}, /*startupMode=*/0);
    for (int start = 0; start < 2; ++start)
    {
        const std::string state = m_program.File("state" + std::to_string(start) + ".json");
        ASSERT_TRUE(Run({"wait frame idle 120", "dump frame " + state}));
        const JsonValue window = ReadJson(state)["window"];
        EXPECT_EQ("120,90 900x600", Describe(window["x"].Int(), window["y"].Int(), window["width"].Int(),
                                             window["height"].Int()))
            << "start " << start;
        EXPECT_EQ("120,90 900x600", StoredRect()) << "start " << start;
        DeleteConfig();
        m_program.ResetScript();
    }
}

TEST_F(StartPlacementEndToEndTest, ARectangleRunningOffTheScreenOpensWhollyOnItAndIsStoredSo)
{
    struct Case
    {
        CWindowRect stored;
        const char* opened;
    };
    const Case cases[] = {
        {{150, 400, 900, 600}, "150,200 900x600"}, // the bottom edge off
        {{700, 100, 900, 600}, "380,100 900x600"}, // the right edge off
        {{-50, -30, 1400, 900}, "0,0 1280x800"},   // larger than the screen
    };
    int start = 0;
    for (const Case& row : cases)
    {
        Seed(row.stored, /*startupMode=*/0);
        const std::string state = m_program.File("state" + std::to_string(start++) + ".json");
        ASSERT_TRUE(Run({"wait frame idle 120", "dump frame " + state}));
        EXPECT_TRUE(ReadJson(state)["window"]["shown"].Bool());
        EXPECT_EQ(row.opened, DumpedRect(state)) << row.opened;
        EXPECT_EQ(row.opened, StoredRect()) << row.opened;
        m_program.ResetScript();
    }
}

TEST_F(StartPlacementEndToEndTest, AFirstStartOpensCentredWhollyOnTheScreen)
{
    // Nothing stored: the preferences as a first start finds them.
    DeleteConfig();
    const std::string state = m_program.File("state.json");
    ASSERT_TRUE(Run({"wait frame idle 120", "dump frame " + state}));
    EXPECT_FALSE(ReadJson(state)["window"]["minimized"].Bool());
    EXPECT_EQ("128,40 1024x720", DumpedRect(state));
    EXPECT_EQ("128,40 1024x720", StoredRect());
}
