/*
 * Exercises CDownloadManager and CDownloadWorker against a local HTTP test server: retries,
 * time-outs, overlong bodies, a disk that fills up, filing into the music folder, post-process
 * arguments, and stopping, cancelling or removing running transfers. DownloadItem runs one item on
 * the test thread. StartAll and StartItem hand items to worker threads, which WaitForWorkers waits
 * for. The fixture turns the free-space check off and allows one download thread. RecordingWindow
 * stands in for the window and timer ports. ServeSlowly keeps a body trickling so a transfer can
 * be caught while it runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "downloads/IDownloadTimerPort.h"
#include "feeds/CFeedStore.h"
#include "foundation/messaging/FrameMessages.h"
#include "foundation/messaging/IFrameMessagePort.h"
#include "foundation/system/CSysSemaphore.h"
#include "podcasts/CDownloadManager.h"
#include "podcasts/CDownloadWorker.h"
#include "settings/CConfig.h"
#include "tests/support/EpisodeFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ResponseGate.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WaitFor.h"

namespace fs = std::filesystem;
using quenlark::test::EpisodeFixture;
using quenlark::test::HttpTestServer;
using quenlark::test::ReadFileText;
using quenlark::test::ResponseGate;
using quenlark::test::TempDir;
using quenlark::test::WaitFor;

namespace
{

// Every item made here names this fixture episode as its item, so StoredLocalFile reads back the
// enclosure of that one stored episode.
constexpr const char* kItemLink = EpisodeFixture::kLink;

// Serves as both ports StartAll takes. Post keeps each message and its text under a lock because
// it may be called off the test thread. SetTimer keeps the last period and returns the id it was
// given, so the timer out-parameter can be compared with kDownloadTimerId.
class RecordingWindow : public IFrameMessagePort, public IDownloadTimerPort
{
public:
    bool Post(unsigned message, std::intptr_t, const CUtf8String& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        posted.emplace_back(message, text.GetString());
        return true;
    }
    unsigned long SetTimer(unsigned id, unsigned long milliseconds) override
    {
        armed = milliseconds;
        return id;
    }
    bool KillTimer(unsigned) override { return true; }

    // Pairs of message id and text, in order of posting; tests read this only after StartAll has
    // returned.
    std::vector<std::pair<unsigned, std::string>> posted;
    unsigned long armed = 0;

private:
    std::mutex m_mutex;
};

// A body of ten bytes every 20 ms, for hours; `disconnected` is set once the client has gone, and
// `sent`, when given, counts the bytes sent.
void ServeSlowly(HttpTestServer& server, const std::string& path, std::atomic<bool>& disconnected,
                 std::atomic<std::size_t>* sent = nullptr)
{
    // Each provider call sleeps 20 ms and writes 10 bytes, about 500 bytes a second. The
    // 1000000-byte cap takes 100000 calls, at least 2000 seconds, so only the client going away
    // ends a test's transfer.
    server.Get(path, [&disconnected, sent](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "audio/mpeg", [&disconnected, sent](std::size_t offset, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // A failed write means the client closed the connection. Returning false ends the
                // response, and `disconnected` tells the waiting test that the worker dropped it.
                if (offset > 1000000 || !sink.write("0123456789", 10))
                {
                    disconnected = true;
                    return false;
                }
                if (sent != nullptr)
                    *sent += 10;
                return true;
            });
    });
}

// SetUp stores the episode fixture so enclosure records exist for filing to update. It sets a
// minimum free space of 0 so no test is stopped for disk space unless it asks. It allows one
// download thread, which gives the manager's semaphore the single slot that the stop test counts.
class DownloadWorkerTest : public quenlark::test::ListDatabaseTest
{
protected:
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        ASSERT_TRUE(EpisodeFixture().Store());
        CDownloadSettings settings = GetConfig()->GetDownloadSettings();
        settings.nMinFreeSpace = 0;
        settings.nMaxDownloadingThreads = 1;
        GetConfig()->SetDownloadSettings(settings);
    }
    // The label becomes the show's folder under the music folder, as the filing tests check with
    // Music() + "/Show".
    static CTransferItem Item(const std::string& link, const char* label = "Show")
    {
        return CTransferItem(0, CTransferItem::kMediaAudio, label, "default.mdb", EpisodeFixture::kFeed,
                             kItemLink, link.c_str());
    }
    // Reads the localfile field that filing writes for kItemLink, a path relative to the library
    // such as "My Music/Show/ep.mp3". It is empty when nothing was filed.
    static std::string StoredLocalFile()
    {
        CFeedStore store;
        store.SetDatabaseFile("default.mdb");
        CUtf8String name;
        store.GetEnclosureFile(kItemLink, name);
        return name.GetString();
    }
    static std::string Music() { return GetConfig()->GetMusicFolder().GetPath().GetString(); }
    // Queues `item` (of "/slow.mp3" on the server, served slowly) and has StartAll start it; returns
    // once the server is answering.
    static void StartSlowDownload(HttpTestServer& server, std::atomic<bool>& disconnected,
                                  CDownloadManager& manager, CTransferItem& item)
    {
        ServeSlowly(server, "/slow.mp3", disconnected);
        item.SetExpectedSize(1000000);
        manager.AddItem(item);
        RecordingWindow window;
        long timer = 0;
        ASSERT_TRUE(manager.StartAll(&window, &window, timer));
        ASSERT_TRUE(WaitFor([&] { return server.HitCount("/slow.mp3") > 0; }));
    }
};

// Each case gives the retry count before, the count after, and how many requests reach the server.
// 0 becomes 1 and 23 becomes 24, each after one fetch. At 24 the count stays and nothing is
// fetched. DownloadItem still reports a change and returns false.
TEST_F(DownloadWorkerTest, FailedItemIsRetriedUntilTwentyFourRetries)
{
    HttpTestServer server;
    server.Get("/broken.mp3",
               [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
    CDownloadManager manager(nullptr);
    const struct
    {
        int retries;
        int expectedRetries;
        std::size_t fetches;
    } cases[] = {{0, 1, 1}, {23, 24, 1}, {24, 24, 0}};
    for (const auto& c : cases)
    {
        // Hits are cleared per case so `fetches` counts only this case's requests.
        server.ClearHits();
        CTransferItem item = Item(server.Url("/broken.mp3"));
        item.SetExpectedSize(100);
        item.SetState(TransferFailed);
        item.SetRetryCount(c.retries);
        // RemoveItem before AddItem replaces the manager's copy, so GetRetryCount reads this
        // case's count and not the previous case's.
        manager.RemoveItem(item);
        manager.AddItem(item);
        bool changed = false;
        EXPECT_FALSE(manager.DownloadItem(item, changed, nullptr));
        EXPECT_TRUE(changed);
        EXPECT_EQ(TransferFailed, item.GetState()) << c.retries;
        EXPECT_EQ(c.expectedRetries, item.GetRetryCount()) << c.retries;
        EXPECT_EQ(c.expectedRetries, manager.GetRetryCount(item)) << c.retries;
        EXPECT_EQ(c.fetches, server.HitCount("/broken.mp3")) << c.retries;
        // The text is checked only when a request was made; for the case with no fetch the test
        // makes no claim about it.
        if (c.fetches != 0)
        {
            EXPECT_STREQ("The server answered with status 500 Internal Server Error",
                         item.GetStatusText().GetString());
        }
    }
}

TEST_F(DownloadWorkerTest, ATricklingServerEndsTheDownloadWithinTheTimeOut)
{
    using Clock = std::chrono::steady_clock;
    // The bound below allows 5 s beyond this 2 s time-out for start-up and teardown. A transfer
    // that waited out the whole trickle would exceed it.
    constexpr int kTimeoutSeconds = 2;
    CGeneralSettings general = GetConfig()->GetGeneralSettings();
    general.nDefaultTimeout = kTimeoutSeconds;
    GetConfig()->SetGeneralSettings(general);
    HttpTestServer server;
    // Twenty seconds' worth: a download that does not time out fails the test rather than hang it.
    server.ServeTrickle("/trickle.mp3", std::string(120, 't'), 6);
    CDownloadManager manager(nullptr);
    CTransferItem item = Item(server.Url("/trickle.mp3"));
    manager.AddItem(item);

    const Clock::time_point start = Clock::now();
    bool changed = false;
    EXPECT_FALSE(manager.DownloadItem(item, changed, nullptr));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(kTimeoutSeconds + 5));
    EXPECT_EQ(TransferFailed, item.GetState());
    EXPECT_TRUE(item.GetStatusText().StartsWith("The transfer timed out"))
        << item.GetStatusText().GetString();
}

// The server never stops sending 64 KB blocks, while the announced size is 100000. The worker must
// stop there, keep exactly 100000 bytes in its local file, and fail with the reason instead of
// writing on.
TEST_F(DownloadWorkerTest, AnEndlessBodyStopsAtTheAnnouncedLength)
{
    HttpTestServer server;
    server.ServeEndless("/endless.mp3", std::string(64 * 1024, 'e'));
    CDownloadManager manager(nullptr);
    CTransferItem item = Item(server.Url("/endless.mp3"));
    item.SetExpectedSize(100000); // as a HEAD request announced it
    manager.AddItem(item);
    bool changed = false;
    EXPECT_FALSE(manager.DownloadItem(item, changed, nullptr));
    EXPECT_EQ(TransferFailed, item.GetState());
    EXPECT_EQ(100000, item.GetLocalFileSize());
    EXPECT_STREQ("The server sent more than the 100000 bytes it announced", item.GetStatusText().GetString());
}

// The disk fills up while the file is written: the transfer stops as failed with the cause, keeps
// its part, and the next try after space was freed continues it.
TEST_F(DownloadWorkerTest, ADiskFillingUpStopsTheDownloadAndItResumesOnceSpaceIsFreed)
{
    // The minimum free space is 10 MB and the body is 6 MB. The probe below reports 5 MB free once
    // the part reaches 2 MB, which is under the minimum. The first run stops with at least 2 MB
    // kept.
    constexpr std::int64_t kMegabyte = 1024 * 1024;
    CDownloadSettings settings = GetConfig()->GetDownloadSettings();
    settings.nMinFreeSpace = 10;
    GetConfig()->SetDownloadSettings(settings);
    std::string body(6 * kMegabyte, '\0');
    // A varying byte pattern, so a resumed part written at the wrong offset would fail the final
    // comparison.
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 7919) >> 3);
    HttpTestServer server;
    server.ServeText("/big.mp3", body, "audio/mpeg");
    CDownloadManager manager(nullptr);
    CTransferItem item = Item(server.Url("/big.mp3"));
    item.SetExpectedSize(static_cast<std::int64_t>(body.size()));
    // The local path is made now so the probe can watch the part file the worker writes there.
    ASSERT_TRUE(item.MakeLocalPath());
    const std::string part = item.GetLocalFile().GetPath().GetString();
    manager.AddItem(item);
    // Plenty of room until the part passes 2 MB while the disk is "full"; then 5 MB are left.
    std::atomic<bool> diskFull{true};
    // The probe's argument is ignored; the answer depends only on `diskFull` and the part's size,
    // in bytes.
    manager.SetFreeSpaceProbe([&](const CUtf8String&) -> std::int64_t {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(part, error);
        return diskFull && !error && size >= 2 * kMegabyte ? 5 * kMegabyte : 1024 * kMegabyte;
    });

    bool changed = false;
    EXPECT_FALSE(manager.DownloadItem(item, changed, nullptr));
    EXPECT_EQ(TransferFailed, item.GetState());
    const std::string folder = fs::path(part).parent_path().string();
    // The free and required amounts are given in MB, and the folder with a trailing slash.
    EXPECT_EQ("Not enough free disk space: 5 MB left in '" + folder + "/', 10 MB must stay free",
              item.GetStatusText().GetString());
    const std::int64_t kept = item.GetLocalFileSize();
    EXPECT_GE(kept, 2 * kMegabyte);
    EXPECT_LT(kept, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(body.substr(0, static_cast<std::size_t>(kept)), ReadFileText(part));

    // Nothing starts while the disk is short of space.
    EXPECT_FALSE(manager.DownloadItem(item, changed, nullptr));
    EXPECT_EQ(1u, server.HitCount("/big.mp3"));

    diskFull = false;
    ASSERT_TRUE(manager.DownloadItem(item, changed, nullptr)) << item.GetStatusText().GetString();
    EXPECT_EQ(TransferComplete, item.GetState());
    EXPECT_TRUE(item.GetStatusText().IsEmpty());
    EXPECT_EQ(body, ReadFileText(item.GetLocalFile().GetPath().GetString()));
    const std::vector<quenlark::test::HttpHit> hits = server.HitsFor("/big.mp3");
    ASSERT_EQ(2u, hits.size());
    // The second request resumes at the kept size. If 2097152 bytes were kept, the header would be
    // "bytes=2097152-".
    EXPECT_EQ("bytes=" + std::to_string(kept) + "-", hits[1].Header("Range"));
}

// Each item is already TransferDownloaded with its file in a temporary folder, so DownloadItem
// only files it; the link's port 1 is never contacted. Identical bytes reuse the existing ep.mp3.
// Different bytes are filed as ep-<8 hex digits>.mp3, beside the untouched original. In both cases
// the temporary file is gone.
TEST_F(DownloadWorkerTest, FilingKeepsOneCopyOfSameContentAndTagsDifferentContent)
{
    CDownloadManager manager(nullptr);
    fs::create_directories(Music() + "/Show");
    const struct
    {
        const char* existing;
        const char* downloaded;
        bool tagged;
    } cases[] = {{"same bytes", "same bytes", false}, {"old bytes", "new bytes", true}};
    for (const auto& c : cases)
    {
        {
            // The existing file is rewritten for every case, since the previous case's folder was
            // emptied.
            std::FILE* f = std::fopen((Music() + "/Show/ep.mp3").c_str(), "w");
            std::fputs(c.existing, f);
            std::fclose(f);
        }
        TempDir temp;
        const std::string local = temp.Write("ep.mp3", c.downloaded);
        CTransferItem item = Item("http://127.0.0.1:1/h/ep.mp3");
        item.SetLocalFile(CDiskFile(local.c_str()));
        item.SetState(TransferDownloaded);
        manager.AddItem(item);
        bool changed = false;
        ASSERT_TRUE(manager.DownloadItem(item, changed, nullptr));
        EXPECT_EQ(TransferComplete, item.GetState());
        EXPECT_FALSE(fs::exists(local));
        const std::string filed = item.GetLocalFile().GetFileName();
        EXPECT_EQ(c.downloaded, ReadFileText(item.GetLocalFile().GetPath().GetString()));
        EXPECT_EQ(c.existing, ReadFileText(Music() + "/Show/ep.mp3"));
        if (c.tagged)
            EXPECT_TRUE(std::regex_match(filed, std::regex("ep-[0-9a-f]{8}\\.mp3"))) << filed;
        else
            EXPECT_EQ("ep.mp3", filed);
        EXPECT_EQ("My Music/Show/" + filed, StoredLocalFile());
        // The show's folder is emptied so the next case finds only the file it writes itself.
        for (const auto& entry : fs::directory_iterator(Music() + "/Show"))
            fs::remove(entry.path());
    }
}

// The file is named as the server meant it: escapes in the link are decoded before the name is
// made safe, and what a hostile link decodes to still lands in the show's folder.
TEST_F(DownloadWorkerTest, EscapedEnclosureNamesAreSavedDecoded)
{
    // The fallback answers every path, query strings included, with the same body.
    HttpTestServer server;
    server.SetFallback([](const httplib::Request&, httplib::Response& response) {
        response.set_content("episode", "audio/mpeg");
    });
    CDownloadManager manager(nullptr);
    const struct
    {
        const char* path;
        const char* saved;
    } cases[] = {
        {"/feed/ep%20one%20space.mp3", "ep one space.mp3"},
        {"/feed/caf%C3%A9%20na%C3%AFve.mp3?id=7", "caf\xC3\xA9 na\xC3\xAFve.mp3"},
        {"/feed/..%2F..%2F..%2Fescape.mp3", "......escape.mp3"},
        {"/feed/latin%E9.mp3", "latin%E9.mp3"}, // not UTF-8: kept as written
    };
    // Spaces and UTF-8 escapes are decoded. The query string is dropped from the name. "..%2F"
    // decodes to "../", and dropping the slashes leaves "......escape.mp3" inside the show's
    // folder. A lone %E9 is not UTF-8, so it stays as written.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        CTransferItem item = Item(server.Url(c.path));
        // The item already carries the decoded name before anything is fetched.
        EXPECT_STREQ(c.saved, item.GetFileName().GetString()) << "the Download Manager's name";
        manager.AddItem(item);
        bool changed = false;
        ASSERT_TRUE(manager.DownloadItem(item, changed, nullptr)) << item.GetStatusText().GetString();
        EXPECT_EQ(Music() + "/Show/" + c.saved, item.GetLocalFile().GetPath().GetString());
        EXPECT_EQ("episode", ReadFileText(Music() + "/Show/" + c.saved));
        EXPECT_EQ(std::string("My Music/Show/") + c.saved, StoredLocalFile());
        // Removing the item lets the next case add its own; the filed files stay for the count
        // below.
        manager.RemoveItem(item);
    }
    std::vector<std::string> filed;
    for (const auto& entry : fs::directory_iterator(Music() + "/Show"))
        filed.push_back(entry.path().filename().string());
    // Four distinct names give four files. A case written elsewhere would leave fewer in this
    // folder.
    EXPECT_EQ(std::size(cases), filed.size()) << "nothing was written outside the show's folder";
}

// One case names a local file that does not exist. The other has the label "Blocked", whose folder
// path is taken by a regular file. Either way the item stays TransferDownloaded, no local file is
// recorded, and the status text gives the cause, including the system's "File exists".
TEST_F(DownloadWorkerTest, FailedFilingLeavesTheItemDownloadedAndSaysWhy)
{
    const std::string downloaded = m_dir.Write("ep.mp3", "audio");
    const struct
    {
        const char* label;
        std::string localFile;
        std::string why;
    } cases[] = {
        {"Show", m_dir.File("missing.mp3"),
         "The downloaded file '" + m_dir.File("missing.mp3") + "' is gone"},
        // The channel's folder cannot be made: a file of that name is in the way.
        {"Blocked", downloaded, "Could not create the folder '" + Music() + "/Blocked': File exists"},
    };
    // Made once before the loop; the "Show" case does not touch it.
    std::ofstream(Music() + "/Blocked") << "not a folder";
    for (const auto& c : cases)
    {
        // A fresh manager for each case, and the item is never added to it: DownloadItem works on
        // the item passed in.
        CDownloadManager manager(nullptr);
        CTransferItem item = Item("http://127.0.0.1:1/h/ep.mp3", c.label);
        item.SetLocalFile(CDiskFile(c.localFile.c_str()));
        item.SetState(TransferDownloaded);
        bool changed = false;
        EXPECT_FALSE(manager.DownloadItem(item, changed, nullptr));
        EXPECT_EQ(TransferDownloaded, item.GetState()) << c.label;
        EXPECT_EQ("", StoredLocalFile()) << c.label;
        EXPECT_EQ(c.why, item.GetStatusText().GetString());
    }
    EXPECT_EQ("audio", ReadFileText(downloaded)) << "the download stays for the next try";
}

// The item is a torrent with a downloaded .torrent file. Filing completes it and records the
// torrent file itself, relative to the library, under "torrent/".
TEST_F(DownloadWorkerTest, TorrentWithoutEngineIsFiledAsTheTorrentFile)
{
    CDownloadManager manager(nullptr);
    TempDir temp;
    const std::string local = temp.Write("abc.torrent", "d4:infoe");
    CTransferItem item(CTransferItem::kTypeTorrent, 0, "Show", "default.mdb", EpisodeFixture::kFeed,
                       kItemLink, "http://127.0.0.1:1/h/x.torrent");
    item.SetLocalFile(CDiskFile(local.c_str()));
    item.SetState(TransferDownloaded);
    bool changed = false;
    ASSERT_TRUE(manager.DownloadItem(item, changed, nullptr));
    EXPECT_EQ(TransferComplete, item.GetState());
    EXPECT_EQ("torrent/abc.torrent", StoredLocalFile());
}

// The command is split into words first, honouring double quotes, and %f and %n are replaced
// inside each word afterwards. A path with a blank or a name with ';' therefore stays one
// argument. Replaced text is not scanned again, so the "%f" inside the name stays literal. A blank
// command gives no arguments. In "%%n" the first '%' is kept and "%n" is replaced.
TEST_F(DownloadWorkerTest, PostProcessArgumentsAreSplitBeforeReplacing)
{
    const struct
    {
        const char* command;
        std::vector<std::string> expected;
    } cases[] = {
        {"tagger %f", {"tagger", "/m/a b.mp3"}},
        {"\"/opt/my tool\" --file=%f --name \"%n\"",
         {"/opt/my tool", "--file=/m/a b.mp3", "--name", "x; rm -rf ~ %f"}},
        {"   ", {}},
        {"x %%n", {"x", "%x; rm -rf ~ %f"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected,
                  CDownloadWorker::BuildPostProcessArguments(c.command, "/m/a b.mp3", "x; rm -rf ~ %f"))
            << c.command;
}

TEST_F(DownloadWorkerTest, StartAllDownloadsFilesRecordsAndRunsThePostProcessCommand)
{
    HttpTestServer server;
    const std::string body(20000, 'a');
    server.Get("/ep.mp3", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "audio/mpeg");
    });
    // The script writes its arguments, one a line, to a temporary file and renames it, so
    // "<script>.out" appears only once it is whole.
    const std::string script = m_dir.Write(
        "record.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out.tmp\"\n"
                     "mv \"$0.out.tmp\" \"$0.out\"\n");
    fs::permissions(script, fs::perms::owner_all);
    CPodcastSettings podcast = GetConfig()->GetPodcastSettings();
    podcast.strPostProcessCommand = ("\"" + script + "\" %f \"label=%n\"").c_str();
    GetConfig()->SetPodcastSettings(podcast);

    // No shell is involved, so the "; touch pwned" in the label must stay text and create no file.
    const char* label = "Talk; touch pwned";
    CDownloadManager manager(nullptr);
    ASSERT_TRUE(manager.AddItem(Item(server.Url("/ep.mp3"), label)));
    RecordingWindow window;
    long timer = 0;
    ASSERT_TRUE(manager.StartAll(&window, &window, timer));
    // StartAll reports the manager's timer id and arms it with 60 × 60000 ms, one hour.
    EXPECT_EQ(CDownloadManager::kDownloadTimerId, timer);
    EXPECT_EQ(60u * 60000u, window.armed);
    ASSERT_TRUE(manager.WaitForWorkers(10000));

    const std::string filed = Music() + "/" + label + "/ep.mp3";
    const std::vector<CTransferItem> items = manager.GetItems();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(TransferComplete, items[0].GetState());
    // The worker pointer is cleared once its worker has ended.
    EXPECT_EQ(nullptr, items[0].GetWorker());
    EXPECT_EQ(filed, items[0].GetLocalFile().GetPath().GetString());
    EXPECT_EQ(body, ReadFileText(filed));
    EXPECT_EQ(std::string("My Music/") + label + "/ep.mp3", StoredLocalFile());
    ASSERT_EQ(1u, window.posted.size());
    EXPECT_EQ(FrameMessages::WM_APP_STATUS_TEXT, window.posted[0].first);
    EXPECT_EQ("Downloading " + server.Url("/ep.mp3"), window.posted[0].second);

    // The post-process command may still be running after WaitForWorkers, so the test waits for
    // its output.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(script + ".out"); }));
    EXPECT_EQ(filed + "\nlabel=" + label + "\n", ReadFileText(script + ".out"));
    EXPECT_FALSE(fs::exists(m_dir.File("pwned")));
}

// The size of an item is asked for first (a header request) with the preferences' time-out. A server
// that never answers it must not hold a stopped worker (and with it closing the program) that long.
TEST_F(DownloadWorkerTest, StopEndsAWorkerWaitingForItsHeaderRequest)
{
    // A 120 s time-out and a server that holds the HEAD request. WaitForWorkers(5000) succeeding
    // while the gate is still closed shows that StopItem ends the wait for headers well before the
    // time-out.
    CGeneralSettings general = GetConfig()->GetGeneralSettings();
    general.nDefaultTimeout = 120;
    GetConfig()->SetGeneralSettings(general);
    HttpTestServer server;
    ResponseGate silence;
    server.Get("/silent.mp3", silence.Holding([](const httplib::Request&, httplib::Response& response) {
        response.status = 503;
    }));
    CDownloadManager manager(nullptr);
    CTransferItem item = Item(server.Url("/silent.mp3")); // size unknown: headers first
    manager.AddItem(item);
    ASSERT_TRUE(manager.StartItem(item));
    ASSERT_TRUE(silence.WaitForArrivals(1));
    ASSERT_EQ("HEAD", server.HitsFor("/silent.mp3")[0].method);

    ASSERT_TRUE(manager.StopItem(item));
    EXPECT_TRUE(manager.WaitForWorkers(5000));
    // Opening the gate lets the held handler answer so the server can close. The single hit shows
    // no body request followed the stop.
    silence.Open();
    ASSERT_TRUE(manager.WaitForWorkers(10000));
    EXPECT_EQ(TransferStopped, manager.GetItemState(item));
    EXPECT_EQ(1u, server.HitCount("/silent.mp3")); // and no body was asked for
}

// The Download Manager's Start command sets its copy of the item to Queued and hands it to
// StartItem: the worker runs that copy, so items the user stopped or cancelled, and failed items
// past the automatic retries, are fetched again.
TEST_F(DownloadWorkerTest, StartCommandRestartsStoppedCancelledAndExhaustedItems)
{
    HttpTestServer server;
    const struct
    {
        const char* path;
        int state;
        int retries;
    } cases[] = {{"/stopped.mp3", TransferStopped, 0},
                 {"/cancelled.mp3", TransferCancelled, 0},
                 {"/exhausted.mp3", TransferFailed, CDownloadManager::kMaxRetries}};
    // Each item starts in a state that a plain run would not fetch again; the exhausted one sits
    // at kMaxRetries like the last case of the first test. Setting the copy to Queued before
    // StartItem makes its worker download it once and complete.
    CDownloadManager manager(nullptr);
    for (const auto& c : cases)
    {
        server.ServeText(c.path, std::string("body of ") + c.path, "audio/mpeg");
        CTransferItem item = Item(server.Url(c.path));
        item.SetExpectedSize(10);
        item.SetState(c.state);
        item.SetRetryCount(c.retries);
        manager.AddItem(item);

        CTransferItem copy;
        ASSERT_TRUE(manager.FindByKey(item.GetKey(), copy));
        copy.SetState(TransferQueued);
        ASSERT_TRUE(manager.StartItem(copy)) << c.path;
        // StartItem stores the worker in the copy it was handed.
        EXPECT_NE(nullptr, copy.GetWorker());
        ASSERT_TRUE(manager.WaitForWorkers(10000));

        CTransferItem queued;
        ASSERT_TRUE(manager.FindByKey(item.GetKey(), queued));
        EXPECT_EQ(TransferComplete, queued.GetState()) << c.path;
        EXPECT_EQ(1u, server.HitCount(c.path)) << c.path;
        EXPECT_EQ(std::string("body of ") + c.path,
                  ReadFileText(queued.GetLocalFile().GetPath().GetString()));
    }
}

// The window reads the status text while the download starter thread rewrites it for every worker
// it starts (longer links each time, so the text's buffer moves): every read is one whole text.
TEST_F(DownloadWorkerTest, StatusTextCanBeReadWhileStartAllRewritesIt)
{
    // 300 items, each link 4 characters longer than the last, so every rewrite of the status text
    // needs a larger buffer. The reader counts any non-empty text that does not begin with the
    // expected prefix as torn.
    constexpr int kItems = 300;
    const std::string prefix = "http://127.0.0.1:1/h/";
    CDownloadManager manager(nullptr);
    std::string lastLink;
    for (int i = 0; i < kItems; ++i)
    {
        lastLink = prefix + std::string(static_cast<std::size_t>(i) * 4, 'x') + ".mp3";
        CTransferItem item = Item(lastLink);
        // A stopped item's worker ends at once, so 300 workers finish quickly.
        item.SetState(TransferStopped); // its worker has nothing to do
        manager.AddItem(item);
    }
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load())
        {
            const CUtf8String text = manager.GetStatusText();
            if (!text.IsEmpty() && !text.StartsWith(("Downloading " + prefix).c_str()))
                ++torn;
        }
    });
    RecordingWindow window;
    long timer = 0;
    const bool started = manager.StartAll(&window, &window, timer);
    // Set only after StartAll returns, so the reader overlaps every rewrite.
    done = true;
    reader.join();
    ASSERT_TRUE(started);
    ASSERT_TRUE(manager.WaitForWorkers(10000));
    EXPECT_EQ(0, torn.load());
    EXPECT_EQ(static_cast<std::size_t>(kItems), window.posted.size());
    EXPECT_EQ("Downloading " + lastLink, std::string(manager.GetStatusText().GetString()));
}

TEST_F(DownloadWorkerTest, StopEndsASlowTransferAndFreesItsSlotOnce)
{
    HttpTestServer server;
    std::atomic<bool> disconnected{false};
    CDownloadManager manager(nullptr);
    CTransferItem item = Item(server.Url("/slow.mp3"));
    ASSERT_NO_FATAL_FAILURE(StartSlowDownload(server, disconnected, manager, item));
    // While the slow body runs, the item has a live worker and a second StartItem is refused.
    EXPECT_TRUE(manager.HasLiveWorker(item.GetKey()));
    EXPECT_FALSE(manager.StartItem(item)); // never a second worker for one item
    CTransferItem queued;
    ASSERT_TRUE(manager.FindByKey(item.GetKey(), queued));
    EXPECT_NE(nullptr, queued.GetWorker());

    ASSERT_TRUE(manager.StopItem(item));
    // StopItem also marks the caller's item Stopped, and a second call finds nothing to stop.
    EXPECT_EQ(TransferStopped, item.GetState());
    EXPECT_FALSE(manager.StopItem(item)); // nothing left to stop
    ASSERT_TRUE(manager.WaitForWorkers(5000));
    EXPECT_TRUE(WaitFor([&] { return disconnected.load(); }));
    EXPECT_EQ(TransferStopped,
              manager.GetItemState(item)); // the stopped worker's failure is not written back
    ASSERT_TRUE(manager.FindByKey(item.GetKey(), queued));
    EXPECT_EQ(nullptr, queued.GetWorker());
    EXPECT_FALSE(manager.HasLiveWorker(item.GetKey()));

    // With one download thread, one slot must be free after the stop. A second successful TryWait
    // would mean the slot was released twice. Release puts back the one taken.
    CSysSemaphore* slots = manager.GetSemaphore();
    EXPECT_TRUE(slots->TryWait());
    EXPECT_FALSE(slots->TryWait()); // given back exactly once
    slots->Release();
}

TEST_F(DownloadWorkerTest, FailedAndCancelledTransfersLeaveNothingInTheTemporaryFolder)
{
    HttpTestServer server;
    server.Get("/missing.mp3",
               [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    // The temporary folder must be empty after a 404 fetch and after a cancel. The test first
    // waits until a part appears there, so the cancel has something to clear.
    const std::string temp = GetConfig()->GetTempFolder().GetPath().GetString();
    CDownloadManager manager(nullptr);

    CTransferItem failed = Item(server.Url("/missing.mp3"));
    failed.SetExpectedSize(100);
    manager.AddItem(failed);
    bool changed = false;
    EXPECT_FALSE(manager.DownloadItem(failed, changed, nullptr));
    EXPECT_EQ(TransferFailed, failed.GetState());
    EXPECT_TRUE(fs::is_empty(temp)) << "after a failed fetch";

    std::atomic<bool> disconnected{false};
    CTransferItem cancelled = Item(server.Url("/slow.mp3"));
    ASSERT_NO_FATAL_FAILURE(StartSlowDownload(server, disconnected, manager, cancelled));
    ASSERT_TRUE(WaitFor([&] { return !fs::is_empty(temp); }));
    ASSERT_TRUE(manager.CancelItem(cancelled));
    EXPECT_TRUE(fs::is_empty(temp)) << "after a cancelled fetch";
}

// The purge looks for a live worker, then removes the item: a worker that StartAll started in between
// must neither fetch the purged enclosure on nor bring the item back when it ends.
TEST_F(DownloadWorkerTest, RemovingAnItemStopsTheWorkerThatRunsItAndItStaysRemoved)
{
    // RemoveItem while the slow body runs must end the worker's connection. Afterwards the manager
    // holds no items, and GetItemState returns -1 for the removed item.
    HttpTestServer server;
    std::atomic<bool> disconnected{false};
    CDownloadManager manager(nullptr);
    CTransferItem item = Item(server.Url("/slow.mp3"));
    ASSERT_NO_FATAL_FAILURE(StartSlowDownload(server, disconnected, manager, item));

    ASSERT_TRUE(manager.RemoveItem(item));
    EXPECT_TRUE(manager.WaitForWorkers(5000));
    EXPECT_TRUE(WaitFor([&] { return disconnected.load(); }));
    EXPECT_EQ(0u, manager.GetCount());
    EXPECT_EQ(-1, manager.GetItemState(item));
}

// Every item of one torrent link shares its ".torrent" file, which the engine and the other items
// read: a fetch of it that is stopped half-way leaves the file as it was, and no part behind.
TEST_F(DownloadWorkerTest, AStoppedFetchOfASharedTorrentFileLeavesTheFileWhole)
{
    HttpTestServer server;
    std::atomic<bool> disconnected{false};
    std::atomic<std::size_t> sent{0};
    // `sent` lets the test stop the fetch only once the body is partly delivered.
    ServeSlowly(server, "/show.torrent", disconnected, &sent);
    CDownloadManager manager(nullptr);
    CTransferItem item(CTransferItem::kTypeTorrent, 0, "Show", "default.mdb", EpisodeFixture::kFeed,
                       kItemLink, server.Url("/show.torrent").c_str());
    item.SetExpectedSize(1000000);
    ASSERT_TRUE(item.MakeLocalPath());
    const std::string torrent = item.GetLocalFile().GetPath().GetString();
    // A complete torrent file is already at the item's local path before the fetch starts.
    const std::string whole = "d8:announce0:4:infod4:name4:showee"; // fetched for another list
    std::ofstream(torrent) << whole;
    manager.AddItem(item);

    ASSERT_TRUE(manager.StartItem(item));
    // 100 bytes is ten provider calls, so the worker is surely in the middle of the body.
    ASSERT_TRUE(WaitFor([&] { return sent.load() >= 100; }));
    ASSERT_TRUE(manager.StopItem(item));
    ASSERT_TRUE(manager.WaitForWorkers(5000));
    EXPECT_EQ(whole, ReadFileText(torrent));
    const fs::path folder = fs::path(torrent).parent_path();
    // Only the original torrent file is left in its folder; no part file remains.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace
