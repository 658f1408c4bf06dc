// The BitTorrent window's decisions on an engine that holds the torrents a test declares: what it
// loads at open, its rows and detail tabs, its commands on the engine and the queue, and the
// payload names from strangers' .torrent files that "Delete from List" must refuse.

#include "ui/core/downloads/CTorrentCtrl.h"

#include "foundation/messaging/FrameMessages.h"
#include "podcasts/CDownloadManager.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/frame/FrameCommandIds.h"

#include "tests/support/FakeTorrentEngine.h"
#include "tests/support/ListDatabaseFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace FrameCommandIds;
using namespace quenlark::test;

namespace
{

// Drives CTorrentCtrl against a FakeTorrentEngine owned by a CDownloadManager, with a
// RecordingView catching the timers and context menus the window asks for. Each test declares
// torrents in the fake engine and writes .torrent files into the configured torrent folder. It
// then builds a window, calls OnInitDialog and feeds it clicks, menu commands, tab changes and
// timer ticks. Results are read back from the window's list controls, the engine's recorded calls
// and torrents, the manager's transfer states, the files on disk and the message boxes the base
// fixture records. The three 40-character strings serve as distinct info hashes.
const std::string kHashA(40, 'a');
const std::string kHashB(40, 'b');
const std::string kHashC(40, 'c');

// Stands in for the window's view. The timers it is asked to start and the greyed-command list of
// each context menu it shows are kept in order, so tests can compare them. Killing a timer and
// ending the dialog do nothing.
class RecordingView final : public ITorrentWindowView
{
public:
    void StartTimer(unsigned id, unsigned milliseconds) override { timers.emplace_back(id, milliseconds); }
    void KillTimer(unsigned) override {}
    void ShowContextMenu(const std::vector<unsigned>& greyed) override { menus.push_back(greyed); }
    void EndDialog() override {}

    std::vector<std::pair<unsigned, unsigned>> timers;
    std::vector<std::vector<unsigned>> menus;
};

// Reads every column of one row as text, so a whole row can be checked against a single vector.
std::vector<std::string> Row(CXListCtrl& list, int row)
{
    std::vector<std::string> cells;
    for (int column = 0; column < list.GetColumnCount(); ++column)
        cells.emplace_back(list.GetItemText(row, column).GetString());
    return cells;
}

class CTorrentCtrlTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        m_folder = GetConfig()->GetTorrentFolderPath().GetPath().GetString();
        // The window scans this folder when it is built, so the folder must exist before any test
        // writes into it.
        fs::create_directories(m_folder);
        // The manager takes ownership of the engine. m_engine keeps a raw pointer so tests can
        // declare torrents and read the engine's calls, and it is valid only while m_manager
        // lives.
        auto engine = std::make_unique<FakeTorrentEngine>();
        m_engine = engine.get();
        m_manager = std::make_unique<CDownloadManager>(std::move(engine));
    }
    void TearDown() override
    {
        // The manager, and with it the engine it owns, is destroyed before the base fixture tears
        // down.
        m_manager.reset();
        ListDatabaseTest::TearDown();
    }

    // Names the file after its hash, the only naming the window loads at open, as the first test
    // shows.
    std::string TorrentFile(const std::string& hash) { return m_folder + "/" + hash + ".torrent"; }

    std::string m_folder;
    FakeTorrentEngine* m_engine = nullptr;
    std::unique_ptr<CDownloadManager> m_manager;
    // Shared by every window a test builds, so its records pile up across those windows within one
    // test.
    RecordingView m_view;
};

} // namespace

// Of the three files only kHashA's qualifies: 'episode.torrent' is not named after a hash, and the
// kHashC file carries kHashB inside. The .resume file is not a torrent either. The expected calls
// show the one loaded torrent is added and then paused at once.
TEST_F(CTorrentCtrlTest, OnlyTorrentFilesNamedAfterTheirInfoHashAreLoadedAndThenPaused)
{
    WriteFakeTorrentFile(TorrentFile(kHashA), kHashA);
    WriteFakeTorrentFile(m_folder + "/episode.torrent", kHashB);
    WriteFakeTorrentFile(TorrentFile(kHashC), kHashB); // named after another torrent
    std::ofstream(m_folder + "/" + kHashA + ".resume") << "resume data";

    CTorrentCtrl window(m_manager.get(), nullptr, &m_view);
    EXPECT_EQ(m_engine->calls, (std::vector<std::string>{"add " + kHashA, "pause " + kHashA}));
    ASSERT_EQ(m_engine->torrents.count(kHashA), 1u);
    EXPECT_TRUE(m_engine->torrents[kHashA].paused);
}

