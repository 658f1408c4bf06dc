#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

#include "dbengine/uActiveXDataObjectExt.h"
#include "feeds/CDbConnectString.h"
#include "feeds/CFeedStore.h"
#include "feeds/FeedMaintenance.h"
#include "foundation/codecs/CMd5Digest.h"
#include "settings/CConfig.h"
#include "tests/support/FifoWait.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ResponseGate.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "web/WebLoginFetch.h"

namespace fs = std::filesystem;
using quenlark::test::HttpTestServer;
using quenlark::test::ResponseGate;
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

// Hex MD5 of the text. The tests use it to predict the base name ReserveTemporaryFile gives a
// URL's temporary file.
std::string Md5Hex(const std::string& text)
{
    CMd5Digest digest(0);
    digest.DigestString(text.c_str());
    CUtf8String hex;
    digest.GetHexDigest(hex);
    return hex.GetString();
}

// Returns an empty vector when the folder is missing or is not a directory, so a temp folder never
// created compares equal to an empty one. The sort makes the result independent of the order the
// directory is iterated in, so it can be compared with literal vectors.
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

// The members are constructed before SetUp runs, in declaration order: m_dir first, then
// m_documents, which points QUENLARK_DOCUMENTS_DIR inside it. The variable is therefore set before
// SetUp recreates the configuration.
class FeedFetchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old configuration is dropped first so that GetConfig builds a fresh one for this
        // test. If none can be made, the ASSERT ends SetUp and the test does not run.
        DeleteConfig();
        ASSERT_NE(nullptr, GetConfig());
        m_tempFolder = GetConfig()->GetTempFolder().GetPath().GetString();
        const std::string folder = GetConfig()->GetSubscriptionFolder().GetPath().GetString();
        fs::create_directories(folder);
        // Every test starts from the template list, overwriting any default.mdb left by an earlier
        // test.
        fs::copy_file(quenlark::test::TemplateDatabase(), folder + "/default.mdb",
                      fs::copy_options::overwrite_existing);
        // Purge everything a feed no longer carries, whatever its age.
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        // The settings are a copy, so the change takes effect only once it is written back with
        // SetGeneralSettings.
        general.bPurgeItemOldThan = false;
        GetConfig()->SetGeneralSettings(general);
    }
    // Dropping the configuration here keeps one test's preference changes from reaching the next
    // test.
    void TearDown() override { DeleteConfig(); }

    // Serves `body` at `path`, recording the temp folder's files as the request arrives.
    void ServeFeed(const std::string& path, const std::string& body)
    {
        // The handler captures body by value because it runs after ServeFeed has returned. The
        // lock is needed because handlers for concurrent requests may push into m_seen from
        // different server threads.
        m_server.Get(path, [this, body](const httplib::Request&, httplib::Response& response) {
            {
                std::lock_guard lock(m_mutex);
                m_seen.push_back(FilesIn(m_tempFolder));
            }
            response.set_content(body, "application/rss+xml");
        });
    }

    // An ASSERT inside this void helper ends only the helper, not the calling test.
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

    // Each count opens its own connection, so it sees whatever the stores under test have already
    // written to default.mdb.
    static int CountRows(const std::string& sql)
    {
        uActiveXDataObjectExt list;
        list.setConnection(CDbConnectString("default.mdb").GetString(), "default.mdb", "", "");
        return list.executeCount(sql.c_str());
    }
    static int CountItems(const std::string& feed)
    {
        return CountRows("SELECT * FROM item WHERE feed='" + feed + "'");
    }

    TempDir m_dir;
    // This must be declared after m_dir, because m_dir.File is called while this member is being
    // constructed.
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    HttpTestServer m_server;
    std::string m_tempFolder;
    std::mutex m_mutex;
    // Holds one sorted temp-folder listing per request the ServeFeed handlers answered, in arrival
    // order, guarded by m_mutex.
    std::vector<std::vector<std::string>> m_seen; // temp folder listing per request
};

