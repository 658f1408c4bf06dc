// The program living in the tray, on the virtual display with a real tray host (Debian's trayer)
// and a stand-in for the window manager's minimise: into the tray and back by the icon and by its
// menu, minimised without a tray, and the notifier of new arrivals during a refresh in the tray.
// On a desktop with a real window manager (Debian's openbox), minimised from outside the program as
// the title bar's button does, it goes into the tray and comes back every time.
//
// With QUENLARK_SHOT_DIR naming a folder, the screenshots are kept there (tray-menu.png: the
// screen with the tray menu open; notifier.png: the notifier showing new titles).

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/WaitFor.h"
#include "tests/support/wx/DesktopWindowManager.h"
#include "tests/support/wx/IconifyingWindowManager.h"
#include "tests/support/wx/TrayHost.h"
#include "tests/support/wx/WxTestSupport.h"
#include "ui/wx/testhook/ScreenCapture.h"

#include <gtest/gtest.h>

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace quenlark::test;

namespace
{

std::string Feed(int items)
{
    std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Alpha</title>"
                      "<link>http://127.0.0.1:1/</link><description>d</description>";
    for (int n = 0; n < items; ++n)
        xml += "<item><title>Alpha " + std::to_string(n) + "</title><link>http://127.0.0.1:1/alpha/" +
               std::to_string(n) + "</link><description>text</description></item>";
    return xml + "</channel></rss>";
}

const char* const kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark>
  <channel name="Quenlark" type="newsfeed" status="expand">
    <newsfeed name="News" url="default.mdb" status="expand"/>
  </channel>
</Quenlark>
)";

// A PNG of the whole screen once the region shows text and two captures in a row are alike (a menu
// paints a little after it maps).
bool SaveScreenOnceWritten(const wxRect& region, const std::string& path)
{
    wxImage last;
    wxImage image;
    const bool settled = WaitFor([&] {
        last = image;
        image = CaptureScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
        return image.IsOk() && last.IsOk() && CountPixels(image, region, IsDark) > 100 &&
               std::equal(image.GetData(), image.GetData() + image.GetWidth() * image.GetHeight() * 3,
                          last.GetData());
    });
    return settled && image.SaveFile(path, wxBITMAP_TYPE_PNG);
}

// Messages of that number the frame handled, and of those the ones while its window was hidden.
std::pair<int, int> CountMessages(const JsonValue& dump, unsigned number)
{
    int all = 0;
    int hidden = 0;
    for (const JsonValue& message : dump["messages"].Items())
    {
        if (message["message"].Int() != number)
            continue;
        ++all;
        if (!message["windowShown"].Bool())
            ++hidden;
    }
    return {all, hidden};
}

class TrayEndToEndTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        if (!OnADesktop())
        {
            m_windowManager = std::make_unique<IconifyingWindowManager>();
            ASSERT_TRUE(m_windowManager->IsRunning());
        }
        Seed(/*notify=*/true);
    }

    // With a real window manager the stand-in must not answer its requests as well.
    virtual bool OnADesktop() const { return false; }

    // One list with one feed of three items, and the preferences the program starts with.
    void Seed(bool notify)
    {
        SetUpLists({"default.mdb"});
        m_server.ServeText("/alpha.xml", Feed(3), "application/rss+xml");
        ListFile list;
        ASSERT_TRUE(list.Run("INSERT INTO channel (feed, title) VALUES (" +
                             Quoted(m_server.Url("/alpha.xml")) + ", 'Alpha')"));
        list.Close();
        std::ofstream(GetConfig()->GetTreeFile().GetPath().GetString()) << kTree;
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nStartupMode = 0;
        general.bNotifyUponNewArrival = notify;
        GetConfig()->SetGeneralSettings(general);
        DeleteConfig();
    }

    // Runs the commands added since the last call; false (with the failure reported) when one failed.
    static bool RunCommands(ProgramUnderTest& program, std::chrono::seconds limit = std::chrono::seconds(180))
    {
        std::string failure;
        const bool ran = program.WaitForCommands(program.GetCommandCount(), limit, &failure);
        EXPECT_TRUE(ran) << failure;
        return ran;
    }

    static void Close(ProgramUnderTest& program)
    {
        program.AddCommand("close frame");
        RunCommands(program);
        EXPECT_EQ(program.Wait(), 0);
    }

    std::unique_ptr<IconifyingWindowManager> m_windowManager;
    HttpTestServer m_server;
    ProgramUnderTest m_program{m_dir.Path()};
};

class TrayOnADesktopTest : public TrayEndToEndTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_desktop.Start());
        TrayEndToEndTest::SetUp();
    }
    bool OnADesktop() const override { return true; }

    DesktopWindowManager m_desktop;
};

constexpr const char* kTitle = "Quenlark";

} // namespace