// Worked values for row 0: 2 * 1048576 bytes shows as 2.00MB, 524288 of them done is 25.00, rates
// of 1024 and 512 bytes per second show as 1.00 and 0.50, and 9 uploaded against 0 downloaded
// gives the ratio INF.
TEST_F(CTorrentCtrlTest, RowsShowTheEnginesStatusAndTheListIsReadWithinTheCountAsCapacity)
{
    for (const std::string& hash : {kHashA, kHashB, kHashC})
        m_engine->Declare(hash, "Torrent " + hash.substr(0, 1));
    TorrentStatus& status = m_engine->torrents[kHashA].status;
    status.bytesTotal = 2 * 1048576;
    status.bytesDone = 524288;
    status.downloadRate = 1024;
    status.uploadRate = 512;
    status.seeds = 3;
    status.peers = 7;
    status.totalUploaded = 9;
    status.totalDownloaded = 0;
    status.health = 0.5f;
    // The count read first is smaller than what the engine holds once it writes the records.
    m_engine->reportedCount = 2;

    CTorrentCtrl window(m_manager.get(), nullptr, &m_view);
    window.OnInitDialog();
    // The status records are read with the first count, 2, as the capacity, so only two of the
    // three declared torrents get rows.
    EXPECT_EQ(m_engine->statusCapacities, std::vector<int>{2});
    CXListCtrl& list = window.GetList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(Row(list, 0), (std::vector<std::string>{"Torrent a", "2.00MB", "25.00", "1.00", "0.50",
                                                      "25m 34s", "3/7", "INF", "0.50", "Downloading"}));
    // Image 4 goes with the downloading state, and image 5 with seeding after the tick.
    EXPECT_EQ(list.GetItemImage(0, 0), 4);
    ASSERT_NE(list.GetItemDataAt(0), nullptr);
    EXPECT_EQ(list.GetItemDataAt(0)->GetValue1(), TorrentStateDownloading);
    EXPECT_EQ(std::string(list.GetItemDataAt(0)->GetText2().GetString()), kHashA);
    EXPECT_EQ(Row(list, 1)[1], "0.00MB");
    EXPECT_EQ(Row(list, 1)[2], "0.00") << "no total yet: no division by zero";
    // Opening starts one refresh timer, id 200 every 2000 ms. Later tests use OnTimer(200) to fire
    // it.
    EXPECT_EQ(m_view.timers, (std::vector<std::pair<unsigned, unsigned>>{{200, 2000}}));

    // Each tick rewrites the rows from the engine.
    status.totalDownloaded = 4;
    status.totalUploaded = 6;
    status.downloadRate = 0;
    status.state = TorrentStateSeeding;
    window.OnTimer(200);
    // After the tick, 6 uploaded over 4 downloaded gives the ratio 1.50.
    EXPECT_EQ(Row(list, 0)[7], "1.50");
    EXPECT_EQ(Row(list, 0)[5], "INF") << "nothing arrives: no end in sight";
    EXPECT_EQ(Row(list, 0)[9], "Seeding");
    EXPECT_EQ(list.GetItemImage(0, 0), 5);
}