TEST_F(FeedFetchTest, AFileUrlIsParsedWhereItLies)
{
    // The feed is written into the test's own folder, not the temp folder. The file must still
    // exist afterwards, and the temp folder must stay empty, which shows the document was parsed
    // in place rather than copied.
    const std::string path = m_dir.Write("local.xml", Rss({{"One", "http://127.0.0.1:1/1"}}));
    CFeedStore store;
    ASSERT_TRUE(store.FetchAndParse(("file://" + path).c_str(), 0, false, false));
    ASSERT_EQ(1u, store.GetItems().size());
    EXPECT_STREQ("One", store.GetItems()[0].title.GetString());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(FilesIn(m_tempFolder).empty());
}

// A "file://" feed naming a FIFO, a folder or a device is refused at once, saying why.
TEST_F(FeedFetchTest, AFileUrlReadsOnlyARegularFile)
{
    // The FIFO is given no writer. Each of the three fetches runs inside EndsWithoutAWriter on
    // this FIFO, and the test expects it to return true for every path.
    const std::string fifo = m_dir.File("feed.fifo");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string folder = m_dir.File("folder.xml");
    fs::create_directory(folder);
    for (const std::string& path : {fifo, folder, std::string("/dev/zero")})
    {
        SCOPED_TRACE(path);
        CFeedStore store;
        bool parsed = true;
        // Anything the fetch prints to stderr is captured and thrown away so it does not clutter
        // the test output. Only the store's status and error text are checked.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(quenlark::test::EndsWithoutAWriter(
            fifo, [&] { parsed = store.FetchAndParse(("file://" + path).c_str(), 0, false, false); }));
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(parsed);
        // Refusing a non-regular file counts as a parse failure, not a download failure.
        EXPECT_EQ(CFeedStore::kStatusParseFailed, store.GetStatus());
        EXPECT_NE(std::string(store.GetErrorText().GetString()).find("not a regular file"), std::string::npos)
            << store.GetErrorText().GetString();
        EXPECT_TRUE(store.GetItems().empty());
    }
}

TEST_F(FeedFetchTest, AWebFeedIsFetchedIntoMemoryAndParsedWithoutATemporaryFile)
{
    // The server answers with two items.
    ServeFeed("/feed.xml", Rss({{"One", "http://127.0.0.1:1/1"}, {"Two", "http://127.0.0.1:1/2"}}));
    const std::string url = m_server.Url("/feed.xml");

    CFeedStore fetched;
    ASSERT_TRUE(fetched.FetchAndParse(url.c_str(), 0, false, false));
    EXPECT_EQ(2u, fetched.GetItems().size());
    // The constructor taking a URL fetches the same way (with the log-in road).
    CFeedStore constructed(url.c_str(), false);
    EXPECT_EQ(2u, constructed.GetItems().size());

    // There is one request per fetch: the explicit FetchAndParse and the constructor. Every
    // listing taken while the server answered is empty, so neither fetch wrote a temporary file.
    ASSERT_EQ(2u, m_seen.size());
    for (const auto& seen : m_seen)
    {
        EXPECT_EQ(std::vector<std::string>{}, seen);
    }
    EXPECT_TRUE(FilesIn(m_tempFolder).empty());
}

// What still takes a temporary file (a page opened from the browser pane) gets one of its own,
// beside a leftover and beside another taken for the same address.
TEST_F(FeedFetchTest, ATemporaryFileIsReservedUnderTheNextFreeNumber)
{
    // The URL is never requested; it is used only to derive the digest name.
    const std::string url = m_server.Url("/page.html");
    const std::string digest = Md5Hex(url);
    fs::create_directories(m_tempFolder);
    {
        // This is a leftover named by the bare digest, which the reservation must step past. The
        // temporary stream is closed at the end of the statement, before any reservation is made.
        std::ofstream(m_tempFolder + "/" + digest) << "left by a crash";
    }
    CDiskFile first;
    CDiskFile second;
    CUtf8String error;
    ASSERT_TRUE(ReserveTemporaryFile(url.c_str(), first, error)) << error.GetString();
    ASSERT_TRUE(ReserveTemporaryFile(url.c_str(), second, error)) << error.GetString();
    // Numbering starts at .1 because the bare name is taken. The second reservation gets .2
    // because the first file is still on disk.
    EXPECT_EQ(m_tempFolder + "/" + digest + ".1", first.GetPath().GetString());
    EXPECT_EQ(m_tempFolder + "/" + digest + ".2", second.GetPath().GetString());
    // The leftover file is neither removed nor reused.
    EXPECT_EQ((std::vector<std::string>{digest, digest + ".1", digest + ".2"}), FilesIn(m_tempFolder));
}

