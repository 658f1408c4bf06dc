// The podcast road from end to end, all on 127.0.0.1: a subscribed channel that asks for automatic
// downloads is refreshed by the maintenance pass, its audio enclosure is queued, fetched, filed
// under the channel's title, recorded in the list database and handed to the post-process command.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dbengine/uActiveXDataObjectExt.h"
#include "feeds/CFeedStore.h"
#include "feeds/FeedMaintenance.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/WaitFor.h"

namespace fs = std::filesystem;
using quenlark::test::HttpTestServer;
using quenlark::test::ListDatabaseTest;
using quenlark::test::ListFile;
using quenlark::test::Quoted;
using quenlark::test::ReadFileText;
using quenlark::test::WaitFor;

namespace
{

// A blank and a ';': one argument for the command all the same, and a folder name as it stands.
constexpr const char* kChannelTitle = "Late Night; Talk Show";

class PodcastDownloadFlowTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        m_feed = m_server.Url("/show/feed.xml");
        m_audioUrl = m_server.Url("/media/ep1.mp3");
        m_itemLink = m_server.Url("/show/ep1.html");
        // Bytes that no text transfer would keep as they are.
        for (int i = 0; i < 300000; ++i)
            m_audio += static_cast<char>((i * 7919) & 0xFF);
        const std::string rss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" +
                                std::string(kChannelTitle) + "</title><link>" + m_server.Url("/show/") +
                                "</link><description>d</description>"
                                "<item><title>Episode one</title><link>" +
                                m_itemLink +
                                "</link>"
                                "<pubDate>Mon, 02 Jan 2006 15:04:05 GMT</pubDate>"
                                "<enclosure url=\"" +
                                m_audioUrl + "\" length=\"" + std::to_string(m_audio.size()) +
                                "\" type=\"audio/mpeg\"/></item></channel></rss>";
        m_server.ServeText("/show/feed.xml", rss, "application/rss+xml");
        // XML 1.1 may hold control characters that the program's own XML 1.0 files cannot.
        std::string rss11 = rss;
        rss11.replace(0, rss11.find("?>"), "<?xml version=\"1.1\"");
        rss11.replace(rss11.find(kChannelTitle), std::string(kChannelTitle).size(), "Late&#x1;Night");
        rss11.replace(rss11.find("Episode one"), 11, "Episode&#x1;one");
        m_server.ServeText("/show/feed11.xml", rss11, "application/rss+xml");
        m_server.Get("/media/ep1.mp3", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(m_audio, "audio/mpeg");
        });
        m_server.Get("/favicon.ico",
                     [](const httplib::Request&, httplib::Response& response) { response.status = 404; });

        CDownloadSettings download = GetConfig()->GetDownloadSettings();
        download.nMinFreeSpace = 0;
        download.nMaxDownloadingThreads = 1;
        download.bAutoDownload = false; // the channel's own flag must be what starts it
        GetConfig()->SetDownloadSettings(download);
    }

    void TearDown() override
    {
        m_pass.Cancel();
        m_pass.WaitAll(10000);
        ListDatabaseTest::TearDown();
    }

    // A new subscription whose channel asks for its enclosures (attribute bit 1).
    void Subscribe()
    {
        CFeedStore store;
        store.GetChannel().link = m_feed.c_str();
        store.GetChannel().title = kChannelTitle;
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, /*autoDownload=*/true));
        ASSERT_TRUE(store.HasChannelAttribute(m_feed.c_str(), CFeedStore::kChannelDownloadEnclosures));
    }

    // One maintenance pass over the list, its jobs run on this thread.
    void RunPass(CDownloadManager& manager)
    {
        RunFeedMaintenance(m_pass, m_engine, "default.mdb", nullptr, nullptr, nullptr, &manager, false, false,
                           false);
    }

    // A post-process command that records its arguments, one a line, in "<script>.out".
    std::string InstallRecordingCommand(const std::string& arguments)
    {
        const std::string script = m_dir.Write(
            "record.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                         "mv \"$0.tmp\" \"$0.out\"\n");
        fs::permissions(script, fs::perms::owner_all);
        CPodcastSettings podcast = GetConfig()->GetPodcastSettings();
        podcast.strPostProcessCommand = ("\"" + script + "\" " + arguments).c_str();
        GetConfig()->SetPodcastSettings(podcast);
        return script + ".out";
    }

    HttpTestServer m_server;
    CFeedMaintenancePass m_pass;
    uActiveXDataObjectExt m_engine;
    std::string m_feed;
    std::string m_audioUrl;
    std::string m_itemLink;
    std::string m_audio;
};