// Selecting a row fills the details list. The General tab has 13 rows, and 1000 of 4000 bytes done
// shows as 25.00%, with 3000 bytes left.
TEST_F(CTorrentCtrlTest, TheDetailTabsShowTheSelectedTorrent)
{
    FakeTorrent& torrent = m_engine->Declare(kHashA, "Episode");
    torrent.status.bytesTotal = 4000;
    torrent.status.bytesDone = 1000;
    torrent.status.pieceSize = 16384;
    CopyField(torrent.status.comment, "a comment");
    // The two tiers let the General tab join the URLs with ';' and let the Trackers tab list the
    // tier beside each URL.
    for (const auto& [url, tier] : {std::pair{"http://t1/announce", 0u}, std::pair{"http://t2/announce", 1u}})
    {
        TorrentTrackerEntry entry{};
        entry.tier = tier;
        CopyField(entry.url, url);
        torrent.trackers.push_back(entry);
    }
    TorrentFileEntry file{};
    file.size = 2000;
    CopyField(file.path, "Episode/part1.mp3");
    torrent.files.push_back(file);
    CopyField(file.path, "../escape.mp3");
    torrent.files.push_back(file);
    TorrentPeerEntry peer{};
    peer.downloadRate = 2048;
    peer.uploadRate = 0;
    // 5 << 10 is 5120 bytes, shown as 5 KB, and 2048 bytes per second show as 2.00 KB/s.
    peer.downloaded = 5 << 10;
    peer.uploaded = 1 << 10;
    CopyField(peer.address, "127.0.0.1:6881");
    CopyField(peer.status, "interested");
    torrent.peers.push_back(peer);
    fs::create_directories(m_folder + "/Episode");
    // 500 of the entry's 2000 bytes on disk give the Files tab's 25.00%.
    std::ofstream(m_folder + "/Episode/part1.mp3") << std::string(500, 'x');
    // A full-size file sits outside the torrent folder for the '../escape.mp3' entry. The 0.00% on
    // the Files tab shows that path is not followed.
    std::ofstream(m_dir.File("Documents/Quenlark/escape.mp3")) << std::string(2000, 'x');

    CTorrentCtrl window(m_manager.get(), nullptr, &m_view);
    window.OnInitDialog();
    CXListCtrl& details = window.GetDetails();
    EXPECT_EQ(details.GetItemCount(), 0) << "nothing selected";
    window.GetList().HandleLeftClick(0, 0);
    ASSERT_EQ(details.GetItemCount(), 13);
    EXPECT_EQ(Row(details, 1), (std::vector<std::string>{"Save Location:", m_folder + "/Episode"}));
    EXPECT_EQ(Row(details, 3)[1], "16384");
    EXPECT_EQ(Row(details, 5)[1], "a comment");
    EXPECT_EQ(Row(details, 6)[1], "http://t1/announce;http://t2/announce");
    EXPECT_EQ(Row(details, 7)[1], "25.00%");
    EXPECT_EQ(Row(details, 8)[1], "3000 bytes");

    window.OnTabSelected(CTorrentCtrl::kTabTrackers);
    ASSERT_EQ(details.GetColumnCount(), 2);
    EXPECT_EQ(Row(details, 1), (std::vector<std::string>{"http://t2/announce", "1"}));
    window.OnTabSelected(CTorrentCtrl::kTabFiles);
    EXPECT_EQ(Row(details, 0), (std::vector<std::string>{"Episode/part1.mp3", "2000", "25.00%"}));
    EXPECT_EQ(Row(details, 1)[2], "0.00%") << "a path out of the folder is not looked at";
    window.OnTabSelected(CTorrentCtrl::kTabPeers);
    EXPECT_EQ(Row(details, 0), (std::vector<std::string>{"127.0.0.1:6881", "2.00 KB/s", "0.00 KB/s", "5 KB",
                                                         "1 KB", "interested"}));

    // A tick refreshes the shown tab in place.
    m_engine->torrents[kHashA].peers[0].uploaded = 3 << 10;
    // Raising uploaded to 3 << 10 and ticking must change the peer row without a new click.
    window.OnTimer(200);
    EXPECT_EQ(Row(details, 0)[4], "3 KB");
}

// A manager built without an engine and no manager at all both go through every entry point. The
// list stays empty but still gets its columns.
TEST_F(CTorrentCtrlTest, WithoutAnEngineTheWindowShowsNothingAndDoesNothing)
{
    CDownloadManager plain(nullptr);
    for (CDownloadManager* manager : {&plain, static_cast<CDownloadManager*>(nullptr)})
    {
        CTorrentCtrl window(manager, nullptr, &m_view);
        window.OnInitDialog();
        window.OnTimer(200);
        window.OnRefreshButton();
        window.OnMenuCommand(kTransferCancel);
        EXPECT_EQ(window.GetList().GetItemCount(), 0);
        EXPECT_EQ(window.GetList().GetColumnCount(), CTorrentCtrl::kColumnCount);
    }
}

