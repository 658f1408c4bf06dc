/*
 * Tests the frame core through the FrameTest fixture, which supplies fake ports (timers, window,
 * tray, status bar, messages) and a loopback HTTP server. Each test makes a frame with MakeFrame,
 * calls OnCreateClient and OnCreateBars as a host would, and pumps the router until the work it
 * posted is handled. It ends with Shutdown. The tests cover semaphore and timer sizes taken from
 * the preferences, the first refresh pass, and hiding in the tray. They also cover what closing
 * joins and writes, a second frame after a first has closed, a damaged queue file, files that fail
 * to save at close, and the transfer status text.
 */
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/app/FrameHandlers.h"

#include "podcasts/CDownloadManager.h"
#include "tests/support/FeedFixtures.h"
#include "tests/support/FrameTest.h"
#include "tests/support/ResponseGate.h"
#include "ui/core/frame/FrameCommandIds.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/resource.h>

#include <csignal>
#include <thread>

using namespace quenlark::test;

namespace
{

// Builds an RSS 2.0 channel titled "Fresh Title" with the given number of items; Feed(2) gives
// items "Item 0" and "Item 1", each with a link ending in its number.
std::string Feed(int items)
{
    std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Fresh Title</title>"
                      "<link>http://127.0.0.1:1/</link><description>d</description>";
    for (int n = 0; n < items; ++n)
        xml += "<item><title>Item " + std::to_string(n) + "</title><link>http://127.0.0.1:1/item/" +
               std::to_string(n) + "</link><description>text</description></item>";
    return xml + "</channel></rss>";
}

// SetUp serves a three-item feed at /feed.xml for the tests that add a channel row pointing at it.
class CMainFrameCoreTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_server.ServeText("/feed.xml", Feed(3), "application/rss+xml");
    }

    std::string TreeLabel(TreeItem item) { return m_tree.GetItemText(item).GetString(); }
};

} // namespace

TEST_F(CMainFrameCoreTest, SemaphoresAndTimersFollowThePreferencesWithinTheirRules)
{
    // One set of preferences and what it must lead to: scan semaphore slots, refresh timer period
    // in milliseconds, and the refresh rate written back.
    struct Case
    {
        int scanning;
        long slots;
        int refreshRate;
        unsigned long period;
        int storedRate;
    };
    // Scanning threads 0 and 9 both give 2 slots, while 1 and 8 are kept. Refresh rates 0 and -4
    // fall back to 5, so 5 × 60000 = 300000 ms, and 5 is stored. Rate 30 gives 30 × 60000 =
    // 1800000.
    const Case cases[] = {
        {0, 2, 0, 300000, 5},
        {9, 2, -4, 300000, 5},
        {1, 1, 1, 60000, 1},
        {8, 8, 30, 1800000, 30},
    };
    for (const Case& c : cases)
    {
        // The preferences are set before MakeFrame because the semaphore counts are checked right
        // after construction, before any creation step.
        CDownloadSettings download = GetConfig()->GetDownloadSettings();
        download.nMaxScanningThreads = c.scanning;
        GetConfig()->SetDownloadSettings(download);
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nRefreshRate = c.refreshRate;
        GetConfig()->SetGeneralSettings(general);

        CMainFrameCore& frame = MakeFrame();
        EXPECT_EQ(frame.GetScanSemaphore()->GetInitialCount(), c.slots) << c.scanning;
        EXPECT_EQ(frame.GetCompactSemaphore()->GetInitialCount(), 1);
        frame.OnCreateClient();
        frame.OnCreateBars();
        EXPECT_EQ(m_timers.armed[CMainFrameCore::kRefreshTimer], c.period) << c.refreshRate;
        EXPECT_EQ(GetConfig()->GetGeneralSettings().nRefreshRate, c.storedRate);
        // The first daily run comes 600000 ms (10 minutes) after start.
        EXPECT_EQ(m_timers.armed[CMainFrameCore::kDailyTimer], 600000u);
        // The download timer is armed by work that runs off the UI thread, so the router is pumped
        // until it shows up.
        EXPECT_TRUE(Pump([&] { return m_timers.armed.count(CMainFrameCore::kDownloadTimer) != 0; }));

        // The daily timer runs every 24 hours after its first 10 minutes.
        frame.OnTimer(CMainFrameCore::kDailyTimer);
        // 86400000 ms is 24 hours.
        EXPECT_EQ(m_timers.armed[CMainFrameCore::kDailyTimer], 86400000u);
        // Shutdown runs on each pass of the loop, so no timer from one case is still armed in the
        // next.
        frame.Shutdown();
        EXPECT_TRUE(m_timers.armed.empty()) << "every timer is killed at close";
    }
}

