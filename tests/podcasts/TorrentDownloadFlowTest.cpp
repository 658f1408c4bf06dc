// The torrent road from end to end, all on 127.0.0.1 with no tracker and no DHT: a channel's
// ".torrent" enclosures are queued, fetched from a loopback web server, handed to the engine the
// download manager loaded from the program folder, downloaded from a seed of the test's own, and
// their payloads filed into the media folders and recorded in the list database.
//
// The manager finds its plug-in in the folder of the running program, and a test program's folder
// holds none. So each road runs in a copy of this program laid out in a program folder of its own
// (with or without the plug-in), which runs the matching case below, disabled in ordinary runs.

#include <gtest/gtest.h>

#include <libtorrent/torrent_info.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "feeds/CFeedStore.h"
#include "platform/torrent/ITorrentEngine.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/LoopbackBind.h"
#include "tests/support/WaitFor.h"
#include "tests/support/torrent/CLoopbackPeer.h"
#include "tests/support/torrent/TorrentTestFiles.h"

namespace fs = std::filesystem;
using quenlark::test::BencodedTorrent;
using quenlark::test::CLoopbackPeer;
using quenlark::test::FreeLoopbackPort;
using quenlark::test::HttpTestServer;
using quenlark::test::ListDatabaseTest;
using quenlark::test::ListFile;
using quenlark::test::Quoted;
using quenlark::test::ReadFileText;
using quenlark::test::TempDir;
using quenlark::test::WaitFor;
using quenlark::test::WritePayload;
using Clock = std::chrono::steady_clock;

namespace
{

constexpr const char* kChannelTitle = "Weekend Radio";
constexpr std::size_t kEpisodeSize = 20 * 1024 * 1024;

// The roads run inside the copy of this program (see the top of the file).
class TorrentFlowInProgramFolder : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        m_server.Get("/favicon.ico",
                     [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        CDownloadSettings download = GetConfig()->GetDownloadSettings();
        download.nMinFreeSpace = 0;
        download.nMaxDownloadingThreads = 2;
        GetConfig()->SetDownloadSettings(download);
        m_port = FreeLoopbackPort();
        CTorrentSettings torrent = GetConfig()->GetTorrentSettings();
        torrent.nListenPortNumber1 = m_port;
        torrent.nListenPortNumber2 = m_port;
        torrent.bUseDHT = false;
        GetConfig()->SetTorrentSettings(torrent);
    }

    // Serves the .torrent under /t/<name> and subscribes a channel carrying it as an enclosure,
    // queued with the manager as a new subscription that asks for downloads does.
    void Subscribe(CDownloadManager& manager,
                   const std::vector<std::pair<std::string, std::string>>& torrents)
    {
        CFeedStore store;
        store.SetDownloadManager(&manager);
        store.GetChannel().link = m_server.Url("/feed.xml").c_str();
        store.GetChannel().title = kChannelTitle;
        for (const auto& [name, bytes] : torrents)
        {
            m_server.ServeText("/t/" + name, bytes, "application/x-bittorrent");
            CFeedItem item;
            item.title = name.c_str();
            item.link = m_server.Url("/items/" + name).c_str();
            item.enclosureUrl = m_server.Url("/t/" + name).c_str();
            item.enclosureType = "application/x-bittorrent";
            item.enclosureLength = std::to_string(bytes.size()).c_str();
            store.AddItem(item);
        }
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, /*autoDownload=*/true));
        ASSERT_EQ(torrents.size(), manager.GetCount());
        for (const CTransferItem& item : manager.GetItems())
            ASSERT_TRUE(item.IsTorrent()) << item.GetLink().GetString();
    }

    static void RunAll(CDownloadManager& manager)
    {
        long timer = 0;
        ASSERT_TRUE(manager.StartAll(nullptr, nullptr, timer));
        ASSERT_TRUE(manager.WaitForWorkers(20000));
    }

    std::string Recorded(const std::string& name)
    {
        ListFile list;
        return list.Text("enclosure", "localfile", "link = " + Quoted(m_server.Url("/t/" + name)));
    }

    static std::string Folder(const CDiskFile& folder) { return folder.GetPath().GetString(); }

    HttpTestServer m_server;
    int m_port = 0;
};

