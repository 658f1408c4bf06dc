// The Download Manager window's decisions on a real download queue: the rows it builds, what its
// timer makes of the queue, the context menu's commands and the buttons, sorting, and opening a
// downloaded file.

#include "ui/core/downloads/CFeedDownloadCtrl.h"

#include "podcasts/CDownloadManager.h"
#include "ui/core/downloads/TransferCommandRules.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "web/IShellOpenPort.h"

#include "tests/support/FakeTorrentEngine.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ResponseGate.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace FrameCommandIds;
using namespace quenlark::test;

namespace
{

// One gibibyte; five of them exceed what 32 bits can hold, which the large-transfer test relies
// on.
constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;

// View double recording each call the window makes, so tests can check timers, menus and buttons
// without a real window.
class RecordingView final : public IFeedDownloadView
{
public:
    void ShowTorrentButton(bool show) override { torrentButton = show; }
    void StartTimer(unsigned id, unsigned milliseconds) override { timers.emplace_back(id, milliseconds); }
    void KillTimer(unsigned id) override { killed.push_back(id); }
    void ShowContextMenu(const std::vector<unsigned>& greyed) override { menus.push_back(greyed); }
    void RunTorrentWindow() override { ++torrentWindows; }
    void EndDialog() override { ended = true; }

    bool torrentButton = false;
    std::vector<std::pair<unsigned, unsigned>> timers;
    std::vector<unsigned> killed;
    std::vector<std::vector<unsigned>> menus;
    int torrentWindows = 0;
    bool ended = false;
};

// Opener double recording every target it is asked to open and always reporting success.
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

class CFeedDownloadCtrlTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        CDownloadSettings settings = GetConfig()->GetDownloadSettings();
        // No minimum free space is required, so the disk the tests run on plays no part in
        // starting downloads.
        settings.nMinFreeSpace = 0;
        GetConfig()->SetDownloadSettings(settings);
        // A download that stays in progress until the test lets it go.
        m_server.Get("/held.mp3", m_held.Holding("episode", "audio/mpeg"));
        // The window opens files through this port; TearDown removes it again.
        SetShellOpenPort(&m_opener);
    }
    void TearDown() override
    {
        // Held responses are let go before the rest is torn down, so no download is left waiting
        // on the gate.
        m_held.Open();
        SetShellOpenPort(nullptr);
        ListDatabaseTest::TearDown();
    }

    // An item of list "default.mdb" whose page is /item/<name> and enclosure /<name>.mp3.
    CTransferItem Item(const std::string& name, int state, const std::string& label = "Show")
    {
        // The feed address is shared by all items; the label becomes the row's feed text.
        CTransferItem item(CTransferItem::kTypeFile, CTransferItem::kMediaAudio, label.c_str(), "default.mdb",
                           m_server.Url("/feed").c_str(), m_server.Url("/item/" + name).c_str(),
                           m_server.Url("/" + name + ".mp3").c_str());
        item.SetState(state);
        return item;
    }

    CTransferItem Queue(CDownloadManager& manager, const std::string& name, int state,
                        const std::string& label = "Show")
    {
        CTransferItem item = Item(name, state, label);
        // Adding must succeed, so a later row count matches what was queued.
        EXPECT_TRUE(manager.AddItem(item));
        return item;
    }

    // Text of the progress column, which holds the state name while the row shows no bar.
    std::string ProgressText(CFeedDownloadCtrl& window, int row)
    {
        return window.GetList().GetItemText(row, CFeedDownloadCtrl::kColumnProgress).GetString();
    }

    HttpTestServer m_server;
    ResponseGate m_held;
    RecordingView m_view;
    RecordingOpener m_opener;
};

} // namespace

