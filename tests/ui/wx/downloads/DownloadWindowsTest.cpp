// The Download Manager and BitTorrent windows on a virtual display over real transfers: a file from
// a loopback web server and a torrent seeded by a loopback session appear in the windows, make
// progress, finish and are filed; a row that is downloading shows its bar on the screen. Without
// the engine there is no BitTorrent button and the BitTorrent window has no rows.

#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/downloads/CWxFeedDownloadCtrl.h"
#include "ui/wx/downloads/CWxTorrentCtrl.h"
#include "ui/wx/downloads/CXListCtrlView.h"
#include "ui/wx/testhook/ScreenCapture.h"

#include "foundation/system/CSharedObject.h"
#include "podcasts/CDownloadManager.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "web/IShellOpenPort.h"

#include "tests/support/EpisodeFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/LoopbackBind.h"
#include "tests/support/ResponseGate.h"
#include "tests/support/torrent/CLoopbackPeer.h"
#include "tests/support/torrent/TorrentTestFiles.h"
#include "tests/support/wx/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/settings.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using namespace quenlark::test;

namespace
{

// 4 MiB, so the first quarter let through before the gate is 1 MiB and the bar stops near 25.
constexpr std::size_t kEpisodeBytes = 4 * 1024 * 1024;
// The channel title names the folder the episode is filed in under the music folder, giving
// "<music>/Show/episode.mp3", and appears in the recorded path "My Music/Show/episode.mp3".
constexpr const char* kChannelTitle = "Show";

// A pixel counts as bar when NearColour, with 8 as its last argument, finds it near the system
// highlight colour, which is read again on each call.
bool IsHighlight(unsigned char r, unsigned char g, unsigned char b)
{
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    return NearColour(r, g, b, highlight.Red(), highlight.Green(), highlight.Blue(), 8);
}

// Records each target it is asked to open and reports success without opening anything; tests
// install it with SetShellOpenPort and remove it straight after.
class RecordingOpener final : public IShellOpenPort
{
public:
    bool Open(const CUtf8String& target) override
    {
        opened.emplace_back(target.GetString());
        return true;
    }
    std::vector<std::string> opened;
};

std::string CellText(CXListCtrl& list, int row, int column)
{
    // Converts the cell text to std::string so the checks compare against plain literals.
    return list.GetItemText(row, column).GetString();
}

class DownloadWindowsTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        // The free-space minimum is 0 and DHT is off unless a test changes them before its manager
        // exists.
        CDownloadSettings download = GetConfig()->GetDownloadSettings();
        download.nMinFreeSpace = 0;
        GetConfig()->SetDownloadSettings(download);
        CTorrentSettings torrent = GetConfig()->GetTorrentSettings();
        torrent.bUseDHT = false;
        GetConfig()->SetTorrentSettings(torrent);
        // The menus and dialogs, as the program loads them at start-up.
        static const bool loaded = LoadProgramResources();
        // The static loads the resources once per process; every later test still asserts that
        // first result.
        ASSERT_TRUE(loaded);
        // A shown top-level frame gives the windows under test a parent; TearDown deletes it.
        m_frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(900, 700));
        m_frame->Show();
    }
    void TearDown() override
    {
        // The gate is opened first so a response it still holds can finish before the frame and
        // the base fixture go.
        m_laterPart.Open();
        delete m_frame;
        ListDatabaseTest::TearDown();
    }

    // The engine plug-in of the program folder, listening on a port of its own.
    std::unique_ptr<ITorrentEngine> LoadEngine()
    {
        // Returns null when the plug-in file or its export is missing, which the torrent tests
        // check with ASSERT_NE.
        if (!m_plugin.Load(CDiskFile((ProgramFolder() + "/" + kTorrentEngineFileName).c_str())))
            return nullptr;
        void* symbol = nullptr;
        if (!m_plugin.GetSymbol(kTorrentEngineExportName, &symbol))
            return nullptr;
        m_port = FreeLoopbackPort();
        // The engine listens on m_port, passed twice, the port the loopback seed dials later; the
        // caller owns the engine, normally handing it to a CDownloadManager.
        return std::unique_ptr<ITorrentEngine>(
            reinterpret_cast<TorrentEngineInitializeFn>(symbol)(m_port, m_port));
    }

    // A channel whose one item carries the enclosure, queued with the manager.
    void Subscribe(CDownloadManager& manager, const std::string& url, const char* type, std::size_t length)
    {
        // The feed, item link and enclosure all point at the loopback server; only the enclosure
        // URL, type and length vary between tests.
        EpisodeFixture episode;
        episode.feed = m_server.Url("/feed.xml");
        episode.channelTitle = kChannelTitle;
        episode.link = m_server.Url("/items/1");
        episode.enclosure = url;
        episode.type = type;
        episode.length = std::to_string(length);
        ASSERT_TRUE(episode.Store(&manager));
        // The manager must hold exactly this one item, so Subscribe is for a manager that starts
        // empty.
        ASSERT_EQ(manager.GetCount(), 1u);
    }

    // One download run, to its end.
    static void RunDownloads(CDownloadManager& manager)
    {
        // StartAll takes null for its two pointer arguments and timer by reference; WaitForWorkers
        // allows up to 60,000 ms for the run to end.
        long timer = 0;
        ASSERT_TRUE(manager.StartAll(nullptr, nullptr, timer));
        ASSERT_TRUE(manager.WaitForWorkers(60000));
    }

    std::string Recorded(const std::string& url)
    {
        ListFile list;
        // Reads the localfile column of the enclosure row whose link is url, as the manager
        // recorded it.
        return list.Text("enclosure", "localfile", "link = " + Quoted(url));
    }

    CSharedObject m_plugin; // outlives every engine it made
    int m_port = 0;
    HttpTestServer m_server;
    ResponseGate m_laterPart;
    CFrameMessageRouter m_router;
    wxFrame* m_frame = nullptr;
};

} // namespace

