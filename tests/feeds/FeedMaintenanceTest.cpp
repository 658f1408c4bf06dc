/*
 * Checks RunFeedMaintenance passes over a list: due feeds are handed to jobs that take a scan
 * slot, run one after another on the caller's thread when no slot semaphore is given, and post
 * status, arrival and idle messages to a frame queue. It also covers re-fetching by TTL with
 * conditional requests, the preferences' time-out, checkpointing the log and closing pooled
 * connections when a list's last job ends, compaction only when there are free pages (deferred
 * through CompactPassedOverLists while jobs run), Cancel, and a job thread that cannot start. The
 * fixture shares one pass object, message queue, compaction slot and engine connection across each
 * test's runs. TearDown cancels the pass and waits for its jobs before the configuration goes
 * away.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dbengine/uActiveXDataObjectExt.h"
#include "feeds/CDbConnectString.h"
#include "feeds/CFeedStore.h"
#include "feeds/FeedMaintenance.h"
#include "foundation/messaging/CFrameMessageQueue.h"
#include "foundation/messaging/FrameMessages.h"
#include "foundation/system/CSysSemaphore.h"
#include "platform/jet/JetConnectionPool.h"
#include "platform/jet/JetLockFile.h"
#include "settings/CConfig.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/LocalTime.h"
#include "tests/support/ResponseGate.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace FrameMessages;
using quenlark::test::HttpTestServer;
using quenlark::test::LocalTimeAgo;
using quenlark::test::ResponseGate;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

namespace
{

// Ten seconds: how long WaitAll is given for a pass's jobs to end.
constexpr unsigned kWaitMs = 10000;

// Item titles are prefix plus 1 to count, and each link repeats the title. For example, ("a", 2)
// gives items a1 and a2.
std::string Rss(const std::string& prefix, int count)
{
    std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Feed</title>"
                      "<link>http://127.0.0.1:1/</link><description>d</description>";
    for (int i = 1; i <= count; ++i)
    {
        const std::string name = prefix + std::to_string(i);
        xml += "<item><title>" + name + "</title><link>http://127.0.0.1:1/" + name + "</link></item>";
    }
    return xml + "</channel></rss>";
}

class FeedMaintenanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeleteConfig();
        ASSERT_NE(nullptr, GetConfig());
        const std::string folder = GetConfig()->GetSubscriptionFolder().GetPath().GetString();
        fs::create_directories(folder);
        fs::copy_file(quenlark::test::TemplateDatabase(), folder + "/default.mdb",
                      fs::copy_options::overwrite_existing);
        // Storing a new channel looks for the site's icon; the feeds here have none.
        m_server.Get("/favicon.ico",
                     [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    }
    void TearDown() override
    {
        // Cancel and WaitAll run before DeleteConfig so that, if the wait succeeds, no job is
        // still running when the configuration and the fixture's members go away.
        m_pass.Cancel();
        m_pass.WaitAll(kWaitMs);
        DeleteConfig();
    }

    // A new subscription: a channel row never refreshed, so due at once.
    static void Subscribe(const std::string& feed)
    {
        CFeedStore store;
        store.GetChannel().link = feed.c_str();
        store.GetChannel().title = "Feed";
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
        // A TTL of 60. The TTL test puts lastupdate back 61 minutes to make the feed due again.
        ASSERT_TRUE(store.SetChannelTtl(feed.c_str(), 60));
    }

    // Opens its own connection to the named list for each statement.
    static bool RunSql(const std::string& sql, const char* listFile = "default.mdb")
    {
        uActiveXDataObjectExt list;
        list.setConnection(CDbConnectString(listFile).GetString(), listFile, "", "");
        return list.execute(sql.c_str());
    }

    // Rows written and deleted again leave free pages behind.
    static void LeaveFreePages(const char* listFile)
    {
        // Fifty rows with 2000-character descriptions are written and then deleted. The check
        // below makes sure this really left free pages, so the compaction tests start from a list
        // that has something to give back.
        for (int i = 0; i < 50; ++i)
        {
            ASSERT_TRUE(RunSql("INSERT INTO item (link, description) VALUES('http://x/" + std::to_string(i) +
                                   "', '" + std::string(2000, 'd') + "')",
                               listFile));
        }
        ASSERT_TRUE(RunSql("DELETE FROM item", listFile));
        ASSERT_NE(0, uActiveXDataObjectExt::freePageCount(CDbConnectString(listFile).GetString()));
    }

    static int Count(const std::string& sql)
    {
        uActiveXDataObjectExt list;
        list.setConnection(CDbConnectString("default.mdb").GetString(), "default.mdb", "", "");
        return list.executeCount(sql.c_str());
    }

    // A null scanSlots makes the pass run its feeds one after another on the calling thread. The
    // fixture's compaction slot is always passed.
    void Run(CSysSemaphore* scanSlots)
    {
        RunFeedMaintenance(m_pass, m_engine, "default.mdb", &m_frame, scanSlots, &m_compactSlot, nullptr,
                           true, true, false);
    }

    std::vector<CFrameMessage> Drain()
    {
        std::vector<CFrameMessage> messages;
        // Takes messages until TryTake finds the queue empty, keeping the order in which they were
        // posted.
        while (auto message = m_frame.TryTake())
        {
            messages.push_back(*message);
        }
        return messages;
    }

    static std::vector<CFrameMessage> OfKind(const std::vector<CFrameMessage>& messages, unsigned kind)
    {
        std::vector<CFrameMessage> found;
        for (const CFrameMessage& message : messages)
        {
            if (message.message == kind)
            {
                found.push_back(message);
            }
        }
        return found;
    }

    TempDir m_dir;
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    HttpTestServer m_server;
    CFrameMessageQueue m_frame;
    // A single compaction slot, so at most one compaction can hold it at a time.
    CSysSemaphore m_compactSlot{1};
    uActiveXDataObjectExt m_engine;
    CFeedMaintenancePass m_pass;
};

TEST_F(FeedMaintenanceTest, ThreeFeedsOnTwoSlotsStartTheThirdWhenASlotIsFree)
{
    // Requests are held until the test opens the gate.
    ResponseGate gate;
    for (const char* name : {"a", "b", "c"})
    {
        // Each feed serves two items, held by the gate until it opens.
        m_server.Get(std::string("/") + name + ".xml", gate.Holding(Rss(name, 2), "application/rss+xml"));
        Subscribe(m_server.Url(std::string("/") + name + ".xml"));
    }
    // Two slots for three due feeds, so the third job can start only after one of the first two
    // gives its slot back.
    CSysSemaphore scanSlots(2);

    // The pass runs on another thread so the test can watch it block while waiting for a slot.
    auto pass = std::async(std::launch::async, [&] { Run(&scanSlots); });
    ASSERT_TRUE(gate.WaitForArrivals(2));
    // With both slots held by the waiting fetches, the pass must still be inside Run 300 ms later.
    EXPECT_EQ(std::future_status::timeout, pass.wait_for(std::chrono::milliseconds(300)))
        << "the pass must wait for a slot";
    EXPECT_EQ(2, gate.GetArrivals());
    gate.Open();
    ASSERT_EQ(std::future_status::ready, pass.wait_for(std::chrono::seconds(5)));
    // Run can return while its last jobs are still running, so the test also waits for them.
    ASSERT_TRUE(m_pass.WaitAll(kWaitMs));

    // Three feeds of two items each give 6 items, and all slots must be back.
    EXPECT_EQ(6, Count("SELECT * FROM item"));
    EXPECT_EQ(2, scanSlots.GetCount());
    const std::vector<CFrameMessage> messages = Drain();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(WM_APP_STATUS_TEXT, messages.front().message);
    // The first message is a "Checking Feed" text. A compaction message would come first, and the
    // template list has nothing to compact.
    EXPECT_TRUE(messages.front().text.StartsWith("Checking Feed "))
        << "nothing to compact, nothing said of it";
    EXPECT_EQ(3u, OfKind(messages, WM_APP_STATUS_TEXT).size()) << "one Checking Feed per feed";
    EXPECT_EQ(3u, OfKind(messages, WM_APP_NEW_ARRIVALS).size());
    EXPECT_EQ(1u, OfKind(messages, WM_APP_STATUS_IDLE).size());
    EXPECT_EQ(WM_APP_STATUS_IDLE, messages.back().message) << "posted when the last job ended";
}

TEST_F(FeedMaintenanceTest, FiveNewItemsPostOneArrivalWithThreeTitles)
{
    m_server.ServeText("/five.xml", Rss("n", 5), "application/rss+xml");
    Subscribe(m_server.Url("/five.xml"));

    // No slots are given, so when Run returns every feed has been handled and nothing is left
    // running.
    Run(nullptr); // one after the other on this thread
    EXPECT_EQ(0, m_pass.GetRunningCount());

    const std::vector<CFrameMessage> messages = Drain();
    ASSERT_EQ(1u, messages.size()) << "no status texts, nothing compacted, no idle without slots";
    EXPECT_EQ(WM_APP_NEW_ARRIVALS, messages[0].message);
    // Five new items, but the arrival text lists only the first three titles, each followed by a
    // newline.
    EXPECT_STREQ("n1\nn2\nn3\n", messages[0].text.GetString());
    EXPECT_EQ(5, Count("SELECT * FROM item"));
}

TEST_F(FeedMaintenanceTest, AFeedIsFetchedAgainOnlyAfterItsTtlEvenWhenItsDownloadFailed)
{
    m_server.ServeText("/good.xml", Rss("g", 1), "application/rss+xml");
    const std::string good = m_server.Url("/good.xml");
    const std::string failing = m_server.Url("/failing.xml"); // 404
    Subscribe(good);
    Subscribe(failing);

    Run(nullptr);
    EXPECT_EQ(1u, m_server.HitCount("/good.xml"));
    EXPECT_EQ(1u, m_server.HitCount("/failing.xml"));
    // The 404 feed also gets a lastupdate, so a failed download counts as a refresh for TTL
    // purposes.
    EXPECT_EQ(2, Count("SELECT * FROM channel WHERE lastupdate IS NOT NULL")) << "both count as refreshed";

    Run(nullptr);
    EXPECT_EQ(1u, m_server.HitCount("/good.xml")) << "within its ttl";
    EXPECT_EQ(1u, m_server.HitCount("/failing.xml")) << "within its ttl";

    // Putting both feeds 61 minutes back puts them past their TTL of 60, so the next pass fetches
    // each of them again.
    ASSERT_TRUE(RunSql("UPDATE channel SET lastupdate='" + LocalTimeAgo(61 * 60) + "'"));
    Run(nullptr);
    EXPECT_EQ(2u, m_server.HitCount("/good.xml"));
    EXPECT_EQ(2u, m_server.HitCount("/failing.xml"));
}

TEST_F(FeedMaintenanceTest, AnUnchangedFeedIsAskedForConditionallyAndCostsNoParseNorStore)
{
    // A server that knows its document by a version and answers 304 when asked for the one the
    // reader holds.
    std::string version = "v1";
    std::string body = Rss("a", 2);
    std::vector<std::string> asked;
    // The handler records each request's If-None-Match and If-Modified-Since as "etag|date", and
    // answers 304 when the client's ETag matches the current version. It captures locals by
    // reference; it only runs during Run calls with no slots, which return after their fetches.
    m_server.Get("/cond.xml", [&](const httplib::Request& request, httplib::Response& response) {
        const std::string etag = "\"" + version + "\"";
        asked.push_back(request.get_header_value("If-None-Match") + "|" +
                        request.get_header_value("If-Modified-Since"));
        response.set_header("ETag", etag);
        response.set_header("Last-Modified", "Sat, 12 Dec 2026 10:00:00 GMT");
        if (request.get_header_value("If-None-Match") == etag)
        {
            response.status = 304;
            return;
        }
        response.set_content(body, "application/rss+xml");
    });
    const std::string feed = m_server.Url("/cond.xml");
    const auto refreshWhenDue = [&]() {
        ASSERT_TRUE(RunSql("UPDATE channel SET lastupdate='" + LocalTimeAgo(61 * 60) + "'"));
        Run(nullptr);
    };
    Subscribe(feed);
    Run(nullptr);
    // The first request carries neither validator, giving "|".
    ASSERT_EQ(asked, std::vector<std::string>{"|"}) << "a new subscription is fetched whole";
    EXPECT_EQ(2, Count("SELECT * FROM item"));

    refreshWhenDue();
    ASSERT_EQ(asked.size(), 2u);
    // The due refresh sends back both validators from the previous response, and the 304 stores
    // nothing new.
    EXPECT_EQ(asked[1], "\"v1\"|Sat, 12 Dec 2026 10:00:00 GMT");
    EXPECT_EQ(2, Count("SELECT * FROM item"));
    Run(nullptr);
    // The 304 updated lastupdate, so an immediate pass finds the feed not yet due and makes no
    // request.
    EXPECT_EQ(asked.size(), 2u) << "a 304 moves the next refresh on as a fetch does";

    // A new version makes the ETag stop matching, so the server sends the full body with a third
    // item.
    version = "v2";
    body = Rss("a", 3);
    refreshWhenDue();
    EXPECT_EQ(3, Count("SELECT * FROM item")) << "a changed feed is fetched and stored";
    refreshWhenDue();
    ASSERT_EQ(asked.size(), 4u);
    // The next request carries the new ETag.
    EXPECT_EQ(asked[3].substr(0, 5), "\"v2\"|");

    // Subscribed again from scratch, the feed is fetched whole though its validators are on disk.
    ASSERT_TRUE(RunSql("DELETE FROM item"));
    ASSERT_TRUE(RunSql("DELETE FROM channel"));
    Subscribe(feed);
    Run(nullptr);
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[4], "|");
    EXPECT_EQ(3, Count("SELECT * FROM item"));
}

// The preferences' time-out is the whole bound of a background refresh: a server that says nothing
// is given all of it, and one that trickles a few bytes a second no more than it.
TEST_F(FeedMaintenanceTest, ABackgroundRefreshEndsAtThePreferencesTimeOut)
{
    constexpr int kTimeoutSeconds = 12;
    CGeneralSettings general = GetConfig()->GetGeneralSettings();
    general.nDefaultTimeout = kTimeoutSeconds;
    GetConfig()->SetGeneralSettings(general);
    // Shared with the server's threads, which may still be winding down after the test.
    const auto released = std::make_shared<std::atomic<bool>>(false);
    struct Release
    {
        std::shared_ptr<std::atomic<bool>> flag;
        ~Release() { *flag = true; }
    } release{released};
    const auto waitUnlessReleased = [released](std::chrono::milliseconds step) {
        std::this_thread::sleep_for(step);
        return !released->load();
    };
    m_server.Get("/silent.xml", [waitUnlessReleased](const httplib::Request&, httplib::Response& response) {
        // Up to 600 steps of 100 ms (60 s), ending early once the flag is set.
        for (int i = 0; i < 600 && waitUnlessReleased(std::chrono::milliseconds(100)); ++i)
        {
        }
        response.set_content(Rss("s", 1), "application/rss+xml");
    });
    m_server.Get("/trickle.xml", [waitUnlessReleased](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "application/rss+xml", [waitUnlessReleased](std::size_t, httplib::DataSink& sink) {
                // Six bytes a second, for longer than any time-out here.
                for (int i = 0; i < 90 && waitUnlessReleased(std::chrono::milliseconds(1000)); ++i)
                {
                    if (!sink.write("<rss  ", 6))
                        return false;
                }
                return false;
            });
    });
    Subscribe(m_server.Url("/silent.xml"));
    Subscribe(m_server.Url("/trickle.xml"));
    CSysSemaphore scanSlots(2);

    const auto start = std::chrono::steady_clock::now();
    Run(&scanSlots);
    // The jobs run on the slot threads, so the test waits up to 60 s for them and then measures
    // the whole pass.
    ASSERT_TRUE(m_pass.WaitAll(60000));
    const auto took = std::chrono::steady_clock::now() - start;

    // The pass must take at least 11.5 s for the silent server, but stay under 20 s even though
    // the trickle would send for up to 90 s.
    EXPECT_GE(took, std::chrono::milliseconds(kTimeoutSeconds * 1000 - 500))
        << "the silent server was cut early";
    EXPECT_LT(took, std::chrono::seconds(kTimeoutSeconds + 8)) << "the trickle ran past the time-out";
    EXPECT_EQ(1u, m_server.HitCount("/silent.xml"));
    EXPECT_EQ(1u, m_server.HitCount("/trickle.xml"));
    // Neither server completed a document, so nothing is stored.
    EXPECT_EQ(0, Count("SELECT * FROM item"));
}

TEST_F(FeedMaintenanceTest, AListsLogIsCheckpointedAndItsConnectionsClosedWhenItsLastJobEnds)
{
    const std::string list =
        std::string(GetConfig()->GetSubscriptionFolder().GetPath().GetString()) + "/default.mdb";
    // Both rounds use the same list. The second round adds three more feeds of 20 items, so the
    // first round's 60 items plus 60 new ones make 120.
    for (const bool parallel : {false, true})
    {
        SCOPED_TRACE(parallel ? "side by side" : "one after the other");
        const std::string prefix = parallel ? "p" : "s";
        for (int feed = 1; feed <= 3; ++feed)
        {
            const std::string path = "/" + prefix + std::to_string(feed) + ".xml";
            m_server.ServeText(path, Rss(prefix + std::to_string(feed) + "-", 20), "application/rss+xml");
            Subscribe(m_server.Url(path));
        }
        CSysSemaphore scanSlots(2);
        Run(parallel ? &scanSlots : nullptr);
        ASSERT_TRUE(m_pass.WaitAll(kWaitMs));
        EXPECT_EQ(parallel ? 120 : 60, Count("SELECT * FROM item"));
        // The refresh's own connection keeps the list open: only the pass's end emptied the log.
        ASSERT_TRUE(m_engine.isConnected());
        // An empty -wal file means the log was checkpointed. No parked pool connections may remain
        // under the list's key.
        EXPECT_EQ(0u, fs::file_size(list + "-wal"));
        EXPECT_EQ(0u, JetConnectionPool::ParkedCount(JetLockFile::KeyFor(list)));
    }
}

TEST_F(FeedMaintenanceTest, AListIsRewrittenOnlyWhenItHasFreePagesToGiveBack)
{
    const std::string list =
        std::string(GetConfig()->GetSubscriptionFolder().GetPath().GetString()) + "/default.mdb";
    // The inode identifies the file on disk, so a compaction that writes the list into a new file
    // changes it.
    const auto fileId = [&] {
        struct stat info = {};
        EXPECT_EQ(0, stat(list.c_str(), &info));
        return info.st_ino;
    };
    CSysSemaphore scanSlots(2);
    // The template list has no free pages, so the first pass must leave the same file and post
    // nothing.
    const ino_t fresh = fileId();
    Run(&scanSlots);
    ASSERT_TRUE(m_pass.WaitAll(kWaitMs));
    EXPECT_EQ(fresh, fileId()) << "nothing to give back: not rewritten";
    EXPECT_TRUE(Drain().empty()) << "and the status bar does not say it is";

    LeaveFreePages("default.mdb");
    m_engine.close(); // an open list is never compacted
    Run(&scanSlots);
    ASSERT_TRUE(m_pass.WaitAll(kWaitMs));
    EXPECT_NE(fresh, fileId()) << "compacted into a new file";
    // The first message after the second pass is the compaction notice naming the list.
    EXPECT_STREQ("Compacting database default.mdb", Drain().at(0).text.GetString());
}

// In a parallel pass the first list's jobs still run when the next list's turn comes: that list is
// compacted once they have ended, and only a list that is compacted is said to be.
TEST_F(FeedMaintenanceTest, AListWhoseTurnComesWhileJobsRunIsCompactedOnceTheyHaveEnded)
{
    const std::string folder = GetConfig()->GetSubscriptionFolder().GetPath().GetString();
    // A second list, user1.mdb, with free pages and no subscriptions; the held feed belongs to
    // default.mdb.
    fs::copy_file(quenlark::test::TemplateDatabase(), folder + "/user1.mdb");
    const auto fileId = [&](const char* name) {
        struct stat info = {};
        EXPECT_EQ(0, stat((folder + "/" + name).c_str(), &info));
        return info.st_ino;
    };
    ResponseGate gate;
    m_server.Get("/held.xml", gate.Holding(Rss("h", 2), "application/rss+xml"));
    Subscribe(m_server.Url("/held.xml"));
    LeaveFreePages("user1.mdb");
    const ino_t before = fileId("user1.mdb");
    CSysSemaphore scanSlots(2);

    Run(&scanSlots);
    ASSERT_TRUE(gate.WaitForArrivals(1));
    // The second list's turn comes while default.mdb's job is held in its fetch, so it must be
    // passed over for now and keep its file.
    RunFeedMaintenance(m_pass, m_engine, "user1.mdb", &m_frame, &scanSlots, &m_compactSlot, nullptr, true,
                       true, false);
    EXPECT_EQ(before, fileId("user1.mdb")) << "not while a job runs";
    m_engine.close();
    auto end = std::async(std::launch::async,
                          [&] { CompactPassedOverLists(m_pass, &m_frame, &m_compactSlot, nullptr, true); });
    EXPECT_EQ(std::future_status::timeout, end.wait_for(std::chrono::milliseconds(200)))
        << "waits for the running job";
    gate.Open();
    ASSERT_EQ(std::future_status::ready, end.wait_for(std::chrono::seconds(10)));

    EXPECT_NE(before, fileId("user1.mdb")) << "compacted into a new file";
    // After compaction the new file has no free pages left.
    EXPECT_EQ(0, uActiveXDataObjectExt::freePageCount(CDbConnectString("user1.mdb").GetString()));
    EXPECT_EQ(2, Count("SELECT * FROM item")) << "the held feed was stored";
    std::vector<std::string> compacting;
    for (const CFrameMessage& message : OfKind(Drain(), WM_APP_STATUS_TEXT))
    {
        if (message.text.StartsWith("Compacting"))
            compacting.emplace_back(message.text.GetString());
    }
    EXPECT_EQ(compacting, std::vector<std::string>{"Compacting database user1.mdb"});

    // Nothing passed over: the next pass's end returns at once.
    CompactPassedOverLists(m_pass, &m_frame, &m_compactSlot, nullptr, true);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(FeedMaintenanceTest, AnEmptyListWithNothingToCompactStartsNoJobAndPostsNothing)
{
    // The template list has no subscriptions and no free pages.
    CSysSemaphore scanSlots(2);
    Run(&scanSlots);
    EXPECT_EQ(0, m_pass.GetRunningCount());
    EXPECT_TRUE(Drain().empty());
}

TEST_F(FeedMaintenanceTest, CancelStopsThePassAndSilencesItsJobs)
{
    ResponseGate gate;
    // A fallback handler holds every path, so whichever feed is fetched first blocks.
    m_server.SetFallback(gate.Holding(Rss("x", 2), "application/rss+xml"));
    Subscribe(m_server.Url("/first.xml"));
    Subscribe(m_server.Url("/second.xml"));
    // One slot, so the second feed's job must wait for the first.
    CSysSemaphore scanSlots(1);

    auto pass = std::async(std::launch::async, [&] { Run(&scanSlots); });
    ASSERT_TRUE(gate.WaitForArrivals(1));
    // Messages posted before Cancel are thrown away, so the check below sees only what came after
    // it.
    Drain();
    m_pass.Cancel();
    // The pass waiting for the single slot must return within 2 s of Cancel, even though the first
    // job still holds the slot.
    EXPECT_EQ(std::future_status::ready, pass.wait_for(std::chrono::seconds(2)))
        << "a pass waiting for a slot returns";
    EXPECT_FALSE(m_pass.WaitAll(100)) << "the first job is still inside its fetch";
    gate.Open();
    ASSERT_TRUE(m_pass.WaitAll(kWaitMs));

    // Only one of the two feeds was ever requested, and the job that was fetching stores nothing
    // once it ends.
    EXPECT_EQ(1u, m_server.HitCount("/first.xml") + m_server.HitCount("/second.xml"))
        << "the second feed is never fetched";
    EXPECT_TRUE(Drain().empty()) << "nothing is posted after Cancel";
    EXPECT_EQ(0, Count("SELECT * FROM item")) << "the cancelled job stores nothing";
    EXPECT_EQ(0, scanSlots.GetCount()) << "after Cancel a job leaves the semaphore alone";
}

TEST_F(FeedMaintenanceTest, AThreadThatFailsToStartGivesItsSlotBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address-space limit that makes thread creation fail breaks the sanitizer";
#else
    CGeneralSettings general = GetConfig()->GetGeneralSettings();
    general.bAutoPurge = false; // no compaction: as little memory as possible under the limit
    GetConfig()->SetGeneralSettings(general);
    Subscribe(m_server.Url("/first.xml"));
    Subscribe(m_server.Url("/second.xml"));
    CSysSemaphore scanSlots(1);
    // The engine's connection is opened before the address-space limit is set.
    m_engine.setConnection(CDbConnectString("default.mdb").GetString(), "default.mdb", "", "");

    // The pass runs on a thread made before the limit; under it no new thread stack can be mapped.
    std::promise<void> go;
    // The pass's thread is created before the limit and waits for go, so only the job threads it
    // tries to start fall under the limit.
    auto pass = std::async(std::launch::async, [&] {
        go.get_future().wait();
        Run(&scanSlots);
    });
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_AS, &saved));
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limited = saved;
    // The limit is the current total program size from /proc/self/statm, in pages times the page
    // size, plus 4 MiB. For example, 50000 pages of 4096 bytes give about 205 MB, plus 4 MiB.
    limited.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (4u << 20);
    ASSERT_EQ(0, setrlimit(RLIMIT_AS, &limited));
    go.set_value();
    const std::future_status status = pass.wait_for(std::chrono::seconds(5));
    // The old limit is restored straight after the wait, before any ASSERT could end the test with
    // the limit still in place.
    setrlimit(RLIMIT_AS, &saved);

    ASSERT_EQ(std::future_status::ready, status) << "the pass waits for a slot no job will give back";
    // The slot is back at 1, no job is running, and neither feed was requested.
    EXPECT_EQ(1, scanSlots.GetCount());
    EXPECT_EQ(0, m_pass.GetRunningCount());
    EXPECT_EQ(0u, m_server.HitCount("/first.xml") + m_server.HitCount("/second.xml"));
#endif
}

} // namespace