TEST_F(FeedFetchTest, TwoFetchesOfOneUrlAtOnceBothParse)
{
    // Both requests are held until both have arrived, so both fetches are under way at once.
    ResponseGate gate;
    const std::string body = Rss({{"One", "http://127.0.0.1:1/1"}});
    // Holding wraps the handler, so the response waits until the gate is opened.
    m_server.Get("/feed.xml",
                 gate.Holding([this, body](const httplib::Request&, httplib::Response& response) {
                     {
                         std::lock_guard lock(m_mutex);
                         m_seen.push_back(FilesIn(m_tempFolder));
                     }
                     response.set_content(body, "application/rss+xml");
                 }));
    const std::string url = m_server.Url("/feed.xml");

    // The counter is atomic because both fetch threads may increment it.
    std::atomic<int> parsed{0};
    auto fetch = [&] {
        CFeedStore store;
        if (store.FetchAndParse(url.c_str(), 0, false, false) && store.GetItems().size() == 1)
        {
            ++parsed;
        }
    };
    std::thread first(fetch);
    std::thread second(fetch);
    // The gate opens only after both requests have arrived. Otherwise one fetch could finish
    // before the other started, and the test would not prove that two fetches overlapped.
    EXPECT_TRUE(gate.WaitForArrivals(2));
    gate.Open();
    first.join();
    second.join();

    EXPECT_EQ(2, parsed.load());
    ASSERT_EQ(2u, m_seen.size());
    EXPECT_EQ(std::vector<std::string>{}, m_seen[0]);
    EXPECT_TRUE(FilesIn(m_tempFolder).empty());
}

TEST_F(FeedFetchTest, FailuresLeaveNothingBehind)
{
    // No handler is registered for this path, so the server answers 404.
    const std::string missing = m_server.Url("/missing.xml"); // 404
    CFeedStore web;
    EXPECT_FALSE(web.FetchAndParse(missing.c_str(), 0, false, false));
    EXPECT_EQ(CFeedStore::kStatusDownloadFailed, web.GetStatus());
    // rfind with position 0 equal to 0 is a prefix test: the text must start with "Failed to
    // download <url>: ".
    EXPECT_EQ(std::string(web.GetErrorText().GetString()).rfind("Failed to download " + missing + ": ", 0),
              0u);
    EXPECT_TRUE(FilesIn(m_tempFolder).empty());

    // A local file that does not exist is not reported.
    CFeedStore local;
    EXPECT_FALSE(local.FetchAndParse(("file://" + m_dir.File("none.xml")).c_str(), 0, false, false));
    EXPECT_EQ(CFeedStore::kStatusOk, local.GetStatus());
    EXPECT_TRUE(local.GetErrorText().IsEmpty());
}