TEST_F(DownloadWindowsTest, AFileFromTheLoopbackServerShowsItsBarWhileDownloadingAndIsFiled)
{
    // All but the first quarter waits for the test.
    m_server.Get("/episode.mp3", m_laterPart.HoldingAfter(kEpisodeBytes / 4, kEpisodeBytes, "audio/mpeg"));
    CDownloadManager manager(nullptr);
    Subscribe(manager, m_server.Url("/episode.mp3"), "audio/mpeg", kEpisodeBytes);

    CWxFeedDownloadCtrl window(m_frame, &manager, &m_router);
    ASSERT_TRUE(window.Prepare());
    window.Show();
    CFeedDownloadCtrl& core = window.GetCore();
    CXListCtrl& list = core.GetList();
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(CellText(list, 0, CFeedDownloadCtrl::kColumnProgress), "New");
    EXPECT_FALSE(window.GetTorrentButton()->IsShown()) << "no engine, no BitTorrent button";

    // Started from the menu; the first quarter arrives and the gate holds the rest.
    core.OnXListClick(0);
    // The click above selects row 0, so Start acts on that row.
    core.OnMenuCommand(FrameCommandIds::kTransferStart);
    // The timer handler is called by hand each round to copy progress into the list; 25 is the
    // quarter the gate lets through.
    ASSERT_TRUE(PumpUntil([&] {
        core.OnTimer(CFeedDownloadCtrl::kTimerId);
        const CXListCell* cell = list.GetCell(0, CFeedDownloadCtrl::kColumnProgress);
        return cell->progress && cell->progressValue >= 25;
    }));
    // A condition that never holds just pumps events for 200 ms, letting the bar be painted before
    // the capture.
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    const wxImage shot = CaptureScreen(window.GetListView()->GetGridWindow()->GetScreenRect());
    ASSERT_TRUE(shot.IsOk());
    const wxRect cell = window.GetListView()->CellToRect(0, CFeedDownloadCtrl::kColumnProgress);
    // More than an eighth of the cell must be highlight colour; for a 100 by 20 cell that is more
    // than 250 pixels, with the bar standing near a quarter.
    EXPECT_GT(CountPixels(shot, cell, IsHighlight), cell.height * cell.width / 8)
        << "the bar is on the screen";

    m_laterPart.Open();
    ASSERT_TRUE(PumpUntil(
        [&] {
            core.OnTimer(CFeedDownloadCtrl::kTimerId);
            return CellText(list, 0, CFeedDownloadCtrl::kColumnProgress) == "Complete";
        },
        std::chrono::seconds(60)));
    // Once the row reads "Complete" its cell no longer draws a bar.
    EXPECT_FALSE(list.GetCell(0, CFeedDownloadCtrl::kColumnProgress)->progress);
    const std::string filed = std::string(GetConfig()->GetMusicFolder().GetPath().GetString()) + "/" +
                              kChannelTitle + "/episode.mp3";
    EXPECT_EQ(fs::file_size(filed), kEpisodeBytes);
    // The list database keeps "My Music/Show/episode.mp3", not the absolute path checked above.
    EXPECT_EQ(Recorded(m_server.Url("/episode.mp3")),
              std::string("My Music/") + kChannelTitle + "/episode.mp3");

    // Without a Refresh, the finished row offers its file and no longer Start.
    const std::vector<unsigned> greyed = core.GreyedCommands(0);
    // GreyedCommands(0) lists the commands disabled for row 0: Show Location and Launch must be
    // absent, Start present once.
    for (unsigned command : {FrameCommandIds::kTransferShowLocation, FrameCommandIds::kTransferLaunch})
        EXPECT_EQ(std::count(greyed.begin(), greyed.end(), command), 0) << command;
    EXPECT_EQ(std::count(greyed.begin(), greyed.end(), FrameCommandIds::kTransferStart), 1);
    RecordingOpener opener;
    SetShellOpenPort(&opener);
    core.OnXListClick(0);
    // Launch hands the absolute path of the filed episode to the shell opener.
    core.OnMenuCommand(FrameCommandIds::kTransferLaunch);
    SetShellOpenPort(nullptr);
    EXPECT_EQ(opener.opened, std::vector<std::string>{filed});
}