TEST_F(CFeedDownloadCtrlTest, OpensWithItsColumnsOneRowPerQueuedItemAndTheTimer)
{
    CDownloadManager manager(nullptr);
    // The escaped link name is expected to appear decoded in the file column.
    Queue(manager, "ep%20one", TransferNew, "Morning Show");
    CTransferItem failed = Item("two", TransferFailed);
    failed.SetStatusText("The server answered 404 Not Found.");
    manager.AddItem(failed);
    CFeedDownloadCtrl window(&manager, &m_view);
    // The widths asserted below add up to 638 for the 642 passed here.
    window.OnInitDialog(642);

    CXListCtrl& list = window.GetList();
    ASSERT_EQ(list.GetColumnCount(), 5);
    const char* headings[] = {"", "File", "Feed", "Progress", "Source"};
    const int widths[] = {40, 240, 120, 100, 138};
    for (int column = 0; column < 5; ++column)
    {
        EXPECT_STREQ(list.GetColumn(column)->heading.GetString(), headings[column]);
        EXPECT_EQ(list.GetColumn(column)->width, widths[column]) << column;
        // Only the check column has a header image, unchecked.
        EXPECT_EQ(list.GetHeaderImage(column),
                  column == 0 ? CXListCtrl::kHeaderImageUnchecked : CXListCtrl::kHeaderImageNone);
    }
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_STREQ(list.GetItemText(0, 1).GetString(), "ep one.mp3")
        << "the link's file name, its escapes decoded, while nothing is on disk";
    EXPECT_STREQ(list.GetItemText(0, 2).GetString(), "Morning Show");
    EXPECT_EQ(ProgressText(window, 0), "New");
    EXPECT_EQ(ProgressText(window, 1), "Failed");
    // A failed row's progress cell carries the status text as a tooltip; other rows have none.
    EXPECT_STREQ(list.GetToolTip(1, 3).GetString(), "The server answered 404 Not Found.") << "why it failed";
    EXPECT_TRUE(list.GetToolTip(0, 3).IsEmpty());
    EXPECT_EQ(std::string(list.GetItemText(1, 4).GetString()), m_server.Url("/item/two"));
    EXPECT_EQ(list.GetCheck(1, 0), 0);
    ASSERT_NE(list.GetItemDataAt(1), nullptr);
    EXPECT_EQ(list.GetItemDataAt(1)->GetValue1(), TransferFailed);
    // Opening starts timer 100 at 2000 ms, the id the later OnTimer calls use.
    EXPECT_EQ(m_view.timers, (std::vector<std::pair<unsigned, unsigned>>{{100, 2000}}));
    EXPECT_TRUE(list.IsTrackSelect());
    EXPECT_FALSE(m_view.torrentButton) << "no engine, no BitTorrent button";

    window.OnOK();
    // OK kills that same timer before the dialog ends.
    EXPECT_EQ(m_view.killed, std::vector<unsigned>{100});
    EXPECT_TRUE(m_view.ended);

    // With an engine the button shows; without a manager the list stays empty and Refresh does
    // nothing.
    CDownloadManager withEngine(std::make_unique<FakeTorrentEngine>());
    RecordingView engineView;
    CFeedDownloadCtrl torrentWindow(&withEngine, &engineView);
    torrentWindow.OnInitDialog(400);
    EXPECT_TRUE(engineView.torrentButton);
    torrentWindow.OnTorrentButton();
    EXPECT_EQ(engineView.torrentWindows, 1);

    RecordingView emptyView;
    CFeedDownloadCtrl empty(nullptr, &emptyView);
    empty.OnInitDialog(400);
    // Without a manager, refresh and timer are expected to leave the list empty.
    empty.OnRefreshButton();
    empty.OnTimer(100);
    EXPECT_EQ(empty.GetList().GetItemCount(), 0);
    EXPECT_FALSE(emptyView.torrentButton);
}