// "Failed to download <url>" is followed by what the fetch itself says went wrong.
TEST_F(FeedFetchTest, AFailedFetchSaysWhy)
{
    // The body holds 20000 items. It is used again at the end, where all 20000 must be parsed even
    // though the temp folder cannot be created.
    const std::string big = Rss(Items(20000, {"Title", "http://127.0.0.1:1/x"}));
    m_server.Get("/big.xml", [big](const httplib::Request&, httplib::Response& response) {
        response.set_content(big, "application/rss+xml");
    });
    // What the fetch says on its own when it fails.
    const auto fetchAlone = [this](const std::string& url, bool withLogin) {
        CUtf8String why;
        EXPECT_FALSE(DownloadWithLogin(url.c_str(), CDiskFile(m_dir.File("alone").c_str()), 5, nullptr,
                                       withLogin, false, &why));
        EXPECT_FALSE(why.IsEmpty());
        return std::string(why.GetString());
    };
    struct Case
    {
        const char* name;
        std::string url;
        bool withLogin;
    };
    // There are three cases: a 404 with and without the log-in road, and port 1 on the loopback
    // address, where nothing is listening.
    const Case cases[] = {
        {"server error", m_server.Url("/missing.xml"), false},
        {"server error on the log-in road", m_server.Url("/missing.xml"), true},
        {"nothing listening", "http://127.0.0.1:1/feed.xml", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFeedStore store;
        EXPECT_FALSE(store.FetchAndParse(c.url.c_str(), 5, c.withLogin, false));
        EXPECT_EQ(CFeedStore::kStatusDownloadFailed, store.GetStatus());
        EXPECT_EQ("Failed to download " + c.url + ": " + fetchAlone(c.url, c.withLogin),
                  store.GetErrorText().GetString());
    }

    // A feed past the bound of a fetched text is refused, saying so, whichever road it takes.
    m_server.Get("/endless.xml", [](const httplib::Request&, httplib::Response& response) {
        // The provider writes another 256 KiB chunk on every call and never ends the body. The
        // chunk is static so it is built only once. The fetch must stop at its own size bound, and
        // the test expects the text for the 64 MB limit.
        response.set_chunked_content_provider("application/rss+xml",
                                              [](std::size_t, httplib::DataSink& sink) {
                                                  static const std::string chunk(256 * 1024, '<');
                                                  return sink.write(chunk.data(), chunk.size());
                                              });
    });
    const std::string endless = m_server.Url("/endless.xml");
    // The size bound must hold on both roads, with and without the log-in.
    for (const bool withLogin : {false, true})
    {
        SCOPED_TRACE(withLogin ? "endless, with log-in" : "endless");
        CFeedStore store;
        EXPECT_FALSE(store.FetchAndParse(endless.c_str(), 5, withLogin, false));
        EXPECT_EQ(CFeedStore::kStatusDownloadFailed, store.GetStatus());
        EXPECT_EQ("Failed to download " + endless + ": The server's answer is larger than the limit of 64 MB",
                  store.GetErrorText().GetString());
    }

    // A temp folder that cannot be made no longer stands in a feed's way: a file stands where it
    // belongs.
    const std::string url = m_server.Url("/big.xml");
    // The temp folder is replaced by a regular file of the same name, so the folder cannot be
    // created. The fetch must still succeed because a web feed no longer needs a temporary file.
    fs::remove_all(m_tempFolder);
    {
        std::ofstream(m_tempFolder) << "in the way";
    }
    CFeedStore blocked;
    EXPECT_TRUE(blocked.FetchAndParse(url.c_str(), 5, false, false)) << blocked.GetErrorText().GetString();
    EXPECT_EQ(20000u, blocked.GetItems().size());
    // The blocking file is removed so it does not stay where the temp folder belongs after this
    // test.
    fs::remove(m_tempFolder);
}

TEST_F(FeedFetchTest, ATimeoutOfZeroUsesThePreference)
{
    CGeneralSettings general = GetConfig()->GetGeneralSettings();
    // The preference is one second, and the server waits 1600 ms before answering. Passing a
    // time-out of 0 must apply the preference, so the fetch fails under 1500 ms, before any reply
    // could arrive.
    general.nDefaultTimeout = 1;
    GetConfig()->SetGeneralSettings(general);
    m_server.Get("/slow.xml", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        response.set_content(Rss({}), "application/rss+xml");
    });
    CFeedStore store;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store.FetchAndParse(m_server.Url("/slow.xml").c_str(), 0, false, false));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(CFeedStore::kStatusDownloadFailed, store.GetStatus());
}

