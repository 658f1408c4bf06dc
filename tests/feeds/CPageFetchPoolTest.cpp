/*
 * Tests the page fetch pool against a local HTTP server whose handler holds every request until
 * the test opens its gate, so the test can count how many fetches are in flight. The tests check
 * the concurrency cap and refusal of a target already on its way. They also check the queue bound,
 * that CancelAll closes the pool and keeps no file, and that a fetch outliving its pool writes
 * nothing.
 */
#include "feeds/CPageFetchPool.h"

#include "settings/CConfig.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ResponseGate.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{

using quenlark::test::HttpTestServer;
using quenlark::test::ReadFileText;
using quenlark::test::ResponseGate;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;
namespace fs = std::filesystem;

class CPageFetchPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetConfig());
        fs::create_directories(Folder());
        // Every page is held until the test opens the gate.
        m_server.SetFallback(m_gate.Holding([](const httplib::Request& request, httplib::Response& response) {
            response.set_content("<html><body><p>" + request.path + "</p></body></html>", "text/html");
        }));
    }
    // The gate is opened before cancelling and waiting; with requests still held, WaitAll would
    // run into its time-out and fail.
    void TearDown() override
    {
        m_gate.Open();
        m_pool.CancelAll();
        EXPECT_TRUE(m_pool.WaitAll(20000));
        DeleteConfig();
    }

    std::string Folder() const { return m_dir.File("archive"); }
    std::string Target(const std::string& name) const { return Folder() + "/" + name; }
    CDiskFile TargetFile(const std::string& name) const { return CDiskFile(Target(name).c_str()); }
    // By default the request path is "/" plus the file name, so each page echoes its own name; a
    // separate path lets a test detect a second fetch of the same target by that path's hit count.
    bool Start(CPageFetchPool& pool, const std::string& name, const std::string& path = "")
    {
        return pool.Start(m_server.Url(path.empty() ? "/" + name : path).c_str(), TargetFile(name), false);
    }

    TempDir m_dir;
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    HttpTestServer m_server;
    ResponseGate m_gate;
    // Declared last, the pool is destroyed before the gate and server that its fetches talk to.
    CPageFetchPool m_pool;
};

TEST_F(CPageFetchPoolTest, FetchesAFewPagesAtATime)
{
    constexpr int kPages = 8;
    for (int i = 0; i < kPages; ++i)
        EXPECT_TRUE(Start(m_pool, "p" + std::to_string(i) + ".html")) << i;
    // Blocks until the cap's worth of requests are held in the handler, so the remaining pages are
    // known to be queued.
    ASSERT_TRUE(m_gate.WaitForHeld(CPageFetchPool::kMaxConcurrentFetches));
    // A page already on its way (queued or running) is not fetched twice.
    EXPECT_FALSE(Start(m_pool, "p7.html", "/again"));
    EXPECT_FALSE(Start(m_pool, "p0.html", "/again"));
    // With every request held, a short wait must report that work is still pending.
    EXPECT_FALSE(m_pool.WaitAll(50));

    m_gate.Open();
    ASSERT_TRUE(m_pool.WaitAll(20000));
    // The highest number ever held equals the cap, showing the pool never ran more fetches at
    // once.
    EXPECT_EQ(CPageFetchPool::kMaxConcurrentFetches, m_gate.GetMostHeld());
    for (int i = 0; i < kPages; ++i)
    {
        const std::string name = "p" + std::to_string(i) + ".html";
        EXPECT_EQ("<html><body><p>/" + name + "</p></body></html>", ReadFileText(Target(name)));
    }
    EXPECT_EQ(0u, m_server.HitCount("/again"));
}

TEST_F(CPageFetchPoolTest, CancelAllDropsTheQueueAndDiscardsRunningFetchesForGood)
{
    // Capacity is the fetches that can run plus the tasks the queue can hold; one more start must
    // be refused.
    const int capacity =
        CPageFetchPool::kMaxConcurrentFetches + static_cast<int>(CPageFetchPool::kMaxQueuedTasks);
    for (int i = 0; i < capacity; ++i)
    {
        ASSERT_TRUE(Start(m_pool, "p" + std::to_string(i) + ".html")) << i;
        // Each of the first workers takes its task off the queue before the queue fills up.
        if (i < CPageFetchPool::kMaxConcurrentFetches)
        {
            ASSERT_TRUE(m_gate.WaitForHeld(i + 1));
        }
    }
    EXPECT_FALSE(Start(m_pool, "full.html")) << "a full queue skips the page";

    m_pool.CancelAll();
    EXPECT_FALSE(Start(m_pool, "late.html"));
    m_gate.Open();
    ASSERT_TRUE(m_pool.WaitAll(20000));
    // Only the running fetches reached the server; queued tasks were dropped before any request
    // went out.
    EXPECT_EQ(static_cast<std::size_t>(CPageFetchPool::kMaxConcurrentFetches), m_server.Hits().size());
    EXPECT_TRUE(fs::is_empty(Folder())) << "cancelled fetches keep nothing";
    EXPECT_FALSE(Start(m_pool, "late.html")) << "a cancelled pool stays closed";

    // The next frame's pool fetches again.
    CPageFetchPool next;
    EXPECT_TRUE(Start(next, "late.html"));
    ASSERT_TRUE(next.WaitAll(20000));
    EXPECT_TRUE(fs::exists(Target("late.html")));
}

TEST_F(CPageFetchPoolTest, AFetchOutlivingItsPoolEndsAndKeepsNothing)
{
    // The pool is destroyed while its one request is held, then the gate opens and the test waits
    // for the handler to return.
    auto pool = std::make_unique<CPageFetchPool>();
    ASSERT_TRUE(Start(*pool, "orphan.html"));
    ASSERT_TRUE(m_gate.WaitForHeld(1));
    pool.reset();
    m_gate.Open();
    EXPECT_TRUE(m_gate.WaitForHeld(0));
    // The worker discards the page and leaves no temporary file once the answer has come.
    EXPECT_TRUE(quenlark::test::WaitFor([this] { return fs::is_empty(Folder()); }));
}

} // namespace
