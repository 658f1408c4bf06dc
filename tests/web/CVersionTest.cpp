/*
 * Tests CVersion and CVersionFileTask. CVersion is a major, minor and release triple that compares
 * field by field and can be read from dotted text, from a key=value version file, or from the
 * built-in project version. CVersionFileTask downloads a version file on its own thread and posts
 * one WM_APP_VERSION_CHECKED message to a CFrameMessageQueue. The task tests use a local HTTP
 * server, sometimes behind a ResponseGate that holds the answer until it is opened, so cancelling
 * and destroying can be tried while a fetch hangs. Settings are read through GetConfig and dropped
 * with DeleteConfig around each task test.
 */
#include "web/CVersion.h"
#include "foundation/messaging/CFrameMessageQueue.h"
#include "foundation/messaging/FrameMessages.h"
#include "foundation/transfer/CUrlTransfer.h"
#include "settings/CConfig.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ResponseGate.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "web/CVersionFileTask.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <regex>
#include <string>
#include <thread>

using quenlark::test::HttpTestServer;
using quenlark::test::ReadFileText;
using quenlark::test::ResponseGate;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

// gtest finds this through argument-dependent lookup, so failed comparisons show a version as
// "major.minor.release".
void PrintTo(const CVersion& version, std::ostream* out)
{
    *out << version.GetMajor() << '.' << version.GetMinor() << '.' << version.GetRelease();
}

