/*
 * Tests a single page fetch task and its static rewrite step. RewritePage reduces a saved HTML
 * file to a base tag and a few head lines: the content-type meta, the stylesheet link and style
 * blocks. The body follows without scripts or comments, with each tag and text run on its own
 * CRLF-ended line. The fetch tests run the task synchronously against a local server. A success
 * replaces the target, even a symbolic link, while a failure, a time-out or the size bound leaves
 * no new file.
 */
#include "feeds/CPageFetchTask.h"

#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using quenlark::test::HttpTestServer;
using quenlark::test::ReadFileText;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;
namespace fs = std::filesystem;

// The names are sorted so comparisons do not depend on directory iteration order.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CPageFetchTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetConfig());
        fs::create_directories(Folder());
    }
    void TearDown() override { DeleteConfig(); }

    std::string Folder() const { return m_dir.File("archive"); }
    std::string Target(const std::string& name) const { return Folder() + "/" + name; }
    CDiskFile TargetFile(const std::string& name) const { return CDiskFile(Target(name).c_str()); }

    // Declared first, the guard is constructed before and destroyed after every other member of
    // the fixture.
    CXercesPlatformGuard m_guard;
    TempDir m_dir;
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    HttpTestServer m_server;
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
    // The base is the page address up to its last slash with the query dropped, so today.html?id=3
    // under news gives the news folder. A page's own base wins and gains a trailing slash. Quotes
    // and angle brackets are entity-escaped so the address cannot leave the attribute, and text
    // that is not HTML yields only the base line.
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
        // The same file is rewritten in place for every case, so each case starts from fresh
        // contents.
        const std::string path = m_dir.Write("page.html", c.page);
        EXPECT_TRUE(CPageFetchTask::RewritePage(CDiskFile(path.c_str()), c.url)) << c.name;
        EXPECT_EQ(c.expected, ReadFileText(path)) << c.name;
    }
}

TEST_F(CPageFetchTaskTest, FetchedPageReplacesTheTargetWithoutWritingElsewhere)
{
    m_server.ServeText("/story.html", "<html><body><p>Story</p></body></html>", "text/html");
    const std::string outside = m_dir.Write("outside.txt", "untouched");
    // The target name is a link to a file outside the archive, to show that the fetch replaces the
    // link rather than writing through it.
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
    // Only the two targets remain, so no temporary file was left behind.
    EXPECT_EQ((std::vector<std::string>{"linked.html", "story.html"}), NamesIn(Folder()));
}

TEST_F(CPageFetchTaskTest, FailedFetchLeavesTheTargetAlone)
{
    const std::string existing = m_dir.Write("archive/old.html", "older copy");
    for (const char* name : {"new.html", "old.html"})
    {
        // The server serves nothing at this path, so the fetch fails for a new target and for one
        // that already exists.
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
    // Sends its hundred bytes slowly; the endless path keeps sending 256 KiB chunks.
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
        // The task takes its time-out from the general settings, so each case sets it before the
        // task is created.
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nDefaultTimeout = c.timeout;
        GetConfig()->SetGeneralSettings(general);
        CPageFetchTask task(m_server.Url(c.path).c_str(), TargetFile("page.html"), false);
        task.Run();
        EXPECT_FALSE(task.Succeeded());
        // The folder must be empty, so neither the target nor a temporary file was left.
        EXPECT_TRUE(NamesIn(Folder()).empty());
    }
}

} // namespace