TEST_F(CMainFrameCoreTest, ATreeWithoutListsStartsNoRefreshButSetsTheFirstPassMark)
{
    CMainFrameCore& frame = MakeFrame();
    frame.OnCreateClient();
    EXPECT_FALSE(frame.IsRefreshRunning());
    // With no lists there is nothing to refresh, but the first-pass mark is still set, so the next
    // refresh counts as a later one.
    EXPECT_TRUE(frame.HasFirstPassMark());
    // Idle once what the download run posted (its timer) has been handled.
    EXPECT_TRUE(PumpUntilIdle());
    EXPECT_TRUE(frame.GetRefreshList().empty());
    // No torrent engine beside the test program: its menu command goes.
    EXPECT_EQ(m_window.removedCommands, std::vector<unsigned>{FrameCommandIds::kBitTorrentManager});

    // Every refresh after the first saves the download queue.
    const std::string queue =
        std::string(GetConfig()->GetDataFolder().GetPath().GetString()) + "/download.xml";
    // Removing the queue file first means its existence afterwards proves that OnRefreshNow wrote
    // it.
    std::filesystem::remove(queue);
    frame.OnRefreshNow();
    EXPECT_TRUE(std::filesystem::exists(queue));
}

TEST_F(CMainFrameCoreTest, TheFirstRefreshUpdatesTheListsLabelsAndTheIdleTextWhileASecondRequestIsDropped)
{
    // The feed answers only when the test lets it, so the pass is surely running meanwhile.
    ResponseGate gate;
    m_server.Get("/slow.xml", gate.Holding(Feed(3), "application/rss+xml"));
    // The stored title "Old Title" differs from the feed's "Fresh Title", so the label check below
    // shows which title the pass keeps.
    ASSERT_TRUE(AddChannelRow("default.mdb", m_server.Url("/slow.xml"), "Old Title"));
    WriteTree(kNewsTree);

    CMainFrameCore& frame = MakeFrame();
    frame.OnCreateClient();
    frame.OnCreateBars();
    // kNewsTree has one list under the root with one feed under that list.
    const TreeItem list = m_tree.GetChildItem(m_tree.GetRootItem());
    const TreeItem feed = m_tree.GetChildItem(list);
    EXPECT_EQ(TreeLabel(feed), "Old Title");
    EXPECT_EQ(m_window.listSelector, std::vector<std::string>{"News"});
    ASSERT_TRUE(frame.IsRefreshRunning());
    // The feed's request has reached the server, so the pass is blocked mid-fetch while the next
    // two requests come.
    ASSERT_TRUE(gate.WaitForArrivals(1));
    // A manual refresh and a timer refresh both arrive while the pass runs; one arrival at the
    // server shows that both were dropped.
    frame.OnRefreshNow();
    frame.OnTimer(CMainFrameCore::kRefreshTimer);
    gate.Open();

    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(gate.GetArrivals(), 1);
    // The label keeps the node's title and shows the count of the items the pass stored.
    EXPECT_EQ(TreeLabel(feed), "Old Title (3)");
    frame.Shutdown();
}