TEST_F(CFeedDownloadCtrlTest, TheTimerMakesBarsOfRowsInProgressAndWritesTheStatesOfTheOthers)
{
    CDownloadManager manager(nullptr);
    CTransferItem fresh = Queue(manager, "fresh", TransferNew);
    CTransferItem running = Item("running", TransferDownloading);
    running.SetExpectedSize(1000);
    const std::string part = m_dir.File("running.part");
    // 250 bytes written against an expected 1000 should show 25%.
    std::ofstream(part) << std::string(250, 'x');
    running.SetLocalFile(CDiskFile(part.c_str()));
    manager.AddItem(running);
    CTransferItem unknown = Item("unknown", TransferQueued);
    // A queued item with a part file but no expected size.
    unknown.SetLocalFile(CDiskFile(part.c_str()));
    manager.AddItem(unknown);
    CFeedDownloadCtrl window(&manager, &m_view);
    window.OnInitDialog(600);
    CXListCtrl& list = window.GetList();
    // Rows are built with text in the progress column; bars appear only on a timer tick.
    EXPECT_FALSE(list.GetCell(1, 3)->progress) << "rows start as text";

    // The first tick makes the bars of the rows already in progress.
    window.OnTimer(100);
    ASSERT_TRUE(list.GetCell(1, 3)->progress);
    EXPECT_EQ(list.GetCell(1, 3)->progressValue, 25);
    ASSERT_TRUE(list.GetCell(2, 3)->progress);
    // With no expected size the bar stands at 1.
    EXPECT_EQ(list.GetCell(2, 3)->progressValue, 1) << "a size not known shows a bar at 1";
    EXPECT_FALSE(list.GetCell(0, 3)->progress);

    // A New item that starts gets a bar at 0; one that ends shows its state.
    manager.SetItemState(fresh, TransferDownloading);
    manager.SetItemState(running, TransferComplete);
    window.OnTimer(100);
    EXPECT_TRUE(list.GetCell(0, 3)->progress);
    EXPECT_EQ(list.GetCell(0, 3)->progressValue, 0);
    EXPECT_FALSE(list.GetCell(1, 3)->progress);
    EXPECT_EQ(ProgressText(window, 1), "Complete");

    // Rows filled again after the first tick get their bars too.
    window.OnRefreshButton();
    window.OnTimer(100);
    EXPECT_TRUE(list.GetCell(0, 3)->progress);
    EXPECT_TRUE(list.GetCell(2, 3)->progress);

    // A row whose item left the queue stays as it is.
    manager.RemoveItem(unknown);
    window.OnTimer(100);
    EXPECT_TRUE(list.GetCell(2, 3)->progress);
}

TEST_F(CFeedDownloadCtrlTest, ATransferOfFiveGibibytesShowsItsTruePercentage)
{
    CDownloadManager manager(nullptr);
    CTransferItem big = Item("video", TransferDownloading);
    big.SetExpectedSize(5 * kGiB);
    // A sparse part of 2.5 GiB: the bytes are never written.
    const std::string part = m_dir.File("video.part");
    // ftruncate extends the file without writing, so 2.5 GiB of size costs no disk space.
    const int fd = open(part.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 5 * kGiB / 2), 0);
    close(fd);
    big.SetLocalFile(CDiskFile(part.c_str()));
    manager.AddItem(big);
    CFeedDownloadCtrl window(&manager, &m_view);
    window.OnInitDialog(600);
    window.OnTimer(100);
    // 2.5 GiB of 5 GiB is 50%, which a 32-bit size would get wrong.
    EXPECT_EQ(window.GetList().GetCell(0, 3)->progressValue, 50);

    // One byte short of 5 GiB gives 99.99...%, shown as 99: the percentage is truncated, not
    // rounded.
    ASSERT_EQ(truncate(part.c_str(), 5 * kGiB - 1), 0);
    window.OnTimer(100);
    EXPECT_EQ(window.GetList().GetCell(0, 3)->progressValue, 99);
}

TEST_F(CFeedDownloadCtrlTest, StartActsOnlyOnNewStoppedFailedAndCancelledItems)
{
    CDownloadManager manager(nullptr);
    std::vector<CTransferItem> items;
    for (int state = TransferNew; state <= TransferDuplicated; ++state)
    {
        CTransferItem item = Item("held", state);
        // One link per state; every one of them is held by the server.
        item = CTransferItem(item.GetType(), item.GetMediaKind(), "Show", "default.mdb", item.GetFeed(),
                             (m_server.Url("/item/") + std::to_string(state)).c_str(),
                             m_server.Url("/held.mp3").c_str());
        item.SetState(state);
        item.SetExpectedSize(7);
        manager.AddItem(item);
        items.push_back(item);
    }
    CFeedDownloadCtrl window(&manager, &m_view);
    window.OnInitDialog(600);
    for (int state = TransferNew; state <= TransferDuplicated; ++state)
    {
        // Selects the row whose index equals the state, as the items were added in that order.
        window.OnXListClick(state);
        window.OnMenuCommand(kTransferStart);
        // A live worker must exist exactly when the command rules say Start acts on that state.
        EXPECT_EQ(manager.HasLiveWorker(items[static_cast<std::size_t>(state)].GetKey()),
                  TransferCommandActsOn(kTransferStart, state))
            << GetTransferStateName(state);
    }
    // A Complete row greys Start Download, and choosing it anyway did nothing above.
    window.GetList().HandleRightClick(TransferComplete);
    ASSERT_EQ(m_view.menus.size(), 1u);
    EXPECT_EQ(m_view.menus[0], GreyedTransferCommands(TransferComplete));
    EXPECT_EQ(std::count(m_view.menus[0].begin(), m_view.menus[0].end(), kTransferStart), 1);
}