TEST_F(TrayEndToEndTest, MinimisingHidesTheWindowInTheTrayAndItsIconItsMenuOrASecondStartBringItBack)
{
    TrayHost host;
    ASSERT_TRUE(host.Start());
    ASSERT_TRUE(m_program.Start());
    const std::string before = m_program.File("before.json");
    const std::string inTray = m_program.File("tray.json");
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("dump frame " + before);
    m_program.AddCommand("minimize frame");
    m_program.AddCommand("wait frame tray in 30");
    m_program.AddCommand("dump frame tray " + inTray);
    ASSERT_TRUE(RunCommands(m_program));
    JsonValue tray = ReadJson(inTray);
    EXPECT_TRUE(tray["tray"]["available"].Bool());
    EXPECT_TRUE(tray["tray"]["shown"].Bool());
    EXPECT_FALSE(tray["window"]["shown"].Bool());
    const int refreshedBefore = CountMessages(ReadJson(before), FrameMessages::WM_APP_FEED_REFRESHED).first;
    EXPECT_GE(refreshedBefore, 1);

    // A click on the docked icon, as a user makes it.
    wxRect icon;
    ASSERT_TRUE(WaitFor([&icon] { return !(icon = TrayHost::FindDockedIcon()).IsEmpty(); }));
    EXPECT_LE(icon.GetBottom(), 24) << "docked in the host's panel at the top of the screen";
    TrayHost::ClickAt(icon.GetPosition() + icon.GetSize() / 2, 1, 2);
    const std::string restored = m_program.File("restored.json");
    const std::string restoredTray = m_program.File("restored-tray.json");
    m_program.AddCommand("wait frame tray out 30");
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("dump frame " + restored);
    m_program.AddCommand("dump frame tray " + restoredTray);
    ASSERT_TRUE(RunCommands(m_program));
    tray = ReadJson(restoredTray);
    EXPECT_FALSE(tray["tray"]["shown"].Bool());
    EXPECT_TRUE(tray["window"]["shown"].Bool());
    EXPECT_FALSE(tray["window"]["minimized"].Bool());
    const int refreshedAfter = CountMessages(ReadJson(restored), FrameMessages::WM_APP_FEED_REFRESHED).first;
    EXPECT_GT(refreshedAfter, refreshedBefore) << "a restore from the tray refreshes";
    EXPECT_TRUE(WaitFor([] { return TrayHost::FindDockedIcon().IsEmpty(); })) << "the icon has left the tray";

    // Again, and the tray menu's first command, Restore, brings it back.
    m_program.AddCommand("minimize frame");
    m_program.AddCommand("wait frame tray in 30");
    ASSERT_TRUE(RunCommands(m_program));
    ASSERT_TRUE(WaitFor([&icon] { return !(icon = TrayHost::FindDockedIcon()).IsEmpty(); }));
    TrayHost::ClickAt(icon.GetPosition() + icon.GetSize() / 2, 3, 1);
    wxRect popup;
    ASSERT_TRUE(WaitFor([&popup] { return !(popup = TrayHost::FindPopupMenu()).IsEmpty(); }))
        << "the tray menu opens";
    const std::string menuShot = m_program.File("tray-menu.png");
    ASSERT_TRUE(SaveScreenOnceWritten(popup, menuShot)) << "the menu shows its commands";
    TrayHost::PressKey("Down");
    TrayHost::PressKey("Return");
    const std::string menu = m_program.File("menu.json");
    m_program.AddCommand("wait frame tray out 30");
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("dump frame " + menu);
    ASSERT_TRUE(RunCommands(m_program));
    EXPECT_GT(CountMessages(ReadJson(menu), FrameMessages::WM_APP_FEED_REFRESHED).first, refreshedAfter);

    // A second start of the program brings the window out of the tray as well.
    m_program.AddCommand("minimize frame");
    m_program.AddCommand("wait frame tray in 30");
    ASSERT_TRUE(RunCommands(m_program));
    EXPECT_EQ(m_program.RunOnce({}), 0);
    m_program.AddCommand("wait frame tray out 30");
    ASSERT_TRUE(RunCommands(m_program));
    Close(m_program);
}

TEST_F(TrayEndToEndTest, TheIconComesBackWhenTheTrayHostDoes)
{
    TrayHost host;
    ASSERT_TRUE(host.Start());
    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("minimize frame");
    m_program.AddCommand("wait frame tray in 30");
    ASSERT_TRUE(RunCommands(m_program));
    ASSERT_TRUE(WaitFor([] { return !TrayHost::FindDockedIcon().IsEmpty(); }));

    ASSERT_TRUE(host.Stop());
    TrayHost again;
    ASSERT_TRUE(again.Start());
    wxRect icon;
    ASSERT_TRUE(WaitFor([&icon] { return !(icon = TrayHost::FindDockedIcon()).IsEmpty(); }))
        << "the icon is in the new host";
    TrayHost::ClickAt(icon.GetPosition() + icon.GetSize() / 2, 1, 2);
    m_program.AddCommand("wait frame tray out 30");
    ASSERT_TRUE(RunCommands(m_program));
    Close(m_program);
}