// Each name in the first loop reaches outside the folder: a parent step, one hidden behind 'a/..',
// an absolute path, and a symlink inside the folder that points out. Deleting must still drop the
// row, the engine's torrent and its .torrent file, while the outside file and the link itself
// survive.
TEST_F(CTorrentCtrlTest, DeleteFromListRefusesPayloadNamesThatLeaveTheTorrentFolder)
{
    const std::string outside = m_dir.File("outside");
    fs::create_directories(outside);
    std::ofstream(outside + "/keep.mp3") << "keep";
    fs::create_symlink(outside, m_folder + "/linked");
    const std::vector<std::string> names = {"../outside", "a/../../outside", outside, "linked"};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        // Declaring kHashA again and rewriting its file gives each name a fresh torrent, because
        // the previous pass removed both.
        m_engine->Declare(kHashA, name, TorrentStateSeeding);
        WriteFakeTorrentFile(TorrentFile(kHashA), kHashA);
        CTorrentCtrl window(m_manager.get(), nullptr, &m_view);
        window.OnInitDialog();
        window.GetList().HandleLeftClick(0, 0);
        window.OnMenuCommand(kTransferDelete);

        EXPECT_EQ(window.GetList().GetItemCount(), 0) << "the row goes in any case";
        EXPECT_EQ(m_engine->torrents.count(kHashA), 0u);
        EXPECT_FALSE(fs::exists(TorrentFile(kHashA)));
        EXPECT_TRUE(fs::exists(outside + "/keep.mp3"));
        EXPECT_TRUE(fs::is_symlink(m_folder + "/linked"));
    }
    // Only 'linked' names an entry inside the folder, so it alone raises the question. The other
    // three are refused without asking.
    EXPECT_EQ(m_messages.Texts().size(), 1u) << "only the link names something in the folder to ask about";

    // A plain name in the folder is deleted on Yes and kept on No.
    for (const int answer : {kMessageBoxResultNo, kMessageBoxResultYes})
    {
        // No runs first and Yes second, so the last message text and the Yes/No style checked
        // below come from the Yes run.
        m_messages.SetQuestionAnswer(answer);
        m_engine->Declare(kHashB, "Episode", TorrentStateFinished);
        fs::create_directories(m_folder + "/Episode");
        std::ofstream(m_folder + "/Episode/part1.mp3") << "x";
        CTorrentCtrl window(m_manager.get(), nullptr, &m_view);
        window.OnInitDialog();
        window.GetList().HandleLeftClick(0, 0);
        window.OnMenuCommand(kTransferDelete);
        EXPECT_EQ(fs::exists(m_folder + "/Episode"), answer == kMessageBoxResultNo);
    }
    EXPECT_EQ(m_messages.Texts().back(),
              "Are you sure you want to remove the file(s) '" + m_folder + "/Episode'");
    EXPECT_EQ(m_messages.Styles().back() & kMessageBoxButtonMask, kMessageBoxYesNo);
}