TEST_F(TorrentFlowInProgramFolder, DISABLED_SeededPayloadsAreDownloadedAndFiledIntoTheMediaFolders)
{
    const std::string seedFolder = m_dir.File("seed");
    WritePayload(seedFolder + "/episode.mp3", kEpisodeSize, 1);
    WritePayload(seedFolder + "/album/one.flac", 700 * 1024 + 17, 2);
    WritePayload(seedFolder + "/album/extras/two.flac", 300 * 1024 + 5, 3);
    WritePayload(seedFolder + "/album/notes.txt", 999, 4);
    const std::string episodeTorrent = BencodedTorrent(seedFolder + "/episode.mp3", 256 * 1024);
    const std::string albumTorrent = BencodedTorrent(seedFolder + "/album", 256 * 1024);
    CLoopbackPeer seed;
    seed.AddBencoded(episodeTorrent, seedFolder);
    seed.AddBencoded(albumTorrent, seedFolder);

    CDownloadManager manager;
    ITorrentEngine* engine = manager.GetEngine();
    ASSERT_NE(nullptr, engine) << "no torrentengine.so in " << GetConfig()->GetProgramFolder().GetString();
    Subscribe(manager, {{"episode.torrent", episodeTorrent}, {"album.torrent", albumTorrent}});

    // First step: each .torrent is fetched into the torrent folder and handed to the engine.
    RunAll(manager);
    std::vector<std::string> torrentFiles;
    for (const CTransferItem& item : manager.GetItems())
    {
        EXPECT_EQ(TransferDownloading, item.GetState()) << item.GetLink().GetString();
        torrentFiles.push_back(item.GetLocalFile().GetPath().GetString());
        EXPECT_TRUE(engine->HasTorrent(torrentFiles.back().c_str(), 0)) << torrentFiles.back();
    }
    ASSERT_EQ(2u, torrentFiles.size());

    // The seed dials the port the preferences gave the engine until both torrents are finished.
    auto lastDial = Clock::now() - std::chrono::seconds(1);
    ASSERT_TRUE(WaitFor(
        [&] {
            if (Clock::now() - lastDial >= std::chrono::milliseconds(300))
            {
                seed.Dial(m_port);
                lastDial = Clock::now();
            }
            for (const std::string& file : torrentFiles)
            {
                TorrentStatus status{};
                if (!engine->GetTorrentStatus(file.c_str(), &status, 0) || status.finished == 0)
                    return false;
            }
            return true;
        },
        std::chrono::seconds(60)));

    // Next step: each finished torrent leaves the engine, its files are listed from the .torrent
    // (the engine no longer holds it) and its payload is filed.
    RunAll(manager);
    for (const CTransferItem& item : manager.GetItems())
        EXPECT_EQ(TransferComplete, item.GetState()) << item.GetLink().GetString();
    EXPECT_EQ(0, engine->GetTorrentCount());
    for (const std::string& file : torrentFiles)
        EXPECT_FALSE(fs::exists(file)) << file;

    const std::string label = std::string("/") + kChannelTitle;
    const std::string music = Folder(GetConfig()->GetMusicFolder());
    const std::string downloads = Folder(GetConfig()->GetMyDownloadFolder());
    const std::string torrentFolder = Folder(GetConfig()->GetTorrentFolderPath());
    EXPECT_TRUE(ReadFileText(seedFolder + "/episode.mp3") == ReadFileText(music + label + "/episode.mp3"));
    for (const char* name : {"one.flac", "extras/two.flac", "notes.txt"})
    {
        EXPECT_TRUE(ReadFileText(seedFolder + "/album/" + name) ==
                    ReadFileText(downloads + label + "/album/" + name))
            << name;
    }
    EXPECT_FALSE(fs::exists(torrentFolder + "/episode.mp3"));
    EXPECT_FALSE(fs::exists(torrentFolder + "/album"));
    EXPECT_EQ(std::string("My Music") + label + "/episode.mp3", Recorded("episode.torrent"));
    EXPECT_EQ(std::string("My Download") + label + "/album", Recorded("album.torrent"));
    ListFile list;
    EXPECT_EQ("audio/mpeg",
              list.Text("enclosure", "type", "link = " + Quoted(m_server.Url("/t/episode.torrent"))));
}

TEST_F(TorrentFlowInProgramFolder, DISABLED_WithoutThePluginTheTorrentFileItselfIsFiled)
{
    const std::string seedFolder = m_dir.File("seed");
    WritePayload(seedFolder + "/episode.mp3", 64 * 1024, 5);
    const std::string torrent = BencodedTorrent(seedFolder + "/episode.mp3", 256 * 1024);

    CDownloadManager manager;
    ASSERT_EQ(nullptr, manager.GetEngine());
    Subscribe(manager, {{"episode.torrent", torrent}});
    RunAll(manager);

    const std::vector<CTransferItem> items = manager.GetItems();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(TransferComplete, items[0].GetState());
    const std::string file = items[0].GetLocalFile().GetPath().GetString();
    EXPECT_EQ(Folder(GetConfig()->GetTorrentFolderPath()), fs::path(file).parent_path().string());
    EXPECT_TRUE(torrent == ReadFileText(file));
    EXPECT_EQ("torrent/" + fs::path(file).filename().string(), Recorded("episode.torrent"));
}

// Lays out a program folder holding a copy of this program (and the plug-in when asked), runs the
// named case there and hands back its output.
class TorrentDownloadFlowTest : public ::testing::Test
{
protected:
    int RunInProgramFolder(bool withPlugin, const std::string& testName, std::string& output)
    {
        const fs::path self = fs::read_symlink("/proc/self/exe");
        const fs::path copy = fs::path(m_program.Path()) / self.filename();
        fs::copy_file(self, copy);
        if (withPlugin)
        {
            fs::copy_file(fs::path(quenlark::test::ProgramFolder()) / kTorrentEngineFileName,
                          fs::path(m_program.Path()) / kTorrentEngineFileName);
        }
        const std::string log = m_program.File("output.txt");
        const std::string filter = "--gtest_filter=TorrentFlowInProgramFolder.DISABLED_" + testName;
        const pid_t child = fork();
        if (child == 0)
        {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            execl(copy.c_str(), copy.c_str(), "--gtest_also_run_disabled_tests", filter.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = -1;
        waitpid(child, &status, 0);
        output = ReadFileText(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    TempDir m_program;
};

TEST_F(TorrentDownloadFlowTest, PluginInTheProgramFolderDownloadsAndFilesBothPayloads)
{
    std::string output;
    EXPECT_EQ(0, RunInProgramFolder(true, "SeededPayloadsAreDownloadedAndFiledIntoTheMediaFolders", output))
        << output;
    EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test.")) << output;
}

TEST_F(TorrentDownloadFlowTest, ProgramFolderWithoutThePluginFilesTheTorrentFile)
{
    std::string output;
    EXPECT_EQ(0, RunInProgramFolder(false, "WithoutThePluginTheTorrentFileItselfIsFiled", output)) << output;
    EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test.")) << output;
}

} // namespace
