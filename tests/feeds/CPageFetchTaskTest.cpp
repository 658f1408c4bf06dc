#include "feeds/CPageFetchTask.h"

#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace
{

using quenlark::test::HttpTestServer;
using quenlark::test::ReadFileText;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;
namespace fs = std::filesystem;

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Holds every request until released, and tells how many were in flight at most.
class CRequestGate
{
public:
    HttpTestServer::Handler Handler()
    {
        return [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(m_mutex);
            m_maxInFlight = std::max(m_maxInFlight, ++m_inFlight);
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
            --m_inFlight;
            response.set_content("<html><body><p>" + request.path + "</p></body></html>", "text/html");
        };
    }
    bool WaitForInFlight(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_inFlight == count; });
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int MaxInFlight()
    {
        std::lock_guard lock(m_mutex);
        return m_maxInFlight;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
    bool m_open = false;
};

class CPageFetchTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetConfig());
        fs::create_directories(Folder());
    }
    void TearDown() override
    {
        m_gate.Open();
        CPageFetchTask::CancelAll();
        EXPECT_TRUE(CPageFetchTask::WaitAll(20000));
        CPageFetchTask::AcceptNewTasks();
        DeleteConfig();
    }

    std::string Folder() const { return m_dir.File("archive"); }
    std::string Target(const std::string& name) const { return Folder() + "/" + name; }
    CDiskFile TargetFile(const std::string& name) const { return CDiskFile(Target(name).c_str()); }

    CXercesPlatformGuard m_guard;
    TempDir m_dir;
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    CRequestGate m_gate;
    HttpTestServer m_server; // after the gate: stopped while the gate still exists
};

TEST_F(CPageFetchTaskTest, RewriteKeepsHeadLinesAndTheBodyWithoutScripts)
{
    struct Case
    {
        const char* name;
        const char* url;
        const char* page;
        const char* expected;
    };
    const Case cases[] = {
        {"whole page", "http://h.example/news/today.html?id=3",
         "<html><head><title>T</title>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         "<meta name=\"description\" content=\"dropped\">\n"
         "<link rel=\"stylesheet\" href=\"s.css\"><link href=\"dropped.css\">\n"
         "<style>p { color: red }</style>\n"
         "<script>var a = \"<b>\";</script>\n"
         "</head><body class=\"main\"><p>Hello <b>world</b></p><br/>\n"
         "<script src=\"x.js\"></script><p>After</p><!-- note --></body></html>",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
         "<base href=\"http://h.example/news/\">\r\n"
         "<link rel=\"stylesheet\" href=\"s.css\">\r\n"
         "<style>\r\np { color: red }\r\n</style>\r\n"
         "<body class=\"main\">\r\n<p>\r\nHello\r\n<b>\r\nworld\r\n</b>\r\n</p>\r\n<br />\r\n"
         "<p>\r\nAfter\r\n</p>\r\n</body>\r\n"},
        {"own base href", "http://h.example/a/b.html",
         "<head><base href=\"http://cdn.example/x\"></head><body>Hi</body>",
         "<base href=\"http://cdn.example/x/\">\r\n<body>\r\nHi\r\n</body>\r\n"},
        {"address cannot leave the base tag", "http://h.example/a\"><script>/p.html", "<body>Hi</body>",
         "<base href=\"http://h.example/a&quot;&gt;&lt;script&gt;/\">\r\n<body>\r\nHi\r\n</body>\r\n"},
        {"not html", "http://h.example/f.txt", "plain text", "<base href=\"http://h.example/\">\r\n"},
    };
    for (const Case& c : cases)
    {
        const std::string path = m_dir.Write("page.html", c.page);
        EXPECT_TRUE(CPageFetchTask::RewritePage(CDiskFile(path.c_str()), c.url)) << c.name;
        EXPECT_EQ(c.expected, ReadFileText(path)) << c.name;
    }
}

TEST_F(CPageFetchTaskTest, FetchedPageReplacesTheTargetWithoutWritingElsewhere)
{
    m_server.ServeText("/story.html", "<html><body><p>Story</p></body></html>", "text/html");
    const std::string outside = m_dir.Write("outside.txt", "untouched");
    fs::create_symlink(outside, Target("linked.html"));

    for (const char* name : {"story.html", "linked.html"})
    {
        CPageFetchTask task(m_server.Url("/story.html").c_str(), TargetFile(name), true);
        task.Run();
        EXPECT_TRUE(task.Succeeded()) << name;
        EXPECT_FALSE(fs::is_symlink(Target(name))) << name;
        EXPECT_EQ("<base href=\"" + m_server.Url("/") +
                      "\">\r\n<body>\r\n<p>\r\nStory\r\n</p>\r\n</body>\r\n",
                  ReadFileText(Target(name)))
            << name;
    }
    EXPECT_EQ("untouched", ReadFileText(outside));
    EXPECT_EQ((std::vector<std::string>{"linked.html", "story.html"}), NamesIn(Folder()));
}