// kHashB's file is not named after its hash, so it is not loaded from the folder. It belongs to a
// transfer item in the downloading state, whose local file it is.
TEST_F(CTorrentCtrlTest, CommandsGoToTheEngineOrToTheQueuedTransferWhoseCancelWaitsElsewhere)
{
    // A torrent added from a file of its own, and one that a queued transfer fetched.
    m_engine->Declare(kHashA, "Loose");
    WriteFakeTorrentFile(TorrentFile(kHashA), kHashA);
    FakeTorrent& fetched = m_engine->Declare(kHashB, "Fetched");
    fetched.status.active = 1;
    const std::string fetchedFile = WriteFakeTorrentFile(m_folder + "/0123.torrent", kHashB);
    CTransferItem item(CTransferItem::kTypeTorrent, 0, "Show", "default.mdb", "http://127.0.0.1:1/feed",
                       "http://127.0.0.1:1/item", "http://127.0.0.1:1/e.torrent");
    item.SetLocalFile(CDiskFile(fetchedFile.c_str()));
    item.SetState(TransferDownloading);
    m_manager->AddItem(item);

    CTorrentCtrl window(m_manager.get(), nullptr, &m_view);
    std::vector<CTransferJobQueue::Job> handedOver;
    // Cancel jobs are only collected here and run by hand later, so the state both before and
    // after the cancel can be checked.
    window.GetJobs().SetExecutor(
        [&handedOver](CTransferJobQueue::Job job) { handedOver.push_back(std::move(job)); });
    window.OnInitDialog();
    // Clearing the calls made at opening leaves only what the commands send.
    m_engine->calls.clear();

    window.GetList().HandleLeftClick(0, 0);
    window.OnMenuCommand(kTransferStop);
    window.OnMenuCommand(kTransferStart);
    EXPECT_EQ(m_engine->calls, (std::vector<std::string>{"pause " + kHashA, "resume " + kHashA}));
    EXPECT_EQ(window.GetSelectedRow(), 0) << "refilling keeps the selected torrent";

    // The fetched torrent's transfer is in progress: the queue stops it.
    window.GetList().HandleRightClick(1);
    // The right click on row 1 shows one context menu, and the commands that follow apply to the
    // fetched torrent.
    ASSERT_EQ(m_view.menus.size(), 1u);
    window.OnMenuCommand(kTransferStop);
    // Stop on a torrent with a transfer in progress changes the transfer's state in the manager.
    EXPECT_EQ(m_manager->GetItemState(item), TransferStopped);
    // Started again, the engine resumes it and the transfer waits for it to finish.
    window.OnMenuCommand(kTransferStart);
    EXPECT_EQ(m_engine->calls.back(), "resume " + kHashB);
    EXPECT_EQ(m_manager->GetItemState(item), TransferDownloading);

    // Cancelling waits for the transfer to let go of its file: the command only hands it over.
    window.OnMenuCommand(kTransferCancel);
    // Until the job runs, the .torrent file and both rows remain.
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_TRUE(fs::exists(fetchedFile));
    EXPECT_EQ(window.GetList().GetItemCount(), 2);
    handedOver[0]();
    EXPECT_EQ(m_manager->GetItemState(item), TransferCancelled);
    EXPECT_FALSE(fs::exists(fetchedFile));
    EXPECT_EQ(m_engine->torrents.count(kHashB), 0u);
    // The rows are rebuilt only on the next tick.
    window.OnTimer(200);
    EXPECT_EQ(window.GetList().GetItemCount(), 1) << "the rows are filled again once the cancel has run";

    // Without a queued transfer the engine lets the torrent go and its file in the folder goes too.
    window.GetList().HandleLeftClick(0, 0);
    // Row 0 is now kHashA, the only torrent left.
    window.OnMenuCommand(kTransferCancel);
    EXPECT_EQ(m_engine->calls.back(), "remove " + kHashA);
    EXPECT_FALSE(fs::exists(TorrentFile(kHashA)));
    EXPECT_EQ(window.GetList().GetItemCount(), 0);
}

TEST_F(CTorrentCtrlTest, OpenTorrentAsksTheMainFrameWhichAnswersWithTheSameMessage)
{
    // The router takes the place of the main frame. The handler gets the window back through
    // lParam, declares a new torrent and calls OnBrowseTorrentFile on the window, which fills the
    // list again.
    CFrameMessageRouter router;
    CTorrentCtrl* asked = nullptr;
    router.Register(FrameMessages::WM_APP_BROWSE_TORRENT_FILE, [&](const CFrameCall& call) {
        asked = reinterpret_cast<CTorrentCtrl*>(call.lParam);
        m_engine->Declare(kHashC, "Opened");
        asked->OnBrowseTorrentFile();
        return std::intptr_t{0};
    });
    CTorrentCtrl window(m_manager.get(), &router, &m_view);
    window.OnInitDialog();
    EXPECT_EQ(window.GetList().GetItemCount(), 0);
    window.OnOpenButton();
    EXPECT_EQ(asked, &window);
    ASSERT_EQ(window.GetList().GetItemCount(), 1);
    EXPECT_STREQ(window.GetList().GetItemText(0, 0).GetString(), "Opened");
}