TEST_F(CFeedDownloadCtrlTest, CancelIsLeftToAnotherThreadAndTheRowFollowsTheQueue)
{
    CDownloadManager manager(nullptr);
    CTransferItem item = Item("held", TransferNew);
    item = CTransferItem(item.GetType(), item.GetMediaKind(), "Show", "default.mdb", item.GetFeed(),
                         item.GetItem(), m_server.Url("/held.mp3").c_str());
    item.SetExpectedSize(7);
    manager.AddItem(item);
    CFeedDownloadCtrl window(&manager, &m_view);
    std::vector<CTransferJobQueue::Job> handedOver;
    // Cancel jobs are collected here instead of run, so the test decides when and on which thread
    // they run.
    window.GetJobs().SetExecutor(
        [&handedOver](CTransferJobQueue::Job job) { handedOver.push_back(std::move(job)); });
    window.OnInitDialog(600);
    window.OnXListClick(0);
    window.OnMenuCommand(kTransferStart);
    // Start runs asynchronously; the test waits until the manager reports downloading.
    ASSERT_TRUE(WaitFor([&] { return manager.GetItemState(item) == TransferDownloading; }));
    window.OnTimer(100);
    ASSERT_TRUE(window.GetList().GetCell(0, 3)->progress);

    // The window's command returns with the transfer still running: the cancel waits elsewhere.
    window.OnMenuCommand(kTransferCancel);
    // Cancel only hands over a job: the worker is still live and the state unchanged when the
    // command returns.
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_TRUE(manager.HasLiveWorker(item.GetKey()));
    EXPECT_EQ(manager.GetItemState(item), TransferDownloading);

    // Running the handed-over job on another thread cancels the transfer.
    std::thread elsewhere(handedOver[0]);
    elsewhere.join();
    EXPECT_EQ(manager.GetItemState(item), TransferCancelled);
    // The next tick turns the bar back into the "Cancelled" text, and the queue counts one
    // finished job.
    window.OnTimer(100);
    EXPECT_FALSE(window.GetList().GetCell(0, 3)->progress);
    EXPECT_EQ(ProgressText(window, 0), "Cancelled");
    EXPECT_EQ(window.GetJobs().TakeFinishedCount(), 1);
}

TEST_F(CFeedDownloadCtrlTest, ADuplicatedRowGoesByTheMenuButNotByTheDeleteButton)
{
    CDownloadManager manager(nullptr);
    Queue(manager, "duplicated", TransferDuplicated);
    Queue(manager, "complete", TransferComplete);
    Queue(manager, "running", TransferDownloading);
    Queue(manager, "outdated", TransferOutdated);
    Queue(manager, "unchecked", TransferComplete);
    CFeedDownloadCtrl window(&manager, &m_view);
    window.OnInitDialog(600);
    // Checks the first four rows; the fifth stays unchecked.
    for (int row = 0; row < 4; ++row)
        window.GetList().SetCheck(row, 0, 1);

    // The delete button removes the checked Complete and Outdated rows and their items. The
    // checked Duplicated and Downloading rows and the unchecked one stay.
    window.OnDeleteButton();
    ASSERT_EQ(window.GetList().GetItemCount(), 3);
    EXPECT_EQ(std::string(window.GetList().GetItemText(0, 1).GetString()), "duplicated.mp3");
    EXPECT_EQ(std::string(window.GetList().GetItemText(1, 1).GetString()), "running.mp3");
    EXPECT_EQ(std::string(window.GetList().GetItemText(2, 1).GetString()), "unchecked.mp3");
    EXPECT_EQ(manager.GetCount(), 3u);

    window.OnXListClick(0);
    // The menu's delete does remove the Duplicated row and its item.
    window.OnMenuCommand(kTransferDelete);
    EXPECT_EQ(window.GetList().GetItemCount(), 2);
    EXPECT_EQ(manager.GetCount(), 2u);
    window.OnXListClick(0);
    // Row 0 is now the running transfer, which the menu's delete leaves in place.
    window.OnMenuCommand(kTransferDelete);
    EXPECT_EQ(window.GetList().GetItemCount(), 2) << "a transfer in progress is not deleted";
}