TEST_F(DownloadWindowsTest, AFileTheDestinationHasNoRoomForSaysWhyAndStartFilesItWithoutANewDownload)
{
    const std::string episode(64 * 1024, 'e');
    m_server.ServeText("/episode.mp3", episode, "audio/mpeg");
    CDownloadSettings download = GetConfig()->GetDownloadSettings();
    // A minimum of 200 makes the probe's 19 MB too little, as the expected "200 MB needed" shows.
    download.nMinFreeSpace = 200;
    GetConfig()->SetDownloadSettings(download);
    // The music folder's disk has 19 MB left; the temporary folder's has plenty.
    const std::string music = GetConfig()->GetMusicFolder().GetPath().GetString();
    // 19 << 20 is 19,922,944 bytes, which the message gives as "19 MB"; any other path reports 10
    // << 30 bytes, 10 GiB.
    std::int64_t musicFree = 19LL << 20;
    const auto probe = [&](const CUtf8String& path) {
        // A path is on the music disk when it starts with the music folder's path.
        return std::string(path.GetString()).rfind(music, 0) == 0 ? musicFree : (10LL << 30);
    };
    const std::string filed = music + "/" + kChannelTitle + "/episode.mp3";
    const std::string why = "Not enough free disk space to file 'episode.mp3': 19 MB left in '" + music +
                            "/" + kChannelTitle + "', 200 MB needed";
    {
        // The inner scope saves the queue and destroys this manager before the second one loads
        // it, as a restart would.
        CDownloadManager manager(nullptr);
        manager.SetFreeSpaceProbe(probe);
        Subscribe(manager, m_server.Url("/episode.mp3"), "audio/mpeg", episode.size());
        RunDownloads(manager);
        ASSERT_TRUE(manager.SaveList());
    }
    // The download went through, but nothing was filed.
    EXPECT_FALSE(fs::exists(filed));

    // After a restart the file is filed again, not fetched again, and the row says why it failed.
    CDownloadManager manager(nullptr);
    manager.SetFreeSpaceProbe(probe);
    // The second run meets the same 19 MB and fails again; one timer tick brings the reason to the
    // row.
    ASSERT_TRUE(manager.LoadList());
    RunDownloads(manager);
    CWxFeedDownloadCtrl window(m_frame, &manager, &m_router);
    ASSERT_TRUE(window.Prepare());
    window.Show();
    CFeedDownloadCtrl& core = window.GetCore();
    CXListCtrl& list = core.GetList();
    core.OnTimer(CFeedDownloadCtrl::kTimerId);
    EXPECT_EQ(CellText(list, 0, CFeedDownloadCtrl::kColumnProgress), why);
    EXPECT_FALSE(list.GetCell(0, CFeedDownloadCtrl::kColumnProgress)->progress) << "no bar at 100%";
    // The tooltip breaks the reason into lines; replacing each newline with a space must give the
    // message back word for word.
    std::string tip = list.GetToolTip(0, CFeedDownloadCtrl::kColumnProgress).GetString();
    std::replace(tip.begin(), tip.end(), '\n', ' ');
    EXPECT_EQ(tip, why) << "the tip has every word, in lines";
    const std::vector<unsigned> greyed = core.GreyedCommands(0);
    // Start stays enabled for the failed row, while Launch is greyed since no file exists.
    EXPECT_EQ(std::count(greyed.begin(), greyed.end(), FrameCommandIds::kTransferStart), 0);
    EXPECT_EQ(std::count(greyed.begin(), greyed.end(), FrameCommandIds::kTransferLaunch), 1)
        << "nothing filed";

    // With room on the disk, Start files it.
    musicFree = 10LL << 30;
    // The probe captures musicFree by reference, so the 10 GiB set above counts at the next check
    // without a new probe.
    core.OnXListClick(0);
    core.OnMenuCommand(FrameCommandIds::kTransferStart);
    ASSERT_TRUE(PumpUntil([&] {
        core.OnTimer(CFeedDownloadCtrl::kTimerId);
        return CellText(list, 0, CFeedDownloadCtrl::kColumnProgress) == "Complete";
    }));
    EXPECT_EQ(ReadFileText(filed), episode);
    // One hit over both runs: Start files the copy already downloaded.
    EXPECT_EQ(m_server.HitCount("/episode.mp3"), 1u) << "downloaded once";
}