TEST_F(CMainFrameCoreTest, MinimisingHidesTheWindowOnlyWhenATrayTakesIt)
{
    ASSERT_TRUE(AddChannelRow("default.mdb", m_server.Url("/feed.xml"), "Feed"));
    WriteTree(kNewsTree);
    CMainFrameCore& frame = MakeFrame();
    frame.OnCreateClient();
    ASSERT_TRUE(PumpUntilIdle());

    // m_tray.available is not set yet, so this minimise finds no tray.
    frame.OnMinimized();
    EXPECT_TRUE(m_window.visible) << "without a tray the window stays where the user can find it";
    EXPECT_FALSE(frame.IsInTray());

    m_tray.available = true;
    frame.OnMinimized();
    EXPECT_FALSE(m_window.visible);
    EXPECT_TRUE(frame.IsInTray());
    // While in the tray, status texts are not shown.
    const std::string shown = m_status.panes[0];
    // Sent while in the tray, the text must leave the message pane as it was.
    frame.GetRouter().Send(FrameMessages::WM_APP_STATUS_TEXT, 0, 0, "hidden");
    EXPECT_EQ(m_status.panes[0], shown);

    // A restore from the tray refreshes: the pass reports its list.
    int refreshed = 0;
    // Counts only default.mdb's refresh report, so exactly one count shows that the restore
    // started one pass over the list.
    frame.GetRouter().SetObserver([&refreshed](const CFrameCall& call) {
        if (call.message == FrameMessages::WM_APP_FEED_REFRESHED && call.text.Equals("default.mdb"))
            ++refreshed;
    });
    frame.OnRestored();
    EXPECT_FALSE(frame.IsInTray());
    EXPECT_FALSE(m_tray.shown);
    EXPECT_TRUE(Pump([&] { return refreshed == 1; }));
    frame.GetRouter().SetObserver(nullptr);
    frame.Shutdown();
}

TEST_F(CMainFrameCoreTest, ClosingStopsAndJoinsEverythingThenWritesTheTreeThePlacementAndTheQueue)
{
    ResponseGate gate;
    m_server.Get("/slow.xml", gate.Holding(Feed(2), "application/rss+xml"));
    ASSERT_TRUE(AddChannelRow("default.mdb", m_server.Url("/slow.xml"), "Slow"));
    WriteTree(kNewsTree);
    const std::string queue =
        std::string(GetConfig()->GetDataFolder().GetPath().GetString()) + "/download.xml";
    // Removed first so that its existence after Shutdown proves that closing wrote it.
    std::filesystem::remove(queue);

    CMainFrameCore& frame = MakeFrame();
    frame.OnCreateClient();
    frame.OnCreateBars();
    // The pass is held on its fetch, so Shutdown starts while the refresh thread is still working.
    ASSERT_TRUE(gate.WaitForArrivals(1));

    // The fetch the refresh waits for ends only once the close has begun: the close must wait for
    // the refresh thread, not leave it running over freed objects.
    std::thread releaser([&] {
        // IsShutDown turns true while Shutdown is still waiting for the refresh thread, which is
        // when the gate is opened.
        WaitFor([&] { return frame.IsShutDown(); });
        gate.Open();
    });
    // The placement saved at close comes from this rectangle: left 40, width 900 and height 700
    // are checked below.
    m_window.rect = CWindowRect{40, 50, 900, 700};
    const CShutdownReport report = frame.Shutdown();
    releaser.join();

    EXPECT_TRUE(report.AllEnded());
    EXPECT_TRUE(report.treeFileWritten);
    EXPECT_FALSE(frame.IsRefreshRunning());
    EXPECT_TRUE(std::filesystem::exists(queue));
    EXPECT_EQ(m_tree.GetRootItem(), kNoTreeItem) << "the tree's records are freed";
    const CWindowSettings window = GetConfig()->GetWindowSettings();
    EXPECT_EQ(window.left, 40);
    EXPECT_EQ(window.width, 900);
    EXPECT_EQ(window.height, 700);
    const std::string written = ReadFileText(GetConfig()->GetTreeFile().GetPath().GetString());
    // The list node is written, but the feed under it, named only by its slow.xml address, is not.
    EXPECT_NE(written.find("name=\"News\""), std::string::npos);
    EXPECT_EQ(written.find("slow.xml"), std::string::npos);
    // Nothing is posted or sent to a frame that has shut down.
    EXPECT_FALSE(frame.GetRouter().Post(FrameMessages::WM_APP_STATUS_IDLE));
}