TEST_F(CFeedDownloadCtrlTest, ColumnClicksSortByTextAndTheCheckColumnNeverSorts)
{
    CDownloadManager manager(nullptr);
    Queue(manager, "b", TransferNew, "Beta");
    Queue(manager, "a", TransferNew, "alpha");
    Queue(manager, "c", TransferNew, "Gamma");
    CFeedDownloadCtrl window(&manager, &m_view);
    window.OnInitDialog(600);
    CXListCtrl& list = window.GetList();
    const auto feeds = [&list]() {
        std::string order;
        for (int row = 0; row < list.GetItemCount(); ++row)
            order += std::string(list.GetItemText(row, 2).GetString()) + ";";
        return order;
    };

    // Clicking the check column twice leaves the order as queued and no sort column set.
    list.HandleHeaderClick(0);
    list.HandleHeaderClick(0);
    EXPECT_EQ(feeds(), "Beta;alpha;Gamma;");
    EXPECT_EQ(window.GetSortColumn(), -1);

    list.HandleHeaderClick(2);
    // The first click on a column sorts ascending by bytes, so "alpha" follows the capitals. The
    // second click on the same column reverses it.
    EXPECT_EQ(feeds(), "Beta;Gamma;alpha;") << "byte order: capitals first";
    list.HandleHeaderClick(2);
    EXPECT_EQ(feeds(), "alpha;Gamma;Beta;");
    list.HandleHeaderClick(1);
    // A click on a new column starts ascending again.
    EXPECT_TRUE(window.IsSortAscending());
    EXPECT_EQ(std::string(list.GetItemText(0, 1).GetString()), "a.mp3");
    EXPECT_STREQ(list.GetItemDataAt(0)->GetText1().GetString(), "alpha") << "row data moves with its row";
}

TEST_F(CFeedDownloadCtrlTest, ShowFileLocationAndLaunchFileOpenTheFileTheListRecords)
{
    CDownloadManager manager(nullptr);
    CTransferItem done = Queue(manager, "done", TransferComplete);
    Queue(manager, "missing", TransferComplete);
    ListFile list;
    // The list database records the finished file relative to the library folder.
    ASSERT_TRUE(list.Run("INSERT INTO enclosure (feed, link, localfile) VALUES (" +
                         Quoted(done.GetItem().GetString()) + ", " + Quoted(done.GetLink().GetString()) +
                         ", 'My Music/Show/done.mp3')"));
    list.Close();
    const std::string library = GetConfig()->GetLibraryFolder().GetPath().GetString();
    std::filesystem::create_directories(library + "/My Music/Show");
    std::ofstream(library + "/My Music/Show/done.mp3") << "sound";

    CFeedDownloadCtrl window(&manager, &m_view);
    window.OnInitDialog(600);
    window.OnXListClick(0);
    // Show location opens the file's folder with a trailing slash; launch opens the file itself.
    window.OnMenuCommand(kTransferShowLocation);
    window.OnMenuCommand(kTransferLaunch);
    window.OnXListClick(1);
    // The row with no recorded file opens nothing, so exactly two targets are recorded.
    window.OnMenuCommand(kTransferLaunch);
    EXPECT_EQ(m_opener.opened,
              (std::vector<std::string>{library + "/My Music/Show/", library + "/My Music/Show/done.mp3"}));
}