TEST_F(DownloadWindowsTest, AQueueOfManyRowsScrollsInsideAWindowOfItsOwnHeight)
{
    CDownloadManager manager(nullptr);
    // 300 file items are added directly, with no enclosure rows, all under one channel.
    for (int n = 0; n < 300; ++n)
    {
        const std::string link = m_server.Url("/episode" + std::to_string(n) + ".mp3");
        manager.AddItem(CTransferItem(CTransferItem::kTypeFile, 0, kChannelTitle, "default.mdb",
                                      m_server.Url("/feed.xml").c_str(), (link + ".html").c_str(),
                                      link.c_str()));
    }
    CWxFeedDownloadCtrl window(m_frame, &manager, &m_router);
    ASSERT_TRUE(window.Prepare());
    window.Show();
    // Events are pumped for 300 ms so layout and sizing settle before the height is read.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_EQ(window.GetCore().GetList().GetItemCount(), 300);
    const int height = window.GetSize().y;
    // FromDIP scales 440 to the display's density, so the limit holds on dense screens too.
    EXPECT_LE(height, window.FromDIP(440)) << "the rows scroll; the window keeps its height";
    // After a refresh and another 300 ms of events, the height must be what it was.
    window.GetCore().OnRefreshButton();
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(window.GetSize().y, height);
}

