#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dbengine/uActiveXDataObjectExt.h"
#include "settings/CConfig.h"
#include "feeds/CDbConnectString.h"
#include "feeds/CFeedStore.h"
#include "foundation/CMd5Digest.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using quenlark::test::HttpTestServer;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

namespace
{

using Items = std::vector<std::pair<std::string, std::string>>; // title, link

std::string Rss(const Items& items)
{
    std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Feed</title>"
                      "<link>http://127.0.0.1:1/</link><description>d</description>";
    for (const auto& [title, link] : items)
    {
        xml += "<item><title>" + title + "</title><link>" + link + "</link></item>";
    }
    return xml + "</channel></rss>";
}

std::string Md5Hex(const std::string& text)
{
    CMd5Digest digest(0);
    digest.DigestString(text.c_str());
    CUtf8String hex;
    digest.GetHexDigest(hex);
    return hex.GetString();
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (fs::is_directory(folder))
    {
        for (const auto& entry : fs::directory_iterator(folder))
        {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class FeedFetchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeleteConfig();
        ASSERT_NE(nullptr, GetConfig());
        m_tempFolder = GetConfig()->GetTempFolder().GetPath().GetString();
        const std::string folder = GetConfig()->GetSubscriptionFolder().GetPath().GetString();
        fs::create_directories(folder);
        fs::copy_file(quenlark::test::TemplateDatabase(), folder + "/default.mdb",
                      fs::copy_options::overwrite_existing);
        // Purge everything a feed no longer carries, whatever its age.
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.bPurgeItemOldThan = false;
        GetConfig()->SetGeneralSettings(general);
    }
    void TearDown() override { DeleteConfig(); }

    // Serves `body` at `path`, recording the temp folder's files as the request arrives.
    void ServeFeed(const std::string& path, const std::string& body)
    {
        m_server.Get(path,
                     [this, body](const httplib::Request&, httplib::Response& response)
                     {
                         {
                             std::lock_guard lock(m_mutex);
                             m_seen.push_back(FilesIn(m_tempFolder));
                         }
                         response.set_content(body, "application/rss+xml");
                     });
    }

    static void Subscribe(const std::string& feed, const Items& items)
    {
        CFeedStore store;
        store.GetChannel().link = feed.c_str();
        store.GetChannel().title = "Feed";
        for (const auto& [title, link] : items)
        {
            CFeedItem item;
            item.title = title.c_str();
            item.link = link.c_str();
            store.AddItem(item);
        }
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
    }

    static int CountItems(const std::string& feed)
    {
        uActiveXDataObjectExt list;
        list.setConnection(CDbConnectString("default.mdb").GetString(), "default.mdb", "", "");
        return list.executeCount(("SELECT * FROM item WHERE feed='" + feed + "'").c_str());
    }

    TempDir m_dir;
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    HttpTestServer m_server;
    std::string m_tempFolder;
    std::mutex m_mutex;
    std::vector<std::vector<std::string>> m_seen; // temp folder listing per request
};

TEST_F(FeedFetchTest, AFileUrlIsParsedWhereItLies)
{
    const std::string path = m_dir.Write("local.xml", Rss({{"One", "http://127.0.0.1:1/1"}}));
    CFeedStore store;
    ASSERT_TRUE(store.FetchAndParse(("file://" + path).c_str(), 0, false, false));
    ASSERT_EQ(1u, store.GetItems().size());
    EXPECT_STREQ("One", store.GetItems()[0].title.GetString());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(FilesIn(m_tempFolder).empty());
}

TEST_F(FeedFetchTest, AWebFeedIsFetchedIntoTheTempFolderUnderItsDigestAndDeleted)
{
    ServeFeed("/feed.xml", Rss({{"One", "http://127.0.0.1:1/1"}, {"Two", "http://127.0.0.1:1/2"}}));
    const std::string url = m_server.Url("/feed.xml");

    CFeedStore fetched;
    ASSERT_TRUE(fetched.FetchAndParse(url.c_str(), 0, false, false));
    EXPECT_EQ(2u, fetched.GetItems().size());
    // The constructor taking a URL fetches the same way (with the log-in road).
    CFeedStore constructed(url.c_str(), false);
    EXPECT_EQ(2u, constructed.GetItems().size());

    ASSERT_EQ(2u, m_seen.size());
    for (const auto& seen : m_seen)
    {
        EXPECT_EQ(std::vector<std::string>{Md5Hex(url)}, seen);
    }
    EXPECT_TRUE(FilesIn(m_tempFolder).empty());
}

TEST_F(FeedFetchTest, ALeftoverTemporaryFileMakesTheFetchUseTheNextNumber)
{
    ServeFeed("/feed.xml", Rss({{"One", "http://127.0.0.1:1/1"}}));
    const std::string url = m_server.Url("/feed.xml");
    const std::string digest = Md5Hex(url);
    fs::create_directories(m_tempFolder);
    const std::string leftover = m_tempFolder + "/" + digest;
    { std::ofstream(leftover) << "left by a crash"; }

    CFeedStore store;
    ASSERT_TRUE(store.FetchAndParse(url.c_str(), 0, false, false));
    ASSERT_EQ(1u, m_seen.size());
    EXPECT_EQ((std::vector<std::string>{digest, digest + ".1"}), m_seen[0]);
    EXPECT_EQ(std::vector<std::string>{digest}, FilesIn(m_tempFolder)) << "only ours is deleted";
}

TEST_F(FeedFetchTest, TwoFetchesOfOneUrlAtOnceUseTwoFiles)
{
    // Both requests are held until both have arrived, so both temporary files exist at once.
    std::condition_variable arrived;
    int waiting = 0;
    const std::string body = Rss({{"One", "http://127.0.0.1:1/1"}});
    m_server.Get("/feed.xml",
                 [&](const httplib::Request&, httplib::Response& response)
                 {
                     std::unique_lock lock(m_mutex);
                     ++waiting;
                     arrived.notify_all();
                     arrived.wait_for(lock, std::chrono::seconds(5), [&] { return waiting == 2; });
                     m_seen.push_back(FilesIn(m_tempFolder));
                     response.set_content(body, "application/rss+xml");
                 });
    const std::string url = m_server.Url("/feed.xml");
    const std::string digest = Md5Hex(url);

    std::atomic<int> parsed{0};
    auto fetch = [&]
    {
        CFeedStore store;
        if (store.FetchAndParse(url.c_str(), 0, false, false) && store.GetItems().size() == 1)
        {
            ++parsed;
        }
    };
    std::thread first(fetch);
    std::thread second(fetch);
    first.join();
    second.join();

    EXPECT_EQ(2, parsed.load());
    ASSERT_EQ(2u, m_seen.size());
    EXPECT_EQ((std::vector<std::string>{digest, digest + ".1"}), m_seen[0]);
    EXPECT_TRUE(FilesIn(m_tempFolder).empty());
}

TEST_F(FeedFetchTest, FailuresLeaveNothingBehind)
{
    const std::string missing = m_server.Url("/missing.xml"); // 404
    CFeedStore web;
    EXPECT_FALSE(web.FetchAndParse(missing.c_str(), 0, false, false));
    EXPECT_EQ(CFeedStore::kStatusDownloadFailed, web.GetStatus());
    EXPECT_EQ("Failed to download " + missing, web.GetErrorText().GetString());
    EXPECT_TRUE(FilesIn(m_tempFolder).empty());

    // A local file that does not exist is not reported.
    CFeedStore local;
    EXPECT_FALSE(local.FetchAndParse(("file://" + m_dir.File("none.xml")).c_str(), 0, false, false));
    EXPECT_EQ(CFeedStore::kStatusOk, local.GetStatus());
    EXPECT_TRUE(local.GetErrorText().IsEmpty());
}

TEST_F(FeedFetchTest, ATimeoutOfZeroUsesThePreference)
{
    CGeneralSettings general = GetConfig()->GetGeneralSettings();
    general.nDefaultTimeout = 1;
    GetConfig()->SetGeneralSettings(general);
    m_server.Get("/slow.xml",
                 [](const httplib::Request&, httplib::Response& response)
                 {
                     std::this_thread::sleep_for(std::chrono::milliseconds(1600));
                     response.set_content(Rss({}), "application/rss+xml");
                 });
    CFeedStore store;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store.FetchAndParse(m_server.Url("/slow.xml").c_str(), 0, false, false));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(CFeedStore::kStatusDownloadFailed, store.GetStatus());
}

TEST_F(FeedFetchTest, RefreshAndPurgePurgesOnlyAfterASuccessfulFetch)
{
    const std::string a = m_server.Url("/a.xml");
    const std::string gone = m_server.Url("/gone.xml"); // 404
    Subscribe(a, {{"A1", "http://127.0.0.1:1/a1"}, {"A2", "http://127.0.0.1:1/a2"}});
    Subscribe(gone, {{"G1", "http://127.0.0.1:1/g1"}});
    ServeFeed("/a.xml", Rss({{"A2", "http://127.0.0.1:1/a2"}}));

    CFeedStore failing;
    EXPECT_FALSE(failing.RefreshAndPurge(gone.c_str(), "default.mdb", false));
    EXPECT_EQ(1, CountItems(gone));

    CFeedStore store;
    EXPECT_TRUE(store.RefreshAndPurge(a.c_str(), "default.mdb", false));
    EXPECT_EQ(1, CountItems(a));
}

TEST_F(FeedFetchTest, RefreshListAndPurgeJudgesEachFeedByItsOwnDocument)
{
    const std::string a = m_server.Url("/a.xml");
    const std::string empty = m_server.Url("/empty.xml");
    const std::string gone = m_server.Url("/gone.xml"); // 404
    Subscribe(a, {{"A1", "http://127.0.0.1:1/a1"}, {"A2", "http://127.0.0.1:1/a2"}});
    Subscribe(empty, {{"E1", "http://127.0.0.1:1/e1"}});
    Subscribe(gone, {{"G1", "http://127.0.0.1:1/g1"}});
    ServeFeed("/a.xml", Rss({{"A2", "http://127.0.0.1:1/a2"}}));
    ServeFeed("/empty.xml", Rss({}));

    CFeedStore store;
    EXPECT_TRUE(store.RefreshListAndPurge("default.mdb", false));
    EXPECT_EQ(1, CountItems(a));
    // A feed that comes back empty purges nothing, even after another feed was loaded.
    EXPECT_EQ(1, CountItems(empty));
    EXPECT_EQ(1, CountItems(gone));
}

} // namespace
