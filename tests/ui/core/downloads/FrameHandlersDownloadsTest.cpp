// The frame's download handlers: the two window commands, a .torrent handed to the frame, and
// AddTorrentFile keeping the file under its info-hash.

#include "ui/core/downloads/FrameHandlersDownloads.h"
#include "ui/core/downloads/CTorrentCtrl.h"
#include "ui/core/downloads/IDownloadWindowsPort.h"
#include "ui/core/frame/FrameCommandIds.h"

#include "tests/support/FakeTorrentEngine.h"
#include "tests/support/FrameTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace quenlark::test;

namespace
{

// A 40-character hash written into each fake torrent file; the kept copy is named after it.
const std::string kHash(40, 'd');

// Stands in for the download windows without opening any. It records the order in which each
// window was asked to run and the manager it was given.
class RecordingWindows final : public IDownloadWindowsPort
{
public:
    void RunDownloadManager(CDownloadManager* manager, CFrameMessageRouter&) override
    {
        Add("manager", manager);
    }
    void RunTorrentManager(CDownloadManager* manager, CFrameMessageRouter&) override
    {
        Add("torrent", manager);
    }
    void RunTorrentManagerLater(CDownloadManager* manager, CFrameMessageRouter&) override
    {
        Add("torrent later", manager);
    }

    std::vector<std::string> runs;
    std::vector<CDownloadManager*> managers;

private:
    void Add(const char* what, CDownloadManager* manager)
    {
        runs.emplace_back(what);
        managers.push_back(manager);
    }
};

class FrameHandlersDownloadsTest : public FrameTest
{
protected:
    // Points the frame's services at the recorder before any frame is made, and reads the
    // configured torrent folder where AddTorrentFile keeps its copies.
    void SetUp() override
    {
        FrameTest::SetUp();
        m_services.downloadWindows = &m_windows;
        m_torrentFolder = GetConfig()->GetTorrentFolderPath().GetPath().GetString();
    }
    RecordingWindows m_windows;
    std::string m_torrentFolder;
};

} // namespace

TEST_F(FrameHandlersDownloadsTest, AddTorrentFileHandsTheFileToTheEngineAndKeepsItUnderItsInfoHash)
{
    auto engine = std::make_unique<FakeTorrentEngine>();
    // The raw pointer stays valid after the engine moves into the manager, so the test can still
    // read the calls made on it.
    FakeTorrentEngine* fake = engine.get();
    CDownloadManager manager(std::move(engine));
    // The folder is removed first to show that AddTorrentFile creates it when it is missing.
    fs::remove_all(m_torrentFolder);
    const std::string opened = WriteFakeTorrentFile(m_dir.File("Episode 1.torrent"), kHash);

    EXPECT_TRUE(AddTorrentFile(&manager, opened.c_str()));
    EXPECT_EQ(fake->calls, std::vector<std::string>{"add " + kHash});
    // The copy is named by the hash with a .torrent extension, whatever the opened file was
    // called.
    const std::string kept = m_torrentFolder + "/" + kHash + ".torrent";
    EXPECT_EQ(ReadFileText(kept), ReadFileText(opened)) << "the folder is made when missing";

    // Opening the kept copy itself, or the file again, leaves the copy as it is.
    EXPECT_TRUE(AddTorrentFile(&manager, kept.c_str()));
    EXPECT_TRUE(AddTorrentFile(&manager, opened.c_str()));
    EXPECT_EQ(ReadFileText(kept), ReadFileText(opened));

    // A file with the right extension but no torrent inside is refused, as are a manager built
    // without an engine and no manager at all.
    const std::string notes = m_dir.Write("notes.torrent", "no torrent here");
    EXPECT_FALSE(AddTorrentFile(&manager, notes.c_str()));
    CDownloadManager plain(nullptr);
    EXPECT_FALSE(AddTorrentFile(&plain, opened.c_str())) << "without an engine nothing is added";
    EXPECT_FALSE(AddTorrentFile(nullptr, opened.c_str()));
}

TEST_F(FrameHandlersDownloadsTest, TheWindowCommandsAndAHandedOverTorrentRunTheWindowsOnTheFramesManager)
{
    CMainFrameCore& frame = MakeFrame();
    // Creating the client area is what gives the frame its download manager.
    frame.OnCreateClient();
    ASSERT_NE(frame.GetDownloadManager(), nullptr);

    EXPECT_TRUE(frame.GetCommands().GetState(FrameCommandIds::kDownloadManager).enabled);
    EXPECT_TRUE(frame.GetCommands().Run(FrameCommandIds::kDownloadManager));
    EXPECT_TRUE(frame.GetCommands().Run(FrameCommandIds::kBitTorrentManager));
    const std::string opened = WriteFakeTorrentFile(m_dir.File("handed.torrent"), kHash);
    // Handing over a torrent through the message answers 0 and asks for the torrent window to run
    // later rather than at once.
    EXPECT_EQ(frame.GetRouter().Send(FrameMessages::WM_APP_OPEN_TORRENT_FILE, 0, 0, opened.c_str()), 0);

    // The handed-over file waits for the window to open after the message: the window is modal.
    EXPECT_EQ(m_windows.runs, (std::vector<std::string>{"manager", "torrent", "torrent later"}));
    // Each of the three runs must use the frame's own manager, not a new one.
    for (CDownloadManager* manager : m_windows.managers)
        EXPECT_EQ(manager, frame.GetDownloadManager());
}

TEST_F(FrameHandlersDownloadsTest, OpenTorrentAsksForAFileAddsItAndAnswersTheWindowThatAsked)
{
    CMainFrameCore& frame = MakeFrame();
    auto engine = std::make_unique<FakeTorrentEngine>();
    FakeTorrentEngine* fake = engine.get();
    CDownloadManager manager(std::move(engine));
    // The window reaches the frame through its router, and OnInitDialog readies its list before
    // the open button is used.
    CTorrentCtrl window(&manager, &frame.GetRouter(), nullptr);
    window.OnInitDialog();
    // The frame has no manager yet (it makes one at creation), so its handler adds nothing here: the
    // test gives the window's engine the chosen torrent, which the window must show once the frame
    // answers.
    window.OnOpenButton();
    // One dialog was shown, for opening a file with the torrent extension and filter; with no
    // answer set, it counts as cancelled.
    ASSERT_EQ(m_fileDialog.requests.size(), 1u);
    EXPECT_TRUE(m_fileDialog.requests[0].open);
    EXPECT_STREQ(m_fileDialog.requests[0].defaultExtension.GetString(), "torrent");
    EXPECT_STREQ(m_fileDialog.requests[0].filter.GetString(), OpenTorrentFilter().GetString());
    EXPECT_EQ(window.GetList().GetItemCount(), 0) << "cancelled: nothing added, nothing filled";

    m_fileDialog.answer = WriteFakeTorrentFile(m_dir.File("chosen.torrent"), kHash);
    // Declaring the hash in the fake engine is what gives the window a row to show once the frame
    // answers.
    fake->Declare(kHash, "Chosen");
    window.OnOpenButton();
    EXPECT_EQ(window.GetList().GetItemCount(), 1) << "the window filled its rows when the frame answered";
}