TEST_F(DownloadWindowsTest, ASeededTorrentAppearsInBothWindowsFinishesAndIsFiled)
{
    const std::string seedFolder = m_dir.File("seed");
    // 3 MiB in 256 KiB pieces is 12 pieces; the seed serves them from seedFolder.
    WritePayload(seedFolder + "/episode.mp3", 3 * 1024 * 1024, 7);
    const std::string bencoded = BencodedTorrent(seedFolder + "/episode.mp3", 256 * 1024);
    CLoopbackPeer seed;
    seed.AddBencoded(bencoded, seedFolder);
    // The queue's enclosure is this .torrent, so the first run fetches it over HTTP.
    m_server.ServeText("/t/episode.torrent", bencoded, "application/x-bittorrent");

    std::unique_ptr<ITorrentEngine> engine = LoadEngine();
    ASSERT_NE(engine, nullptr) << "no " << kTorrentEngineFileName << " in " << ProgramFolder();
    // The manager takes ownership of the engine.
    CDownloadManager manager(std::move(engine));
    Subscribe(manager, m_server.Url("/t/episode.torrent"), "application/x-bittorrent", bencoded.size());

    CWxFeedDownloadCtrl downloads(m_frame, &manager, &m_router);
    ASSERT_TRUE(downloads.Prepare());
    downloads.Show();
    // Unlike the engineless case, a loaded engine shows the BitTorrent button.
    EXPECT_TRUE(downloads.GetTorrentButton()->IsShown());
    CFeedDownloadCtrl& queue = downloads.GetCore();

    // First run: the .torrent is fetched and handed to the engine.
    RunDownloads(manager);
    // After the first run one timer tick shows a bar for the row, the torrent now in the engine.
    queue.OnTimer(CFeedDownloadCtrl::kTimerId);
    EXPECT_TRUE(queue.GetList().GetCell(0, CFeedDownloadCtrl::kColumnProgress)->progress);

    // The BitTorrent window has the Manager window as parent and reads the same manager.
    CWxTorrentCtrl torrents(&downloads, &manager, &m_router);
    ASSERT_TRUE(torrents.Prepare());
    torrents.Show();
    CTorrentCtrl& engineView = torrents.GetCore();
    ASSERT_EQ(engineView.GetList().GetItemCount(), 1);
    EXPECT_EQ(CellText(engineView.GetList(), 0, 0), "episode.mp3");

    // The seed dials the engine until the torrent is complete; both windows follow.
    auto lastDial = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    // lastDial starts one second back so the first round dials at once; after that the seed dials
    // at most every 300 ms.
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (std::chrono::steady_clock::now() - lastDial >= std::chrono::milliseconds(300))
            {
                seed.Dial(m_port);
                lastDial = std::chrono::steady_clock::now();
            }
            // Both timers run each round, so the Manager's progress stays current while the
            // BitTorrent list is checked.
            engineView.OnTimer(CTorrentCtrl::kTimerId);
            queue.OnTimer(CFeedDownloadCtrl::kTimerId);
            // Column 2 of the BitTorrent list holds the percentage done with two decimals.
            return CellText(engineView.GetList(), 0, 2) == "100.00";
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(queue.GetList().GetCell(0, CFeedDownloadCtrl::kColumnProgress)->progressValue, 100);
    // The click on row 0 fills the details list and selects the row the menu commands below act
    // on.
    engineView.GetList().HandleLeftClick(0, 0);
    ASSERT_GE(engineView.GetDetails().GetItemCount(), 13);
    // Details row 7 holds the percentage with a "%" sign, unlike the list's column 2.
    EXPECT_EQ(CellText(engineView.GetDetails(), 7, 1), "100.00%");
    // Launch opens the finished file itself, Show File Location its folder.
    RecordingOpener opener;
    SetShellOpenPort(&opener);
    engineView.OnMenuCommand(FrameCommandIds::kTransferLaunch);
    engineView.OnMenuCommand(FrameCommandIds::kTransferShowLocation);
    SetShellOpenPort(nullptr);
    const std::string torrentFolder = GetConfig()->GetTorrentFolderPath().GetPath().GetString();
    // Show File Location opens the torrent folder with a trailing slash; Launch opens the file
    // inside it.
    EXPECT_EQ(opener.opened, (std::vector<std::string>{torrentFolder + "/episode.mp3", torrentFolder + "/"}));

    // Next run: the payload leaves the engine and is filed.
    RunDownloads(manager);
    // The second run takes the finished payload from the engine and files it; one timer tick then
    // shows "Complete".
    queue.OnTimer(CFeedDownloadCtrl::kTimerId);
    EXPECT_EQ(CellText(queue.GetList(), 0, CFeedDownloadCtrl::kColumnProgress), "Complete");
    engineView.OnRefreshButton();
    // After a refresh the BitTorrent list is empty, the torrent no longer in the engine.
    EXPECT_EQ(engineView.GetList().GetItemCount(), 0);
    const std::string filed = std::string(GetConfig()->GetMusicFolder().GetPath().GetString()) + "/" +
                              kChannelTitle + "/episode.mp3";
    // The filed file holds exactly the seed's bytes.
    EXPECT_TRUE(ReadFileText(filed) == ReadFileText(seedFolder + "/episode.mp3"));
}