TEST_F(CPageFetchTaskTest, FailedFetchLeavesTheTargetAlone)
{
    const std::string existing = m_dir.Write("archive/old.html", "older copy");
    for (const char* name : {"new.html", "old.html"})
    {
        CPageFetchTask task(m_server.Url("/missing.html").c_str(), TargetFile(name), false);
        task.Run();
        EXPECT_FALSE(task.Succeeded()) << name;
    }
    EXPECT_EQ("older copy", ReadFileText(existing));
    EXPECT_EQ(std::vector<std::string>{"old.html"}, NamesIn(Folder())) << "no temporary file is left";
}

// A page that never ends or never finishes gives its slot back and keeps nothing.
TEST_F(CPageFetchTaskTest, ATricklingOrEndlessPageIsGivenUpAndLeavesNoFile)
{
    m_server.ServeTrickle("/trickle.html", std::string(100, 'x'), 10); // ten seconds
    m_server.ServeEndless("/endless.html", std::string(256 * 1024, 'x'));
    const struct
    {
        const char* path;
        int timeout;
    } cases[] = {
        {"/trickle.html", 1},   // ended by the time-out
        {"/endless.html", 300}, // ended by the size bound
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nDefaultTimeout = c.timeout;
        GetConfig()->SetGeneralSettings(general);
        CPageFetchTask task(m_server.Url(c.path).c_str(), TargetFile("page.html"), false);
        task.Run();
        EXPECT_FALSE(task.Succeeded());
        EXPECT_TRUE(NamesIn(Folder()).empty());
    }
}

TEST_F(CPageFetchTaskTest, PoolFetchesAFewPagesAtATime)
{
    m_server.SetFallback(m_gate.Handler());
    constexpr int kPages = 8;
    for (int i = 0; i < kPages; ++i)
    {
        const std::string name = "p" + std::to_string(i) + ".html";
        EXPECT_TRUE(CPageFetchTask::Start(m_server.Url("/" + name).c_str(), TargetFile(name), false)) << name;
    }
    ASSERT_TRUE(m_gate.WaitForInFlight(CPageFetchTask::kMaxConcurrentFetches));
    // A page already on its way (queued or running) is not fetched twice.
    EXPECT_FALSE(CPageFetchTask::Start(m_server.Url("/again").c_str(), TargetFile("p7.html"), false));
    EXPECT_FALSE(CPageFetchTask::Start(m_server.Url("/again").c_str(), TargetFile("p0.html"), false));
    EXPECT_FALSE(CPageFetchTask::WaitAll(50));

    m_gate.Open();
    ASSERT_TRUE(CPageFetchTask::WaitAll(20000));
    EXPECT_EQ(CPageFetchTask::kMaxConcurrentFetches, m_gate.MaxInFlight());
    for (int i = 0; i < kPages; ++i)
    {
        const std::string name = "p" + std::to_string(i) + ".html";
        EXPECT_EQ("<html><body><p>/" + name + "</p></body></html>", ReadFileText(Target(name)));
    }
    EXPECT_EQ(0u, m_server.HitCount("/again"));
}

TEST_F(CPageFetchTaskTest, CancelAllDropsTheQueueAndDiscardsRunningFetches)
{
    m_server.SetFallback(m_gate.Handler());
    const int capacity =
        CPageFetchTask::kMaxConcurrentFetches + static_cast<int>(CPageFetchTask::kMaxQueuedTasks);
    for (int i = 0; i < capacity; ++i)
    {
        const std::string name = "p" + std::to_string(i) + ".html";
        ASSERT_TRUE(CPageFetchTask::Start(m_server.Url("/" + name).c_str(), TargetFile(name), false)) << name;
        // Each of the first workers takes its task off the queue before the queue fills up.
        if (i < CPageFetchTask::kMaxConcurrentFetches)
        {
            ASSERT_TRUE(m_gate.WaitForInFlight(i + 1));
        }
    }
    EXPECT_FALSE(CPageFetchTask::Start(m_server.Url("/full").c_str(), TargetFile("full.html"), false))
        << "a full queue skips the page";

    CPageFetchTask::CancelAll();
    EXPECT_FALSE(CPageFetchTask::Start(m_server.Url("/late").c_str(), TargetFile("late.html"), false));
    m_gate.Open();
    ASSERT_TRUE(CPageFetchTask::WaitAll(20000));
    EXPECT_EQ(static_cast<std::size_t>(CPageFetchTask::kMaxConcurrentFetches), m_server.Hits().size());
    EXPECT_TRUE(NamesIn(Folder()).empty()) << "cancelled fetches keep nothing";

    CPageFetchTask::AcceptNewTasks();
    EXPECT_TRUE(CPageFetchTask::Start(m_server.Url("/late").c_str(), TargetFile("late.html"), false));
    ASSERT_TRUE(CPageFetchTask::WaitAll(20000));
    EXPECT_TRUE(fs::exists(Target("late.html")));
}

} // namespace