TEST_F(CMainFrameCoreTest, AFrameThatHasShutDownLeavesTheNextFrameOfTheProcessWhole)
{
    m_server.ServeText("/page.html", "<html><body>page</body></html>", "text/html");
    // Gives a disk file in the test's temporary folder for a page download.
    const auto page = [this](const char* name) { return CDiskFile(m_dir.File(name).c_str()); };

    CMainFrameCore& first = MakeFrame();
    first.Shutdown();
    EXPECT_EQ(first.GetServices().fileDialog, nullptr) << "the services go with their frame";
    // Start on the closed frame must refuse; first.html never appearing below confirms that
    // nothing was fetched for it.
    EXPECT_FALSE(first.GetPageFetches()->Start(m_server.Url("/page.html").c_str(), page("first.html"), false))
        << "its page fetches are closed for good";

    // Nothing of the first one is left process-wide to get in the second one's way.
    CMainFrameCore& second = MakeFrame();
    // The second frame gets the fixture's file dialog, not a null left behind by the first frame's
    // shutdown.
    EXPECT_EQ(second.GetServices().fileDialog, &m_fileDialog);
    ASSERT_TRUE(
        second.GetPageFetches()->Start(m_server.Url("/page.html").c_str(), page("second.html"), false));
    EXPECT_TRUE(second.GetPageFetches()->WaitAll(20000));
    EXPECT_EQ(ReadFileText(m_dir.File("second.html")), "<html><body>page</body></html>");
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("first.html")));
}

// A damaged queue file is named at start-up with the place of its copy; the entries read are kept
// and closing writes them, never an empty queue over what was not read.
TEST_F(CMainFrameCoreTest, ADamagedQueueFileIsToldAtStartAndWhatWasReadIsWrittenAtClose)
{
    const std::string queue =
        std::string(GetConfig()->GetDataFolder().GetPath().GetString()) + "/download.xml";
    // One complete item followed by a second cut off mid-attribute, so exactly one entry can be
    // read.
    const std::string damaged =
        "<download>\n<item label=\"Kept\" ds=\"default.mdb\" feed=\"http://127.0.0.1:1/f\" "
        "item=\"http://127.0.0.1:1/i\" link=\"http://127.0.0.1:1/a.mp3\" type=\"0\" "
        "file=\"1\" status=\"4\"/>\n<item label=\"Cut";
    std::ofstream(queue, std::ios::binary | std::ios::trunc) << damaged;
    CMainFrameCore& frame = MakeFrame();
    frame.OnCreateClient();
    // The start-up message is posted, so draining shows it before the messages are counted.
    frame.GetRouter().Drain();
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    const std::string message = m_messages.Texts()[0];
    EXPECT_NE(message.find("The file " + queue + " could not be read whole."), std::string::npos) << message;
    EXPECT_NE(message.find("It was kept as " + queue + ".bad."), std::string::npos) << message;
    EXPECT_NE(message.find("1 entries could be read from it"), std::string::npos) << message;
    frame.Shutdown();
    // The .bad copy holds the damaged bytes unchanged, while the queue file itself is rewritten
    // from the one entry read.
    EXPECT_EQ(ReadFileText(queue + ".bad"), damaged);
    EXPECT_NE(ReadFileText(queue).find("label=\"Kept\""), std::string::npos);
}