TEST_F(DownloadWindowsTest, AStoppedTorrentReadsStoppedStartsAgainAndFinishes)
{
    const std::string seedFolder = m_dir.File("seed");
    // 1 MiB in 256 KiB pieces is 4 pieces.
    WritePayload(seedFolder + "/episode.mp3", 1024 * 1024, 3);
    const std::string bencoded = BencodedTorrent(seedFolder + "/episode.mp3", 256 * 1024);
    CLoopbackPeer seed;
    seed.AddBencoded(bencoded, seedFolder);
    m_server.ServeText("/t/episode.torrent", bencoded, "application/x-bittorrent");
    std::unique_ptr<ITorrentEngine> engine = LoadEngine();
    ASSERT_NE(engine, nullptr) << "no " << kTorrentEngineFileName << " in " << ProgramFolder();
    CDownloadManager manager(std::move(engine));
    Subscribe(manager, m_server.Url("/t/episode.torrent"), "application/x-bittorrent", bencoded.size());
    RunDownloads(manager); // the .torrent is handed to the engine; no peer has come yet

    CWxTorrentCtrl window(m_frame, &manager, &m_router);
    ASSERT_TRUE(window.Prepare());
    window.Show();
    CTorrentCtrl& core = window.GetCore();
    CXListCtrl& list = core.GetList();
    ASSERT_EQ(list.GetItemCount(), 1);
    // True when row 0's greyed commands hold the command exactly once.
    const auto greys = [&](unsigned command) {
        const std::vector<unsigned> greyed = core.GreyedCommands(0);
        return std::count(greyed.begin(), greyed.end(), command) == 1;
    };
    // Column 5 shows the time left; with no peer yet it reads "INF".
    EXPECT_EQ(CellText(list, 0, 5), "INF") << "time left with nothing arriving";
    EXPECT_TRUE(greys(FrameCommandIds::kTransferStart));
    EXPECT_FALSE(greys(FrameCommandIds::kTransferStop));

    // The click selects row 0, which Stop and Start act on.
    list.HandleLeftClick(0, 0);
    core.OnMenuCommand(FrameCommandIds::kTransferStop);
    // One timer tick copies the new state into the list before the cells are read.
    core.OnTimer(CTorrentCtrl::kTimerId);
    EXPECT_EQ(CellText(list, 0, 9), "Stopped");
    EXPECT_FALSE(greys(FrameCommandIds::kTransferStart));
    EXPECT_TRUE(greys(FrameCommandIds::kTransferStop));
    // Stopping reaches the manager's own item, not only the list.
    EXPECT_EQ(manager.GetItems()[0].GetState(), TransferStopped);

    core.OnMenuCommand(FrameCommandIds::kTransferStart);
    core.OnTimer(CTorrentCtrl::kTimerId);
    // Restarted, the status column no longer reads "Stopped" and the manager's item is downloading
    // again.
    EXPECT_NE(CellText(list, 0, 9), "Stopped");
    EXPECT_TRUE(greys(FrameCommandIds::kTransferStart));
    EXPECT_EQ(manager.GetItems()[0].GetState(), TransferDownloading);

    // Started again, it takes the seed's pieces to the end.
    auto lastDial = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    // Dials as in the seeded-torrent test, at most every 300 ms, until column 2 reads "100.00" or
    // 60 seconds pass.
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (std::chrono::steady_clock::now() - lastDial >= std::chrono::milliseconds(300))
            {
                seed.Dial(m_port);
                lastDial = std::chrono::steady_clock::now();
            }
            core.OnTimer(CTorrentCtrl::kTimerId);
            return CellText(list, 0, 2) == "100.00";
        },
        std::chrono::seconds(60)));
}

TEST_F(DownloadWindowsTest, WithoutTheEngineThereIsNoBitTorrentButtonAndNoTorrentRows)
{
    // With null for its engine the manager has no torrent support.
    CDownloadManager manager(nullptr);
    CWxFeedDownloadCtrl downloads(m_frame, &manager, &m_router);
    ASSERT_TRUE(downloads.Prepare());
    downloads.Show();
    EXPECT_FALSE(downloads.GetTorrentButton()->IsShown());
    CWxTorrentCtrl torrents(&downloads, &manager, &m_router);
    ASSERT_TRUE(torrents.Prepare());
    torrents.Show();
    EXPECT_EQ(torrents.GetCore().GetList().GetItemCount(), 0);
    // The BitTorrent window still builds its four tabs; only its list stays empty.
    EXPECT_EQ(torrents.GetTabs()->GetPageCount(), 4u);
}