TEST_F(PodcastDownloadFlowTest, RefreshQueuesDownloadsFilesRecordsAndPostProcessesTheEnclosure)
{
    Subscribe();
    const std::string recorded = InstallRecordingCommand("%f \"--show=%n\" %n");
    CDownloadManager manager(nullptr);
    RunPass(manager);

    ASSERT_EQ(1u, m_server.HitCount("/show/feed.xml"));
    const std::vector<CTransferItem> queued = manager.GetItems();
    ASSERT_EQ(1u, queued.size());
    EXPECT_EQ(m_audioUrl, queued[0].GetLink().GetString());
    EXPECT_TRUE(queued[0].IsAudio());
    EXPECT_FALSE(queued[0].IsTorrent());
    EXPECT_STREQ(kChannelTitle, queued[0].GetLabel().GetString());
    EXPECT_EQ(m_itemLink, queued[0].GetItem().GetString());
    EXPECT_EQ(0u, m_server.HitCount("/media/ep1.mp3")); // queued, not fetched by the refresh

    long timer = 0;
    ASSERT_TRUE(manager.StartAll(nullptr, nullptr, timer));
    ASSERT_TRUE(manager.WaitForWorkers(10000));

    const std::string music = GetConfig()->GetMusicFolder().GetPath().GetString();
    const std::string filed = music + "/" + kChannelTitle + "/ep1.mp3";
    const std::vector<CTransferItem> done = manager.GetItems();
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ(TransferComplete, done[0].GetState());
    EXPECT_EQ(filed, done[0].GetLocalFile().GetPath().GetString());
    EXPECT_TRUE(m_audio == ReadFileText(filed)) << "filed bytes differ";
    EXPECT_EQ(1u, m_server.HitCount("/media/ep1.mp3"));

    // The list database knows the file, relative to the library folder.
    ListFile list;
    EXPECT_EQ(std::string("My Music/") + kChannelTitle + "/ep1.mp3",
              list.Text("enclosure", "localfile", "link = " + Quoted(m_audioUrl)));
    list.Close();

    // "%f" and "%n" replaced after the split: the title stays one argument, inside a token too.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(recorded); }));
    EXPECT_EQ(filed + "\n--show=" + kChannelTitle + "\n" + kChannelTitle + "\n", ReadFileText(recorded));

    // Downloaded once is enough: the next refresh of the channel queues nothing (the queue it
    // starts from holds the finished item, written down when it was filed).
    CDownloadManager later(nullptr);
    const std::size_t before = later.GetCount();
    CFeedStore store;
    store.SetDownloadManager(&later);
    EXPECT_TRUE(store.QueueEnclosures("default.mdb", m_feed.c_str(), true));
    EXPECT_EQ(before, later.GetCount());
    for (const CTransferItem& item : later.GetItems())
        EXPECT_EQ(TransferComplete, item.GetState());
}

TEST_F(PodcastDownloadFlowTest, AControlCharacterInAnXml11TitleStillLetsTheQueueBeSaved)
{
    m_feed = m_server.Url("/show/feed11.xml");
    Subscribe();
    {
        CDownloadManager manager(nullptr);
        RunPass(manager);
        ASSERT_EQ(1u, m_server.HitCount("/show/feed11.xml"));
        ASSERT_EQ(1u, manager.GetCount());
        EXPECT_TRUE(manager.SaveList());
    }
    const std::string saved =
        ReadFileText(std::string(GetConfig()->GetDataFolder().GetPath().GetString()) + "/download.xml");
    EXPECT_NE(std::string::npos, saved.find(m_audioUrl)) << saved;
    CDownloadManager restored(nullptr);
    ASSERT_EQ(1u, restored.GetCount());
    EXPECT_EQ(m_audioUrl, restored.GetItems()[0].GetLink().GetString());
    EXPECT_STREQ("LateNight", restored.GetItems()[0].GetLabel().GetString());
    ListFile list;
    EXPECT_EQ("Episodeone", list.Text("item", "title", "link = " + Quoted(m_itemLink)));
}