// Whatever keeps a file from being written at closing (here a file-size limit that fails every write,
// whoever runs the test), each file is named with the reason, once, and the closing goes on.
TEST_F(CMainFrameCoreTest, EachFileThatCannotBeWrittenAtClosingIsTold)
{
    WriteTree(kNewsTree);
    CMainFrameCore& frame = MakeFrame();
    frame.OnCreateClient();
    ASSERT_TRUE(PumpUntilIdle());
    // The long user name and transfer label give the credential file and the queue each an entry
    // to write.
    const std::string longText(200, 'x');
    GetConfig()->GetCredentials().SetSiteCredential("http://127.0.0.1:1/", longText.c_str(), "secret");
    frame.GetDownloadManager()->AddItem(CTransferItem(CTransferItem::kTypeFile, CTransferItem::kMediaAudio,
                                                      longText.c_str(), "default.mdb", "http://127.0.0.1:1/f",
                                                      "http://127.0.0.1:1/i", "http://127.0.0.1:1/a.mp3"));
    // Clears the messages so that only those from closing are counted.
    m_messages.Clear();

    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // process; the handler and limit are restored right after Shutdown.
    signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit tiny = previous;
    tiny.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &tiny);
    const CShutdownReport report = frame.Shutdown();
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, SIG_DFL);

    EXPECT_TRUE(report.AllEnded());
    // The tree file is among the failed writes, and the report says so while every thread still
    // ended.
    EXPECT_FALSE(report.treeFileWritten);
    const std::string data = GetConfig()->GetDataFolder().GetPath().GetString();
    const std::vector<std::string> texts = m_messages.Texts();
    for (const std::string& file : {std::string(GetConfig()->GetTreeFile().GetPath().GetString()),
                                    data + "/auth.xml", data + "/config.xml", data + "/download.xml"})
    {
        const std::string head = "The file " + file + " could not be saved.\n\n";
        const auto told = std::count_if(texts.begin(), texts.end(), [&](const std::string& text) {
            // A message counts only if it begins with the file's heading and has text after it,
            // the reason.
            return text.rfind(head, 0) == 0 && text.size() > head.size();
        });
        EXPECT_EQ(told, 1) << file << " in:\n" << ::testing::PrintToString(texts);
    }
    // Four files and four messages: nothing else was told and no file was told twice.
    EXPECT_EQ(texts.size(), 4u);
}

// "Downloading ..." names a transfer only while one runs: once none does, the status bar is idle
// again (a text shown meanwhile stays).
TEST_F(CMainFrameCoreTest, AStatusTextNamingATransferGoesOnceNoTransferRuns)
{
    CMainFrameCore& frame = MakeFrameWithTree();
    const auto message = [this] {
        return std::string(m_status.GetPaneText(IStatusBarPort::kMessagePane).GetString());
    };
    frame.GetRouter().Send(FrameMessages::WM_APP_STATUS_TEXT, 0, 0, "Downloading http://127.0.0.1:1/a.mp3");
    EXPECT_EQ(message(), "Downloading http://127.0.0.1:1/a.mp3");
    // A text naming a transfer arms the transfer status timer at its set period.
    EXPECT_EQ(frame.GetTimers().GetPeriod(CMainFrameCore::kTransferStatusTimer),
              CMainFrameCore::kTransferStatusMilliseconds);
    // With no transfer running, the timer tick puts back "Ready" and stops the timer, leaving
    // period 0.
    frame.OnTimer(CMainFrameCore::kTransferStatusTimer);
    EXPECT_EQ(message(), "Ready");
    EXPECT_EQ(frame.GetTimers().GetPeriod(CMainFrameCore::kTransferStatusTimer), 0u);

    frame.GetRouter().Send(FrameMessages::WM_APP_STATUS_TEXT, 0, 0, "Downloading http://127.0.0.1:1/b.mp3");
    frame.GetRouter().Send(FrameMessages::WM_APP_STATUS_TEXT, 0, 0, "Checking Feed http://127.0.0.1:1/rss");
    // The latest text does not name a transfer, so the tick leaves it shown.
    frame.OnTimer(CMainFrameCore::kTransferStatusTimer);
    EXPECT_EQ(message(), "Checking Feed http://127.0.0.1:1/rss");
    frame.Shutdown();
}