// A refresh of one feed from the window waits for a silent server as long as the preference says,
// not for a shorter bound of the transfer's own, and says that it timed out.
TEST_F(FeedFetchTest, ASilentServerFailsAtThePreferencesTimeOut)
{
    // Twelve seconds is longer than any shorter bound of the transfer's own, so a fetch cut off at
    // such a bound would end too early for the check below.
    constexpr int kTimeoutSeconds = 12;
    CGeneralSettings general = GetConfig()->GetGeneralSettings();
    general.nDefaultTimeout = kTimeoutSeconds;
    GetConfig()->SetGeneralSettings(general);
    // Shared with the server's thread, which may still be winding down after the test.
    const auto released = std::make_shared<std::atomic<bool>>(false);
    struct Release
    {
        std::shared_ptr<std::atomic<bool>> flag;
        ~Release() { *flag = true; }
    } release{released};
    m_server.Get("/silent.xml", [released](const httplib::Request&, httplib::Response& response) {
        for (int i = 0; i < 600 && !released->load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        response.set_content(Rss({}), "application/rss+xml");
    });
    const std::string url = m_server.Url("/silent.xml");
    // The feed is subscribed with one item, so the test can check that a failed refresh purges
    // nothing.
    Subscribe(url, {{"Kept", "http://127.0.0.1:1/kept"}});

    CFeedStore store;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store.RefreshAndPurge(url.c_str(), "default.mdb", false));
    // The refresh must have waited at least 11.5 s, the full 12-second preference less a 500 ms
    // margin.
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(kTimeoutSeconds * 1000 - 500));
    const std::string error = store.GetErrorText().GetString();
    EXPECT_EQ(error.rfind("Failed to download " + url + ": The transfer timed out", 0), 0u) << error;
    // The failure must be reported as a time-out, not as a transfer judged too slow.
    EXPECT_EQ(error.find("too slow"), std::string::npos) << error;
    EXPECT_EQ(1, CountItems(url));
}

TEST_F(FeedFetchTest, RefreshAndPurgePurgesOnlyAfterASuccessfulFetch)
{
    const std::string a = m_server.Url("/a.xml");
    const std::string gone = m_server.Url("/gone.xml"); // 404
    // Feed a holds A1 and A2 but now serves only A2, so a successful refresh purges A1 and leaves
    // 1. Feed gone answers 404, so G1 must stay.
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
    // The list refresh reports true even though one of its feeds failed.
    EXPECT_TRUE(store.RefreshListAndPurge("default.mdb", false));
    EXPECT_EQ(1, CountItems(a));
    // A feed that comes back empty purges nothing, even after another feed was loaded.
    EXPECT_EQ(1, CountItems(empty));
    EXPECT_EQ(1, CountItems(gone));
}