TEST_F(TrayEndToEndTest, WithoutATrayMinimisingLeavesTheWindowMinimisedWhereTheUserFindsIt)
{
    ASSERT_FALSE(TrayHost::IsTrayTaken());
    ASSERT_TRUE(m_program.Start());
    const std::string state = m_program.File("state.json");
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("minimize frame");
    m_program.AddCommand("wait frame tray minimized 30");
    m_program.AddCommand("dump frame tray " + state);
    ASSERT_TRUE(RunCommands(m_program));
    const JsonValue tray = ReadJson(state);
    EXPECT_FALSE(tray["tray"]["available"].Bool());
    EXPECT_FALSE(tray["tray"]["shown"].Bool());
    EXPECT_FALSE(tray["inTray"].Bool());
    EXPECT_TRUE(tray["window"]["shown"].Bool()) << "iconified, not hidden";
    EXPECT_TRUE(tray["window"]["minimized"].Bool());
    EXPECT_EQ(m_windowManager->GetIconified(), 1);
    Close(m_program);
}

TEST_F(TrayEndToEndTest, AFileHandedToAMinimisedWindowBringsItForwardBeforeItsDialog)
{
    ASSERT_FALSE(TrayHost::IsTrayTaken());
    const std::string feed = m_dir.File("handed.rss");
    std::ofstream(feed) << Feed(1);
    const std::string opml = m_dir.File("handed.opml");
    std::ofstream(opml) << "<?xml version=\"1.0\"?><opml version=\"1.1\"><body><outline type=\"rss\" "
                           "text=\"Alpha\" xmlUrl=\""
                        << m_server.Url("/alpha.xml") << "\"/></body></opml>";
    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");
    ASSERT_TRUE(RunCommands(m_program));
    // A feed file and an outline, each handed over by a second start.
    for (const std::string& path : {feed, opml})
    {
        SCOPED_TRACE(path);
        const std::string state = m_program.File("handed.json");
        std::filesystem::remove(state);
        m_program.AddCommand("minimize frame");
        m_program.AddCommand("wait frame tray minimized 30");
        ASSERT_TRUE(RunCommands(m_program));
        EXPECT_EQ(m_program.RunOnce({path}), 0);
        m_program.AddCommand("wait dialog 30");
        // The desktop takes its time to show a window again; one left minimised never gets there.
        m_program.AddCommand("wait frame tray out 30");
        m_program.AddCommand("dump frame tray " + state);
        m_program.AddCommand("end dialog cancel");
        m_program.AddCommand("wait dialog closed");
        ASSERT_TRUE(RunCommands(m_program));
        const JsonValue tray = ReadJson(state);
        EXPECT_TRUE(tray["window"]["shown"].Bool());
        EXPECT_FALSE(tray["window"]["minimized"].Bool()) << "the dialog is not left behind the window";
    }
    Close(m_program);
}