// The program may be killed any time after a download ends: what the queue file says then is what
// the next start goes by.
TEST_F(PodcastDownloadFlowTest, AFinishedDownloadIsWrittenDownBeforeTheProgramEnds)
{
    Subscribe();
    CDownloadManager running(nullptr);
    RunPass(running);
    ASSERT_EQ(1u, running.GetCount());
    long timer = 0;
    ASSERT_TRUE(running.StartAll(nullptr, nullptr, timer));
    ASSERT_TRUE(running.WaitForWorkers(10000));
    ASSERT_EQ(TransferComplete, running.GetItems()[0].GetState());

    // A second start while the first never got to close, as after a kill.
    CDownloadManager next(nullptr);
    ASSERT_EQ(1u, next.GetCount());
    EXPECT_EQ(TransferComplete, next.GetItems()[0].GetState());
    ASSERT_TRUE(next.StartAll(nullptr, nullptr, timer));
    ASSERT_TRUE(next.WaitForWorkers(10000));
    EXPECT_EQ(1u, m_server.HitCount("/media/ep1.mp3"));
}

TEST_F(PodcastDownloadFlowTest, ASiteBehindALogInIsRefreshedAndDownloadedWithTheStoredCredentials)
{
    // The user subscribed through the prompt, which stored the log-in under the feed's address.
    const std::string authorization = "Basic YWxpY2U6c2VjcmV0"; // alice:secret
    const std::string rss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" +
                            std::string(kChannelTitle) + "</title><link>" + m_server.Url("/show/") +
                            "</link><description>d</description><item><title>Episode one</title><link>" +
                            m_itemLink + "</link><enclosure url=\"" + m_audioUrl + "\" length=\"" +
                            std::to_string(m_audio.size()) +
                            "\" type=\"audio/mpeg\"/></item></channel></rss>";
    m_server.Get("/show/feed.xml", quenlark::test::RequiringAuthorization(authorization, rss));
    m_server.Get("/media/ep1.mp3", quenlark::test::RequiringAuthorization(authorization, m_audio));
    GetConfig()->GetCredentials().SetSiteCredential(m_feed.c_str(), "alice", "secret");
    Subscribe();
    CDownloadManager manager(nullptr);
    RunPass(manager);
    long timer = 0;
    ASSERT_EQ(1u, manager.GetCount()) << "the refresh read the feed";
    ASSERT_TRUE(manager.StartAll(nullptr, nullptr, timer));
    ASSERT_TRUE(manager.WaitForWorkers(10000));

    const std::vector<CTransferItem> done = manager.GetItems();
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ(TransferComplete, done[0].GetState()) << done[0].GetStatusText().GetString();
    EXPECT_TRUE(m_audio == ReadFileText(done[0].GetLocalFile().GetPath().GetString()));
    // A challenge is answered, never the end of the fetch: each ended with the credentials.
    for (const char* path : {"/show/feed.xml", "/media/ep1.mp3"})
    {
        const std::vector<quenlark::test::HttpHit> hits = m_server.HitsFor(path);
        ASSERT_FALSE(hits.empty()) << path;
        EXPECT_EQ(authorization, hits.back().Header("Authorization")) << path;
    }
}

TEST_F(PodcastDownloadFlowTest, ChannelWithoutTheFlagQueuesNothing)
{
    CFeedStore store;
    store.GetChannel().link = m_feed.c_str();
    store.GetChannel().title = kChannelTitle;
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
    CDownloadManager manager(nullptr);
    RunPass(manager);

    ASSERT_EQ(1u, m_server.HitCount("/show/feed.xml"));
    ListFile list;
    EXPECT_EQ(1, list.Count("select link from enclosure"));
    EXPECT_EQ(0u, manager.GetCount());
}

} // namespace