// A response the server closes part way, without a Content-Length (so that the transfer itself
// cannot tell it is short): the document reaches the parser cut off in item 11 of 50. Every caller
// that purges must leave the items past the cut, their enclosure rows and downloaded files alone.
TEST_F(FeedFetchTest, AFeedCutOffPartWayPurgesNothing)
{
    // Each item starts on a new line so the parser's error line can be predicted. Item 30 carries
    // an enclosure, which sits past the cut.
    std::string whole = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>Feed</title>";
    for (int i = 1; i <= 50; ++i)
    {
        const std::string n = std::to_string(i);
        whole += "\n<item><title>Story " + n + "</title><link>http://127.0.0.1:1/story/" + n + "</link>";
        if (i == 30)
        {
            whole += "<enclosure url=\"http://127.0.0.1:1/story-30.mp3\" length=\"4\" type=\"audio/mpeg\"/>";
        }
        whole += "</item>";
    }
    whole += "\n</channel></rss>\n";
    // The cut keeps four characters of "Story 11", so the document ends inside item 11's title.
    // The cut text has 12 newlines (one after the XML declaration, one before each of items 1 to
    // 11), so cutLine is "13".
    const std::string cut = whole.substr(0, whole.find("Story 11") + 4);
    const std::string cutLine = std::to_string(std::count(cut.begin(), cut.end(), '\n') + 1);

    CGeneralSettings general = GetConfig()->GetGeneralSettings();
    // Auto-purge is turned on so the maintenance job also purges, like the other two callers.
    general.bAutoPurge = true;
    GetConfig()->SetGeneralSettings(general);
    const std::string library = GetConfig()->GetLibraryFolder().GetPath().GetString();
    const std::string subscription = GetConfig()->GetSubscriptionFolder().GetPath().GetString();

    struct Caller
    {
        const char* name;
        // Refreshes the feed and purges; returns the store's error text.
        std::function<std::string(const std::string& feed)> refreshAndPurge;
        // The job builds its own store, so it cannot return an error text; its lambda returns an
        // empty string and errorReadable is false.
        bool errorReadable; // the job's store is its own
    };
    const Caller callers[] = {
        {"the refresh job",
         [](const std::string&) {
             CFeedMaintenancePass pass;
             uActiveXDataObjectExt engine;
             RunFeedMaintenance(pass, engine, "default.mdb", nullptr, nullptr, nullptr, nullptr, false, false,
                                false);
             return std::string();
         },
         false},
        {"RefreshAndPurge",
         [](const std::string& feed) {
             // The user asked for this one: the refused purge is shown, with the parse's error.
             quenlark::test::RecordingMessageBox messages;
             CFeedStore store;
             // With showErrors true, exactly one message box must appear, and its text must equal
             // the store's error text.
             EXPECT_FALSE(store.RefreshAndPurge(feed.c_str(), "default.mdb", /*showErrors=*/true));
             EXPECT_EQ(std::vector<std::string>{store.GetErrorText().GetString()}, messages.Texts());
             return std::string(store.GetErrorText().GetString());
         },
         true},
        {"RefreshListAndPurge",
         [](const std::string&) {
             CFeedStore store;
             // The list refresh reports true even though the feed's document was cut off.
             EXPECT_TRUE(store.RefreshListAndPurge("default.mdb", false));
             return std::string(store.GetErrorText().GetString());
         },
         true},
    };
    for (const Caller& caller : callers)
    {
        SCOPED_TRACE(caller.name);
        // Each caller starts from a fresh list, so what an earlier caller did or failed to do does
        // not carry over.
        fs::copy_file(quenlark::test::TemplateDatabase(), subscription + "/default.mdb",
                      fs::copy_options::overwrite_existing);
        const std::string feed = m_server.Url("/cut.xml");
        // A full refresh first: 50 items, the enclosure's row and its downloaded file.
        m_server.Get("/cut.xml", [whole](const httplib::Request&, httplib::Response& response) {
            response.set_content(whole, "application/rss+xml");
        });
        {
            CFeedStore store;
            ASSERT_TRUE(store.FetchAndParse(feed.c_str(), 5, false, false));
            // The channel's link is set to the URL the feed was fetched from, so the stored items
            // are filed under the URL that CountItems queries.
            store.GetChannel().link = feed.c_str();
            ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
            // This records a local file of 4 bytes for item 30's enclosure. The file written below
            // holds "tune", which is 4 bytes.
            ASSERT_TRUE(store.SetEnclosureFile("http://127.0.0.1:1/story/30", "Feed/story-30.mp3", 4));
        }
        fs::create_directories(library + "/Feed");
        {
            std::ofstream(library + "/Feed/story-30.mp3") << "tune";
        }
        ASSERT_EQ(50, CountItems(feed));

        m_server.Get("/cut.xml", [cut](const httplib::Request&, httplib::Response& response) {
            // The provider is set without a length, so the response carries no Content-Length and
            // the client cannot tell from the transfer that it is short.
            response.set_content_provider("application/rss+xml", [cut](std::size_t, httplib::DataSink& sink) {
                sink.write(cut.data(), cut.size());
                return false; // and the connection closes
            });
        });
        // The hit count is taken before and after the call, so the test proves each caller made
        // exactly one request for the cut document.
        const std::size_t hits = m_server.HitCount("/cut.xml");
        const std::string error = caller.refreshAndPurge(feed);
        ASSERT_EQ(hits + 1, m_server.HitCount("/cut.xml"));

        // None of the 50 items, nor the enclosure row or its file, may be purged after the cut
        // document.
        EXPECT_EQ(50, CountItems(feed));
        EXPECT_EQ(1, CountRows("SELECT * FROM enclosure WHERE feed='http://127.0.0.1:1/story/30' AND "
                               "localfile='Feed/story-30.mp3'"));
        EXPECT_TRUE(fs::exists(library + "/Feed/story-30.mp3"));
        if (caller.errorReadable)
        {
            // The error must name the line of the cut, 13 here. The column is not checked.
            EXPECT_EQ(error.rfind("Failed to load/parse XML Document (line " + cutLine + ", column ", 0), 0u)
                << error;
        }
    }
}

} // namespace