namespace
{

TEST(CVersionTest, ComparesByMajorThenMinorThenRelease)
{
    struct Case
    {
        CVersion a;
        CVersion b;
        int expected; // sign of a <=> b
    };
    const Case cases[] = {
        {CVersion(0, 15, 1), CVersion(0, 15, 0), 1}, {CVersion(0, 15, 0), CVersion(0, 15, 0), 0},
        {CVersion(1, 0, 0), CVersion(0, 99, 99), 1}, {CVersion(0, 2, 0), CVersion(0, 10, 0), -1},
        {CVersion(2, 0, 9), CVersion(2, 1, 0), -1},  {CVersion(), CVersion(0, 0, 0), 0},
    };
    for (const Case& c : cases)
    {
        // The <=> result is reduced to a sign. The cases fix two rules: major outweighs everything
        // after it (1.0.0 > 0.99.99), and parts compare as numbers, not text (0.2.0 < 0.10.0).
        const auto order = c.a <=> c.b;
        const int sign = order < 0 ? -1 : order > 0 ? 1 : 0;
        EXPECT_EQ(c.expected, sign) << ::testing::PrintToString(c.a) << " vs "
                                    << ::testing::PrintToString(c.b);
        // Equality must agree with the ordering: == is true exactly when <=> gives zero.
        EXPECT_EQ(c.expected == 0, c.a == c.b);
    }
}

// Each dot-separated part gives its leading number: "3abc" reads 3, and parts after the third are
// ignored. Missing parts are 0. Null, empty or non-numeric text gives 0.0.0. A part beyond the int
// range counts as no number and gives 0, while 2147483647 itself is kept.
TEST(CVersionTest, ReadsDottedTextLeniently)
{
    const struct
    {
        const char* text;
        CVersion expected;
    } cases[] = {
        {"0.15.1", CVersion(0, 15, 1)},
        {"1.2", CVersion(1, 2, 0)},
        {"7", CVersion(7, 0, 0)},
        {"", CVersion()},
        {nullptr, CVersion()},
        {"x.y.z", CVersion()},
        {"3abc.4.5", CVersion(3, 4, 5)},
        {"1.2.3.4", CVersion(1, 2, 3)},
        {"99999999999999999999.1.2", CVersion(0, 1, 2)}, // too big for an int: not a number
        {"2147483647.0.0", CVersion(2147483647, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CVersion(c.text)) << (c.text ? c.text : "(null)");
}

// Reads the project() VERSION from the CMakeLists.txt two folders above the test data folder.
// kBuiltInText must equal it, and parsing it must give BuiltIn().
TEST(CVersionTest, BuiltInVersionIsTheProjectVersion)
{
    const std::string cmake = ReadFileText(quenlark::test::TestDataFolder() + "/../../CMakeLists.txt");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(cmake, match, std::regex(R"(project\(Quenlark VERSION ([0-9.]+))")));
    EXPECT_EQ(match[1].str(), CVersion::kBuiltInText);
    EXPECT_EQ(CVersion(match[1].str().c_str()), CVersion::BuiltIn());
}

// Whether a version file offers an update over 0.15.0, and the version it gives.
TEST(CVersionTest, ReadsVersionFilesAndDecidesOnTheUpdate)
{
    // Each case also checks that offering an update is simply version > current.
    const CVersion current(0, 15, 0);
    // Lines are key=value, and only exact lower-case keys at the start of a line count. Unknown
    // lines are ignored, CR LF endings work, and absent keys stay 0. Values take their leading
    // digits: "4junk" reads 4. "-1" is kept as -1, while a number too big for an int reads 0.
    const struct
    {
        const char* name;
        std::string content;
        CVersion expected;
    } cases[] = {
        {"newer release", "major=0\nminor=15\nrelease=1\n", CVersion(0, 15, 1)},
        {"same", "major=0\nminor=15\nrelease=0\n", CVersion(0, 15, 0)},
        {"no release line", "major=1\nminor=0\n", CVersion(1, 0, 0)},
        {"CR LF, other lines, any order", "# latest\r\nrelease=3\r\nname=x\r\nminor=16\r\nmajor=0\r\n",
         CVersion(0, 16, 3)},
        {"no final newline", "minor=20", CVersion(0, 20, 0)},
        {"keys are case-sensitive and start the line", "Major=5\n major=6\nminor = 7\n", CVersion()},
        {"junk values", "major=abc\nminor=\nrelease=4junk\n", CVersion(0, 0, 4)},
        {"huge and negative values", "major=99999999999999999999\nminor=-1\n", CVersion(0, -1, 0)},
        {"an HTML error page", "<html><body>Not found</body></html>", CVersion()},
        {"binary", std::string("\0\xff\xfe=major=9\0", 12), CVersion()},
        {"empty", "", CVersion()},
    };
    TempDir dir;
    for (const auto& c : cases)
    {
        // Each case overwrites the same version.txt before reading it through a CDiskFile.
        const std::string path = dir.Write("version.txt", c.content);
        const CVersion version{CDiskFile(path.c_str())};
        EXPECT_EQ(c.expected, version) << c.name;
        EXPECT_EQ(c.expected > current, version > current) << c.name;
    }
    // A missing file reads as 0.0.0, which is never greater than the current version, so no update
    // is offered.
    EXPECT_EQ(CVersion(), CVersion(CDiskFile(dir.File("missing.txt").c_str()))) << "a missing file is 0.0.0";
}

class CVersionFileTaskTest : public ::testing::Test
{
protected:
    void SetUp() override { DeleteConfig(); }
    // The gate opens first so that a fetch still held by the server can finish before the settings
    // are dropped.
    void TearDown() override
    {
        m_gate.Open();
        DeleteConfig();
    }

    // Serves the version script through the gate.
    void ServeGated(const std::string& body) { m_server.Get(kScript, m_gate.Holding(body, "text/plain")); }

    static constexpr const char* kScript = "/cgi-bin/GetVersion.cgi";
    TempDir m_dir;
    // Declared after m_dir because its initializer calls m_dir.File, and members are built in
    // declaration order. The same holds for m_target.
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    HttpTestServer m_server;
    ResponseGate m_gate;
    // The queue the task posts to. Tests take messages with WaitTake and check that none are left
    // over with GetCount.
    CFrameMessageQueue m_frame;
    CDiskFile m_target{m_dir.File(CVersion::kFileName).c_str()};
};

// Status 200 with a non-empty body posts wParam 1 and leaves a file that reads back as a version.
// An empty body, 404 or 500 posts 0. Every case posts exactly one message, with no text.
TEST_F(CVersionFileTaskTest, PostsWhetherANonEmptyVersionFileCame)
{
    const struct
    {
        int status;
        std::string body;
        std::intptr_t expected;
    } cases[] = {
        {200, "major=9\nminor=1\n", 1},
        {200, "", 0},
        {404, "major=9\n", 0},
        {500, "major=9\n", 0},
    };
    for (const auto& c : cases)
    {
        // The target is deleted first so the 200 case reads the file written now, not one left by
        // an earlier case.
        m_target.Delete();
        // c is captured by value, so the handler keeps its own status and body after the loop
        // moves on.
        m_server.Get(kScript, [c](const httplib::Request&, httplib::Response& response) {
            response.status = c.status;
            response.set_content(c.body, "text/plain");
        });
        CVersionFileTask task(m_server.Url(kScript).c_str(), m_target, &m_frame);
        ASSERT_TRUE(task.IsStarted());
        const auto message = m_frame.WaitTake(10000);
        ASSERT_TRUE(message.has_value()) << c.status;
        EXPECT_EQ(FrameMessages::WM_APP_VERSION_CHECKED, message->message);
        EXPECT_EQ(c.expected, message->wParam) << c.status << " " << c.body;
        EXPECT_TRUE(message->text.IsEmpty());
        EXPECT_TRUE(task.Join(10000));
        EXPECT_EQ(0u, m_frame.GetCount()) << "one message per check";
        if (c.expected == 1)
        {
            EXPECT_EQ(CVersion(9, 1, 0), CVersion(m_target));
        }
    }
    // A failed connection still ends in exactly one posted message, with wParam 0.
    CVersionFileTask unreachable("http://127.0.0.1:1/cgi-bin/GetVersion.cgi", m_target, &m_frame);
    const auto message = m_frame.WaitTake(10000);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(0, message->wParam);
}

// Both answers must post 0 and leave neither the target nor its resume marker file. The trickle is
// slow enough that a one-second time-out ends it. The endless answer keeps sending, so with a
// 300-second time-out only the size bound can stop it within the 60-second wait.
TEST_F(CVersionFileTaskTest, ATricklingOrEndlessAnswerFailsAndLeavesNoFile)
{
    m_server.ServeTrickle("/trickle", "major=9\n" + std::string(100, '#'), 10); // eleven seconds
    m_server.ServeEndless("/endless", "major=9\n" + std::string(256 * 1024, '#'));
    const struct
    {
        const char* path;
        int timeout;
    } cases[] = {
        {"/trickle", 1},   // ended by the time-out
        {"/endless", 300}, // ended by the size bound
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // The time-out is written to the settings before the task is built, so this case's fetch
        // runs under it.
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nDefaultTimeout = c.timeout;
        GetConfig()->SetGeneralSettings(general);
        CVersionFileTask task(m_server.Url(c.path).c_str(), m_target, &m_frame);
        const auto message = m_frame.WaitTake(60000);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(0, message->wParam);
        EXPECT_TRUE(task.Join(10000));
        EXPECT_FALSE(m_target.Exists());
        EXPECT_FALSE(CDiskFile::FileExists(
            (std::string(m_target.GetPath().GetString()) + CUrlTransfer::kResumeMarkerSuffix).c_str()));
    }
}

// Join(50) failing shows the thread is still inside the fetch. Cancel is called before the gate
// opens, so the fetch finishes after cancelling and must post nothing.
TEST_F(CVersionFileTaskTest, CancelledTaskPostsNothing)
{
    ServeGated("major=9\n");
    CVersionFileTask task(m_server.Url(kScript).c_str(), m_target, &m_frame);
    ASSERT_TRUE(m_gate.WaitForArrivals(1));
    EXPECT_FALSE(task.Join(50)) << "the fetch is still waiting for the server";
    task.Cancel();
    m_gate.Open();
    EXPECT_TRUE(task.Join(10000));
    EXPECT_EQ(0u, m_frame.GetCount());
}

// Destroying the task must return within kShutdownWaitMilliseconds plus one second of slack, even
// while the server holds the answer.
TEST_F(CVersionFileTaskTest, DestroyingAHangingTaskWaitsABoundedTimeAndPostsNothingLater)
{
    ServeGated("major=9\n");
    auto task = std::make_unique<CVersionFileTask>(m_server.Url(kScript).c_str(), m_target, &m_frame);
    ASSERT_TRUE(m_gate.WaitForArrivals(1));
    const auto start = std::chrono::steady_clock::now();
    task.reset();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::milliseconds(CVersionFileTask::kShutdownWaitMilliseconds + 1000));

    // The fetch, now on its own, completes; it must neither post nor touch the destroyed task.
    m_gate.Open();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // After the gate opens, the abandoned fetch still writes the file. The loop polls for it for
    // up to ten seconds.
    while (m_target.GetSize() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(m_target.GetSize(), 0);
    // Waits 200 ms for any late message. None may arrive.
    EXPECT_FALSE(m_frame.WaitTake(200).has_value());
}

} // namespace