TEST_F(TrayEndToEndTest, ARefreshInTheTrayShowsTheNewTitlesInTheNotifierOnlyWhenAskedAndNoStatusText)
{
    for (const bool notify : {true, false})
    {
        SCOPED_TRACE(notify ? "notify" : "do not notify");
        Seed(notify);
        TrayHost host;
        ASSERT_TRUE(host.Start());
        // A program folder of its own for each run, on the same data.
        const std::string folder = m_dir.File(notify ? "notify" : "quiet");
        std::filesystem::create_directories(folder);
        ProgramUnderTest program(folder);
        program.SetEnvironment("QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents"));
        ASSERT_TRUE(program.Start());
        const std::string before = program.File("before.json");
        program.AddCommand("wait frame idle 120");
        program.AddCommand("dump frame tray " + before);
        program.AddCommand("minimize frame");
        program.AddCommand("wait frame tray in 30");
        ASSERT_TRUE(RunCommands(program));

        // Two new items, and the feed due again.
        m_server.ServeText("/alpha.xml", Feed(5), "application/rss+xml");
        ListFile list;
        ASSERT_TRUE(list.Run("UPDATE channel SET lastupdate = NULL"));
        list.Close();
        const std::string during = program.File("during.json");
        const std::string shot = program.File("notifier.png");
        const std::string after = program.File("after.json");
        program.AddCommand("command frame 32776");
        program.AddCommand("wait frame message " + std::to_string(FrameMessages::WM_APP_NEW_ARRIVALS) +
                           " 60");
        if (notify)
        {
            program.AddCommand("wait notifier 2 30");
            program.AddCommand("shot notifier " + shot);
        }
        program.AddCommand("dump frame tray " + during);
        program.AddCommand("wait frame idle 120");
        program.AddCommand("dump frame " + after);
        ASSERT_TRUE(RunCommands(program));

        const JsonValue state = ReadJson(during);
        const JsonValue notifier = state["notifier"];
        const JsonValue frame = ReadJson(after);
        if (notify)
        {
            EXPECT_EQ(notifier["state"].Int(), 2);
            EXPECT_TRUE(notifier["visible"].Bool());
            const std::string text = notifier["text"].String();
            EXPECT_NE(text.find("Alpha 3\n"), std::string::npos) << text;
            EXPECT_NE(text.find("Alpha 4\n"), std::string::npos) << text;
            // Shown above the bottom right corner of the screen (no taskbar on this display).
            EXPECT_EQ(notifier["x"].Int() + notifier["width"].Int(), 1280);
            EXPECT_EQ(notifier["y"].Int() + notifier["height"].Int(), 800);
            wxImage picture;
            ASSERT_TRUE(picture.LoadFile(shot, wxBITMAP_TYPE_PNG));
            EXPECT_EQ(picture.GetWidth(), notifier["width"].Int());
            // The titles are written on the skin's light body.
            EXPECT_GT(CountPixels(picture, wxRect(10, 40, picture.GetWidth() - 20, picture.GetHeight() - 65),
                                  IsDark),
                      40);
        }
        else
        {
            EXPECT_EQ(notifier["state"].Int(), 0);
            EXPECT_FALSE(notifier["visible"].Bool());
        }
        EXPECT_EQ(CountMessages(frame, FrameMessages::WM_APP_NEW_ARRIVALS).second, 1);
        EXPECT_EQ(CountMessages(frame, FrameMessages::WM_APP_STATUS_TEXT).second, 0)
            << "no status text from the tray";
        EXPECT_EQ(CountMessages(frame, FrameMessages::WM_APP_FEED_REFRESHED).second, 0)
            << "no progress in the tray";
        EXPECT_EQ(ReadJson(before)["status"].String(), state["status"].String());
        Close(program);
    }
}

TEST_F(TrayOnADesktopTest, TheTitleBarsMinimisePutsTheIconInTheTrayEveryTimeAndItComesBackEveryTime)
{
    TrayHost host;
    ASSERT_TRUE(host.Start());
    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");
    ASSERT_TRUE(RunCommands(m_program));
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(WaitFor([] { return DesktopWindowManager::IsShowing(kTitle); }));
        ASSERT_TRUE(DesktopWindowManager::Minimise(kTitle));
        m_program.AddCommand("wait frame tray in 30");
        ASSERT_TRUE(RunCommands(m_program));
        wxRect icon;
        ASSERT_TRUE(WaitFor([&icon] { return !(icon = TrayHost::FindDockedIcon()).IsEmpty(); }))
            << "the icon is docked";
        // Once the desktop has answered the window's going, it is still in the tray.
        const std::string state = m_program.File("tray" + std::to_string(round) + ".json");
        m_program.AddCommand("dump frame tray " + state);
        ASSERT_TRUE(RunCommands(m_program));
        const JsonValue tray = ReadJson(state);
        EXPECT_TRUE(tray["inTray"].Bool());
        EXPECT_TRUE(tray["tray"]["shown"].Bool());
        EXPECT_FALSE(tray["window"]["shown"].Bool());
        EXPECT_FALSE(DesktopWindowManager::IsShowing(kTitle));

        if (round == 0)
        {
            // New arrivals while in the tray: the notifier tells of them.
            m_server.ServeText("/alpha.xml", Feed(5), "application/rss+xml");
            ListFile list;
            ASSERT_TRUE(list.Run("UPDATE channel SET lastupdate = NULL"));
            list.Close();
            m_program.AddCommand("command frame 32776");
            m_program.AddCommand("wait notifier 2 60");
            ASSERT_TRUE(RunCommands(m_program));
        }

        // Back by a click on the icon, or by a second start of the program.
        if (round % 2 == 0)
            TrayHost::ClickAt(icon.GetPosition() + icon.GetSize() / 2, 1, 2);
        else
            EXPECT_EQ(m_program.RunOnce({}), 0);
        m_program.AddCommand("wait frame tray out 30");
        ASSERT_TRUE(RunCommands(m_program));
        EXPECT_TRUE(WaitFor([] { return DesktopWindowManager::IsShowing(kTitle); }))
            << "the desktop shows the window again";
        EXPECT_TRUE(WaitFor([] { return TrayHost::FindDockedIcon().IsEmpty(); }))
            << "the icon has left the tray";
    }
    Close(m_program);
}
