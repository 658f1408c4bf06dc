/*
 * Checks how CFeedStore treats enclosures, favicons and archived item pages, using a real list
 * file copied from a template and a local HTTP test server. SetUp rebuilds the configuration,
 * copies in an empty default.mdb, turns off the auto-download preference and the age-based purge,
 * and serves a favicon and a torrent body. The helpers HoldFeed, Subscribe and Refresh run a
 * four-item feed through StoreChannel, and ArrangeDownloads and PurgeAllButTheFlashItem set up and
 * start a purge. ListFile reads results back through the program's database engine. RawListFile
 * opens SQLite directly to change dates, add constraints or test the write lock, and
 * RecordingTorrentEngine records which torrents the manager removes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dbengine/uActiveXDataObjectExt.h"
#include "downloads/CTransferItem.h"
#include "feeds/CDbConnectString.h"
#include "feeds/CFeedStore.h"
#include "feeds/CPageFetchPool.h"
#include "platform/torrent/ITorrentEngine.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/LocalTime.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TorrentEngineStub.h"
#include "tests/support/WaitFor.h"

#include <sqlite3.h>

namespace fs = std::filesystem;
using quenlark::test::DaysAgo;
using quenlark::test::HttpTestServer;
using quenlark::test::Quoted;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

namespace
{

// Records the torrents taken out of it (and runs `onRemove` then); answers nothing else.
class RecordingTorrentEngine : public quenlark::test::TorrentEngineStub
{
public:
    // The engine does not own `removed`, which must outlive the download manager holding this
    // engine. `onRemove` may be empty.
    explicit RecordingTorrentEngine(std::vector<std::string>* removed, std::function<void()> onRemove = {})
        : m_removed(removed), m_onRemove(std::move(onRemove))
    {
    }
    // The key is recorded before `onRemove` runs, so a callback already sees it in the vector. It
    // always returns true, so every removal the purge asks for looks successful.
    bool RemoveTorrent(const char* key, int) override
    {
        m_removed->push_back(key);
        if (m_onRemove)
            m_onRemove();
        return true;
    }

private:
    std::vector<std::string>* m_removed;
    std::function<void()> m_onRemove;
};

// Direct access to the list file, to arrange rows and to check what the store left.
class ListFile
{
public:
    // Opens the list by the same name, "default.mdb", that the tests give the store, so reads see
    // what the store wrote there.
    ListFile() { m_engine.setConnection(CDbConnectString("default.mdb").GetString(), "default.mdb", "", ""); }
    // Returns the number of rows the query selects. Tests compare this against the four feed
    // items, or against what is left after a purge.
    int Count(const std::string& sql) { return m_engine.executeCount(sql.c_str()); }
    std::string Text(const char* table, const char* column, const std::string& where)
    {
        // The column value of the row matching `where`. Tests expect "" when a localfile column
        // was cleared.
        CUtf8String out;
        m_engine.selectText(table, column, out, where.c_str());
        return out.GetString();
    }

private:
    uActiveXDataObjectExt m_engine;
};

// A connection of SQLite's own to the list file, for what the engine's dialect cannot say.
class RawListFile
{
public:
    RawListFile()
    {
        const std::string path =
            std::string(GetConfig()->GetSubscriptionFolder().GetPath().GetString()) + "/default.mdb";
        // Opens read-write without SQLITE_OPEN_CREATE, so this works only on a list file that
        // FreshList has already copied into place.
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    // sqlite3_close accepts a null handle, so this is fine even when nothing was opened.
    ~RawListFile() { sqlite3_close(m_db); }
    // A copy would close the same handle a second time.
    RawListFile(const RawListFile&) = delete;
    RawListFile& operator=(const RawListFile&) = delete;
    bool Run(const std::string& sql)
    {
        // sqlite3_exec runs each statement in the string in turn. The result is true only when all
        // of them succeed.
        return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Whether a writer could begin at once: nobody holds the list's write lock.
    bool IsWritable()
    {
        // BEGIN IMMEDIATE takes the write lock at once. No busy timeout is set, so it fails right
        // away if another connection holds that lock.
        const bool begun = Run("BEGIN IMMEDIATE");
        // Releases the lock at once, so the check itself never blocks the store.
        if (begun)
            Run("ROLLBACK");
        return begun;
    }

private:
    sqlite3* m_db = nullptr;
};

std::string Md5(const std::string& text)
{
    // Names of torrent files, icon files, favicon notes and archived pages are this hex digest of
    // a URL followed by a suffix.
    return CTransferItem::HexMd5(text.c_str()).GetString();
}

struct Enclosure
{
    // For the torrent item this equals `url`, and HoldFeed then leaves the item's enclosure fields
    // empty.
    std::string itemLink;
    std::string url;
    std::string type;
};

class CFeedStoreEnclosuresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The configuration is deleted first, so the GetConfig calls below rebuild it from
        // scratch. They run after member construction, so m_documents' variable is already set.
        DeleteConfig();
        ASSERT_NE(nullptr, GetConfig());
        // FreshList needs the configuration's subscription folder, so it must come after
        // GetConfig.
        FreshList();
        // With the preference off, only the channel flags passed to StoreChannel decide queueing,
        // unless a test turns the preference back on.
        SetAutoDownloadPreference(false);
        // Purged items are those the feed no longer carries, whatever their age.
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.bPurgeItemOldThan = false;
        GetConfig()->SetGeneralSettings(general);
        // Recorded enclosure files are relative paths. Tests join them to this folder to check
        // what is on disk.
        m_library = GetConfig()->GetLibraryFolder().GetPath().GetString();
        m_feed = m_server.Url("/feed.xml");
        // FaviconNamesStayInsideTheIconsFolder expects a channel whose link has a path to get
        // host/favicon.ico as its icon URL, and this handler answers that URL.
        m_server.Get("/favicon.ico", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ICON", "image/x-icon");
        });
        // A small body with the torrent content type, which the store receives when it fetches the
        // torrent item's link.
        m_server.Get("/show/ep.torrent", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("d4:infoe", "application/x-bittorrent");
        });
    }
    void TearDown() override
    {
        // Drains the page pool before the configuration goes, so no fetch started by a test is
        // still running afterwards.
        m_pages.WaitAll(5000);
        DeleteConfig();
    }

    // An empty list file from the template.
    static void FreshList()
    {
        const std::string subscription = GetConfig()->GetSubscriptionFolder().GetPath().GetString();
        // overwrite_existing lets looping tests reset the list between cases.
        fs::create_directories(subscription);
        fs::copy_file(quenlark::test::TemplateDatabase(), subscription + "/default.mdb",
                      fs::copy_options::overwrite_existing);
    }

    static void SetAutoDownloadPreference(bool on)
    {
        // The settings are copied, changed and written back, which leaves the other download
        // settings as they were.
        CDownloadSettings settings = GetConfig()->GetDownloadSettings();
        settings.bAutoDownload = on;
        GetConfig()->SetDownloadSettings(settings);
    }

    // Items of the feed in hand: an audio and a video enclosure, a Flash one, and an item whose
    // link is a torrent. The audio URL carries a quote.
    std::vector<Enclosure> FeedEnclosures() const
    {
        // Tests index this list by position: 0 is audio, 1 is video, 2 is Flash and 3 is the
        // torrent.
        return {
            {m_server.Url("/news/1"), m_server.Url("/show/it's-ep1.mp3"), "audio/mpeg"},
            {m_server.Url("/news/2"), m_server.Url("/show/ep2.mp4"), "video/mp4"},
            {m_server.Url("/news/3"), m_server.Url("/show/clip.swf"), "application/x-shockwave-flash"},
            {m_server.Url("/show/ep.torrent"), m_server.Url("/show/ep.torrent"), "application/x-bittorrent"}};
    }

    // Puts the feed in hand into the store as a parse does.
    void HoldFeed(CFeedStore& store, const std::string& title = "Evening Show") const
    {
        // Clears whatever the store held before, so a reused store carries only this feed.
        store.Reset();
        store.GetChannel().link = m_feed.c_str();
        store.GetChannel().title = title.c_str();
        for (const Enclosure& enclosure : FeedEnclosures())
        {
            CFeedItem item;
            item.title = ("Item " + enclosure.itemLink).c_str();
            item.link = enclosure.itemLink.c_str();
            // The torrent item gets no enclosure fields.
            // AutomaticDownloadQueuesMediaAndTorrentsButNeverFlash still expects an enclosure row
            // of type application/x-bittorrent for it.
            if (enclosure.url != enclosure.itemLink)
            {
                item.enclosureUrl = enclosure.url.c_str();
                item.enclosureType = enclosure.type.c_str();
                // Becomes the transfer's expected size, 12345 bytes, as the first test checks.
                item.enclosureLength = "12345";
            }
            store.AddItem(item);
        }
    }

    // Subscribes (checkExisting) with the flags given.
    void Subscribe(CDownloadManager* manager, bool autoArchive, bool autoDownload,
                   const std::string& title = "Evening Show")
    {
        CFeedStore store;
        store.SetDownloadManager(manager);
        store.SetPageFetchPool(&m_pages);
        HoldFeed(store, title);
        // True in the third argument marks a subscription, where Refresh passes false. The last
        // two arguments carry the channel's autoArchive and autoDownload flags.
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, autoArchive, autoDownload));
    }

    void Refresh(CDownloadManager* manager)
    {
        CFeedStore store;
        store.SetDownloadManager(manager);
        store.SetPageFetchPool(&m_pages);
        HoldFeed(store);
        // The result is not asserted, so callers check the list and the manager instead. Both
        // flags are false here, yet RecordedFileDecidesWhetherTheEnclosureIsFetchedAgain still
        // sees the audio queued on refresh.
        store.StoreChannel("default.mdb", false, false, false, false);
    }

    // A refresh of the feed, which now carries only its Flash item, purges the other three.
    bool PurgeAllButTheFlashItem(CDownloadManager& manager) const
    {
        // No pool is set, so this purge starts no page fetch.
        CFeedStore store;
        store.SetDownloadManager(&manager);
        store.GetChannel().link = m_feed.c_str();
        CFeedItem kept;
        kept.title = "kept";
        // Only the Flash item's link stays in the feed. The other three stored items of m_feed are
        // absent, so PurgeOutdated purges them.
        kept.link = FeedEnclosures()[2].itemLink.c_str();
        store.AddItem(kept);
        // Returns the purge's own result. APurgeWhoseCommitFailsKeepsFilesTorrentsAndTransfers
        // expects false when the commit is refused.
        return store.PurgeOutdated(m_feed.c_str(), "default.mdb", false);
    }

    // Relative to the library folder, the same form SetEnclosureFile stores.
    static constexpr const char* kDownloadedAudio = "My Music/Evening Show/ep1.mp3";
    // The audio enclosure downloaded as kDownloadedAudio (and recorded), and the torrent's
    // ".torrent" file waiting in the torrent folder: its path.
    std::string ArrangeDownloads() const
    {
        const std::vector<Enclosure> enclosures = FeedEnclosures();
        // WriteFile's default content "data" is 4 bytes, which matches the size 4 recorded below.
        WriteFile(m_library + "/" + kDownloadedAudio);
        const std::string torrentFile = TorrentFile(enclosures[3].url);
        WriteFile(torrentFile);
        // This store has no download manager: it only records the file against the audio item.
        CFeedStore store;
        EXPECT_TRUE(store.SetEnclosureFile(enclosures[0].itemLink.c_str(), kDownloadedAudio, 4));
        return torrentFile;
    }

    // The ".torrent" file that the download of a torrent enclosure keeps.
    static std::string TorrentFile(const std::string& url)
    {
        // For example, the URL's digest followed by ".torrent", placed in the torrent folder from
        // the configuration.
        return std::string(GetConfig()->GetTorrentFolderPath().GetPath().GetString()) + "/" + Md5(url) +
               ".torrent";
    }

    static std::vector<std::string> QueuedLinks(const CDownloadManager& manager)
    {
        std::vector<std::string> links;
        // Collects links in the manager's order. Tests compare against one expected link or search
        // the result.
        for (const CTransferItem& item : manager.GetItems())
        {
            links.push_back(item.GetLink().GetString());
        }
        return links;
    }

    void WriteFile(const std::string& path, const std::string& content = "data") const
    {
        fs::create_directories(fs::path(path).parent_path());
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // A failing ASSERT in a void helper returns only from this helper, and the calling test
        // goes on.
        ASSERT_NE(nullptr, file);
        std::fputs(content.c_str(), file);
        std::fclose(file);
    }

    TempDir m_dir;
    // m_dir is used in this initializer, so it must be declared first, because members are built
    // in declaration order.
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    quenlark::test::RecordingMessageBox m_messages;
    HttpTestServer m_server;
    std::string m_library;
    // Where the stores archive item pages (the frame's pool in the program).
    CPageFetchPool m_pages;
    std::string m_feed;
};

TEST_F(CFeedStoreEnclosuresTest, AutomaticDownloadQueuesMediaAndTorrentsButNeverFlash)
{
    const std::vector<Enclosure> enclosures = FeedEnclosures();
    CDownloadManager manager(nullptr);
    // Subscribes with autoDownload on and the preference off, so the flag alone causes the
    // queueing.
    Subscribe(&manager, false, true);

    ListFile list;
    // All four items get an enclosure row, including the torrent link, which had no enclosure
    // fields.
    EXPECT_EQ(4, list.Count("select link from enclosure"));
    EXPECT_EQ("application/x-bittorrent",
              list.Text("enclosure", "type", "link = " + Quoted(enclosures[3].url)));
    EXPECT_EQ(4, list.Count("select link from item where enclosure = true"));

    // Three transfers are queued: audio, video and torrent, in feed order. The Flash enclosure is
    // stored but never queued.
    ASSERT_EQ(3u, manager.GetCount());
    const std::vector<CTransferItem> queued = manager.GetItems();
    EXPECT_EQ(enclosures[0].url, queued[0].GetLink().GetString());
    EXPECT_EQ(CTransferItem::kMediaAudio, queued[0].GetMediaKind());
    EXPECT_EQ(12345, queued[0].GetExpectedSize());
    // The transfer carries the channel title as its label and the list name as its ds.
    EXPECT_STREQ("Evening Show", queued[0].GetLabel().GetString());
    EXPECT_STREQ("default.mdb", queued[0].GetDs().GetString());
    EXPECT_EQ(m_feed, queued[0].GetFeed().GetString());
    EXPECT_EQ(enclosures[0].itemLink, queued[0].GetItem().GetString());
    EXPECT_EQ(CTransferItem::kMediaVideo, queued[1].GetMediaKind());
    EXPECT_EQ(enclosures[3].url, queued[2].GetLink().GetString());
    EXPECT_TRUE(queued[2].IsTorrent());

    // A refresh stores nothing twice and queues nothing twice.
    Refresh(&manager);
    EXPECT_EQ(4, list.Count("select link from enclosure"));
    EXPECT_EQ(3u, manager.GetCount());
}

TEST_F(CFeedStoreEnclosuresTest, QueueingNeedsAChannelFlagOrThePreference)
{
    struct Case
    {
        bool autoArchive;
        bool autoDownload;
        bool preference;
        std::size_t queued;
    };
    // Any one of the channel flags or the preference queues the same three transfers. With none of
    // them, nothing is queued.
    const Case cases[] = {
        {false, false, false, 0}, {false, true, false, 3}, {false, false, true, 3}, {true, false, false, 3}};
    for (const Case& c : cases)
    {
        // Each case starts from an empty list and a new manager, so earlier rows and transfers
        // cannot count.
        FreshList();
        SetAutoDownloadPreference(c.preference);
        CDownloadManager manager(nullptr);
        Subscribe(&manager, c.autoArchive, c.autoDownload);
        EXPECT_EQ(c.queued, manager.GetCount()) << c.autoArchive << c.autoDownload << c.preference;

        // The feed job's step queues the same set, once.
        CFeedStore store;
        store.SetDownloadManager(&manager);
        int attributes = 0;
        // Reads the attributes stored for the channel. The returned due-state is ignored.
        store.IsRefreshDue(m_feed.c_str(), attributes);
        const bool autoQueue = (attributes & 3) != 0 || c.preference;
        // Works the step out from the stored attributes and the preference. An unchanged count
        // means QueueEnclosures re-queued nothing that Subscribe had queued.
        EXPECT_TRUE(store.QueueEnclosures("default.mdb", m_feed.c_str(), autoQueue));
        EXPECT_EQ(c.queued, manager.GetCount());
        // The autoArchive case starts page fetches, which must finish before the next case copies
        // a fresh list.
        m_pages.WaitAll(5000);
    }
}

TEST_F(CFeedStoreEnclosuresTest, RecordedFileDecidesWhetherTheEnclosureIsFetchedAgain)
{
    const std::string audio = FeedEnclosures()[0].url;
    const std::string outside = m_dir.File("outside.mp3");
    WriteFile(outside);
    struct Case
    {
        const char* recorded;
        bool fileExists;
        const char* afterRefresh;
        bool queued;
    };
    // Only a recorded file that exists inside the library keeps its record and stops a new
    // download. Every other case clears localfile and queues the audio again.
    const Case cases[] = {
        {"My Music/Evening Show/ep1.mp3", true, "My Music/Evening Show/ep1.mp3", false},
        {"My Music/Evening Show/ep1.mp3", false, "", true}, // deleted by the user
        {"", false, "", true},                              // never the library folder itself
        {"My Music", false, "", true},                      // a folder is no downloaded file
        {"../../outside.mp3", false, "", true},             // nothing outside the library counts
    };
    for (const Case& c : cases)
    {
        FreshList();
        // Removes the file an earlier case wrote, so that fileExists=false holds.
        fs::remove_all(m_library + "/My Music/Evening Show");
        {
            // This store has no manager, so subscribing queues nothing. Only the Refresh below can
            // queue the audio.
            CFeedStore store;
            HoldFeed(store);
            ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, true));
            ASSERT_TRUE(store.SetEnclosureFile(FeedEnclosures()[0].itemLink.c_str(), c.recorded, 10));
        }
        if (c.fileExists)
        {
            WriteFile(m_library + "/" + c.recorded);
        }
        CDownloadManager manager(nullptr);
        Refresh(&manager);
        ListFile list;
        EXPECT_EQ(c.afterRefresh, list.Text("enclosure", "localfile", "link = " + Quoted(audio)))
            << c.recorded;
        const std::vector<std::string> queued = QueuedLinks(manager);
        EXPECT_EQ(c.queued, std::find(queued.begin(), queued.end(), audio) != queued.end()) << c.recorded;
    }
    // Clearing a record that pointed outside the library deletes nothing there.
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(CFeedStoreEnclosuresTest, PurgeDeletesFilesTorrentsAndQueuedTransfers)
{
    const std::vector<Enclosure> enclosures = FeedEnclosures();
    std::vector<std::string> removedTorrents;
    // The manager owns the engine, which writes into removedTorrents.
    CDownloadManager manager(std::make_unique<RecordingTorrentEngine>(&removedTorrents));
    Subscribe(&manager, false, true);
    ASSERT_EQ(3u, manager.GetCount());

    // The audio file was downloaded; the torrent's file waits in the torrent folder; the video is
    // still queued.
    const std::string audioFile = kDownloadedAudio;
    // The video transfer stays queued and is not arranged on disk.
    const std::string torrentFile = ArrangeDownloads();

    ASSERT_TRUE(PurgeAllButTheFlashItem(manager));

    // The file goes, but its folder stays.
    EXPECT_FALSE(fs::exists(m_library + "/" + audioFile));
    EXPECT_TRUE(fs::is_directory(m_library + "/My Music/Evening Show"));
    EXPECT_FALSE(fs::exists(torrentFile));
    // The engine is asked to remove the torrent by the path of its ".torrent" file.
    EXPECT_EQ(std::vector<std::string>{torrentFile}, removedTorrents);
    // All three of the list's transfers are gone, including the video that was only queued.
    EXPECT_EQ(0u, manager.GetCount());
    ListFile list;
    // Only the Flash item's enclosure row is left.
    EXPECT_EQ(1, list.Count("select link from enclosure"));
}

// An age limit of no days (typed before the sheet checked it, or edited into the file) limits the
// purge to nothing, rather than dropping the age test and purging every item the feed left.
TEST_F(CFeedStoreEnclosuresTest, APurgeAgeOfNoDaysPurgesNothingAndDeletesNoFile)
{
    // INT32 min, whose negation does not fit in 32 bits, must also purge nothing, just like 0 and
    // -3.
    for (const int days : {0, -3, std::numeric_limits<std::int32_t>::min()})
    {
        SCOPED_TRACE(days);
        FreshList();
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.bPurgeItemOldThan = true;
        general.nPurgeDayToLive = days;
        GetConfig()->SetGeneralSettings(general);
        std::vector<std::string> removedTorrents;
        CDownloadManager manager(std::make_unique<RecordingTorrentEngine>(&removedTorrents));
        Subscribe(&manager, false, true);
        const std::string torrentFile = ArrangeDownloads();
        {
            RawListFile raw;
            // Dates every item 400 days back, so any positive limit would pass the age test. The
            // block closes this connection before the purge.
            ASSERT_TRUE(raw.Run("UPDATE item SET createdate='" + DaysAgo(400) + "'"));
        }

        // The purge still succeeds. It just removes nothing.
        ASSERT_TRUE(PurgeAllButTheFlashItem(manager));

        ListFile list;
        EXPECT_EQ(4, list.Count("select link from item"));
        EXPECT_EQ(4, list.Count("select link from enclosure"));
        EXPECT_TRUE(fs::exists(m_library + "/" + kDownloadedAudio));
        EXPECT_TRUE(fs::exists(torrentFile));
        EXPECT_TRUE(removedTorrents.empty());
        // The three transfers from Subscribe remain.
        EXPECT_EQ(3u, manager.GetCount());
    }
}

// A purge whose commit fails brings its rows back: they must still find their files, their torrent
// and their queued transfers.
TEST_F(CFeedStoreEnclosuresTest, APurgeWhoseCommitFailsKeepsFilesTorrentsAndTransfers)
{
    const std::vector<Enclosure> enclosures = FeedEnclosures();
    std::vector<std::string> removedTorrents;
    CDownloadManager manager(std::make_unique<RecordingTorrentEngine>(&removedTorrents));
    Subscribe(&manager, false, true);
    const std::string audioFile = kDownloadedAudio;
    const std::string torrentFile = ArrangeDownloads();
    // A row that must not lose its item, checked only at the commit: the commit is refused.
    RawListFile raw;
    // A deferred reference is checked only at COMMIT, so the purge's deletes run and only then is
    // the transaction refused.
    ASSERT_TRUE(raw.Run("CREATE TABLE pin (link TEXT REFERENCES item(link) DEFERRABLE INITIALLY DEFERRED)"));
    // Pins the audio item, so its row, its file and its transfer must all survive.
    ASSERT_TRUE(raw.Run("INSERT INTO pin VALUES ('" + enclosures[0].itemLink + "')"));

    // The purge reports the failed commit as false.
    EXPECT_FALSE(PurgeAllButTheFlashItem(manager));

    ListFile list;
    EXPECT_EQ(4, list.Count("select link from enclosure"));
    // The rolled-back row still names the downloaded file.
    EXPECT_EQ(audioFile, list.Text("enclosure", "localfile", "link = " + Quoted(enclosures[0].url)));
    EXPECT_TRUE(fs::exists(m_library + "/" + audioFile));
    EXPECT_TRUE(fs::exists(torrentFile));
    EXPECT_TRUE(removedTorrents.empty());
    EXPECT_EQ(3u, manager.GetCount());
}

// Stopping a running transfer waits for it, and the engine may take its time: the purge does both
// once its deletes are committed, never while it holds the list's write lock.
TEST_F(CFeedStoreEnclosuresTest, PurgeStopsTransfersAndTakesTorrentsOutsideItsWriteLock)
{
    const std::vector<Enclosure> enclosures = FeedEnclosures();
    std::vector<bool> writableAtRemoval;
    std::vector<std::string> removedTorrents;
    // Each removal opens its own connection and records whether a write could begin at that
    // moment.
    CDownloadManager manager(std::make_unique<RecordingTorrentEngine>(
        &removedTorrents, [&] { writableAtRemoval.push_back(RawListFile().IsWritable()); }));
    Subscribe(&manager, false, true);
    // Only the torrent file is arranged here: the audio and video stay queued transfers.
    WriteFile(TorrentFile(enclosures[3].url));
    std::atomic<bool> stopped{false};
    m_server.Get("/show/ep2.mp4", [&stopped](const httplib::Request&, httplib::Response& response) {
        // Writes 10 bytes every 20 ms until a write fails because the client has gone, then sets
        // `stopped` and ends the stream.
        response.set_chunked_content_provider("video/mp4", [&stopped](std::size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            stopped = !sink.write("0123456789", 10);
            return !stopped;
        });
    });
    CTransferItem video;
    // Finds the video transfer among the three queued, by its link.
    for (const CTransferItem& queued : manager.GetItems())
    {
        if (queued.GetLink().Equals(enclosures[1].url.c_str()))
            video = queued;
    }
    ASSERT_TRUE(manager.StartItem(video));
    // Waits until the server has seen the request, so the transfer is running when the purge
    // begins.
    ASSERT_TRUE(quenlark::test::WaitFor([&] { return m_server.HitCount("/show/ep2.mp4") > 0; }));

    ASSERT_TRUE(PurgeAllButTheFlashItem(manager));

    // Exactly one removal, made while no lock was held.
    EXPECT_EQ(std::vector<bool>{true}, writableAtRemoval);
    // The stopped worker must finish within 5 s, and the server must then see its stream cut off.
    EXPECT_TRUE(manager.WaitForWorkers(5000));
    EXPECT_TRUE(quenlark::test::WaitFor([&] { return stopped.load(); }));
    EXPECT_EQ(0u, manager.GetCount());
}

// The items of one torrent link in two lists share its ".torrent" file and the engine's torrent:
// purging the one list's item leaves both to the other's.
TEST_F(CFeedStoreEnclosuresTest, PurgeLeavesATorrentThatAnotherListsItemNeeds)
{
    const std::vector<Enclosure> enclosures = FeedEnclosures();
    std::vector<std::string> removedTorrents;
    CDownloadManager manager(std::make_unique<RecordingTorrentEngine>(&removedTorrents));
    Subscribe(&manager, false, true);
    const std::string torrentFile = TorrentFile(enclosures[3].url);
    WriteFile(torrentFile);
    // A transfer of the same torrent link and file, belonging to another list (user1.mdb), in the
    // downloading state.
    CTransferItem other(CTransferItem::kTypeTorrent, 0, "Evening Show", "user1.mdb", m_feed.c_str(),
                        enclosures[3].itemLink.c_str(), enclosures[3].url.c_str());
    other.SetLocalFile(CDiskFile(torrentFile.c_str()));
    other.SetState(TransferDownloading);
    manager.AddItem(other);

    ASSERT_TRUE(PurgeAllButTheFlashItem(manager));

    // No engine removal, and the shared file stays.
    EXPECT_TRUE(removedTorrents.empty());
    EXPECT_TRUE(fs::exists(torrentFile));
    // The purged list's own three transfers are gone. Only the other list's transfer remains.
    ASSERT_EQ(1u, manager.GetCount());
    EXPECT_STREQ(other.GetKey().GetString(), manager.GetItems()[0].GetKey().GetString());
}

TEST_F(CFeedStoreEnclosuresTest, PurgeNeverDeletesAFolderOfTheLibraryOrOutsideIt)
{
    const std::string outside = m_dir.File("outside.mp3");
    WriteFile(outside);
    WriteFile(m_library + "/My Music/keep.mp3");
    // In order: empty, a library folder, a relative escape, an absolute outside path, and a folder
    // reached through "..". None of these may be deleted.
    const std::string recorded[] = {"", "My Music", "../../outside.mp3", outside, "My Music/../My Music"};
    for (const std::string& name : recorded)
    {
        CFeedStore store;
        HoldFeed(store);
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
        ASSERT_TRUE(store.SetEnclosureFile(FeedEnclosures()[0].itemLink.c_str(), name.c_str(), 1));
        // The store now holds only an unrelated item, so all four feed items count as gone from
        // m_feed.
        store.Reset();
        CFeedItem other;
        other.title = "other";
        other.link = "http://127.0.0.1:1/other";
        store.AddItem(other);
        // The purge must succeed even though each recorded path is refused for deletion.
        ASSERT_TRUE(store.PurgeOutdated(m_feed.c_str(), "default.mdb", false)) << name;
        EXPECT_TRUE(fs::exists(m_library + "/My Music/keep.mp3")) << name;
        EXPECT_TRUE(fs::exists(outside)) << name;
    }
}

TEST_F(CFeedStoreEnclosuresTest, CancellingDeletesOnlyFilesOfHeldTransfers)
{
    const std::vector<Enclosure> enclosures = FeedEnclosures();
    CDownloadManager manager(nullptr);
    Subscribe(&manager, false, true);
    // The audio transfer is still in the manager. Its file counts as held.
    const std::string held = "My Music/Evening Show/ep1.mp3";
    const std::string notHeld = "My Movie/Evening Show/ep2.mp4";
    WriteFile(m_library + "/" + held);
    WriteFile(m_library + "/" + notHeld);
    CFeedStore store;
    ASSERT_TRUE(store.SetEnclosureFile(enclosures[0].itemLink.c_str(), held.c_str(), 4));
    ASSERT_TRUE(store.SetEnclosureFile(enclosures[1].itemLink.c_str(), notHeld.c_str(), 4));
    CTransferItem video(0, CTransferItem::kMediaVideo, "Evening Show", "default.mdb", m_feed.c_str(),
                        enclosures[1].itemLink.c_str(), enclosures[1].url.c_str());
    // Taking the video transfer out first means its file is no longer held, so cancelling must
    // leave it.
    ASSERT_TRUE(manager.RemoveItem(video));

    store.SetDownloadManager(&manager);
    EXPECT_TRUE(store.CancelEnclosureDownloads("default.mdb", m_feed.c_str()));
    // The held audio file is deleted, and its localfile is cleared below.
    EXPECT_FALSE(fs::exists(m_library + "/" + held));
    EXPECT_TRUE(fs::exists(m_library + "/" + notHeld));
    ListFile list;
    EXPECT_EQ("", list.Text("enclosure", "localfile", "link = " + Quoted(enclosures[0].url)));
    EXPECT_EQ(notHeld, list.Text("enclosure", "localfile", "link = " + Quoted(enclosures[1].url)));
    // After cancelling, only the torrent transfer is still queued.
    EXPECT_EQ(std::vector<std::string>{enclosures[3].url}, QueuedLinks(manager));
}

TEST_F(CFeedStoreEnclosuresTest, DeleteEnclosureRemovesItsFileAndRow)
{
    const std::string audio = FeedEnclosures()[0].url;
    // No manager is given, so nothing is queued and only the row and the file are involved.
    Subscribe(nullptr, false, false);
    const std::string file = "My Music/Evening Show/ep1.mp3";
    WriteFile(m_library + "/" + file);
    CFeedStore store;
    ASSERT_TRUE(store.SetEnclosureFile(FeedEnclosures()[0].itemLink.c_str(), file.c_str(), 4));
    EXPECT_TRUE(store.DeleteEnclosure(audio.c_str()));
    EXPECT_FALSE(fs::exists(m_library + "/" + file));
    ListFile list;
    // Four rows minus the deleted one leaves three.
    EXPECT_EQ(3, list.Count("select link from enclosure"));
}

TEST_F(CFeedStoreEnclosuresTest, FaviconIsFetchedOnceAndStoredOnce)
{
    CDownloadManager manager(nullptr);
    // Three StoreChannel calls in all, but the icon is fetched once and its row is stored once.
    Subscribe(&manager, false, false);
    Refresh(&manager);
    Refresh(&manager);
    const std::string iconUrl = m_server.Url("/favicon.ico");
    // The file is named by the icon URL's digest and the ".ico" suffix, inside the icons folder.
    const std::string iconFile = Md5(iconUrl) + ".ico";
    EXPECT_EQ(1u, m_server.HitCount("/favicon.ico"));
    EXPECT_EQ("ICON", quenlark::test::ReadFileText(
                          std::string(GetConfig()->GetIconsFolder().GetPath().GetString()) + "/" + iconFile));
    ListFile list;
    EXPECT_EQ(1, list.Count("select feed from icon"));
    EXPECT_EQ(iconFile, list.Text("icon", "localfile", "feed = " + Quoted(m_feed)));
    EXPECT_EQ(iconUrl, list.Text("icon", "link", "feed = " + Quoted(m_feed)));
}

TEST_F(CFeedStoreEnclosuresTest, ASiteWithoutAFaviconIsAskedAgainOnlyAfterADay)
{
    const std::string iconUrl = m_server.Url("/missing.ico"); // 404 until served below
    // A failed fetch leaves this note in the cache folder, named by the icon URL's digest.
    const std::string note =
        std::string(GetConfig()->GetCacheFolder().GetPath().GetString()) + "/" + Md5(iconUrl) + ".nofavicon";
    const auto refresh = [&] {
        CFeedStore store;
        HoldFeed(store);
        // Sets the icon URL after HoldFeed, which would otherwise reset it.
        store.GetChannel().iconUrl = iconUrl.c_str();
        store.StoreChannel("default.mdb", false, false, false, false);
        return std::string(store.GetChannel().iconFile.GetString());
    };
    Subscribe(nullptr, false, false);
    // The second refresh is covered by the note and asks nothing.
    refresh();
    refresh();
    EXPECT_EQ(1u, m_server.HitCount("/missing.ico"));
    ASSERT_TRUE(fs::exists(note));

    // A day later the site is asked again; once it has an icon, the note goes.
    fs::last_write_time(note, fs::file_time_type::clock::now() - std::chrono::hours(25));
    refresh();
    // The renewed request also fails, which renews the note.
    EXPECT_EQ(2u, m_server.HitCount("/missing.ico"));
    m_server.Get("/missing.ico", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ICON", "image/x-icon");
    });
    // The note is fresh again, so this refresh does not ask even though the icon now exists.
    refresh();
    EXPECT_EQ(2u, m_server.HitCount("/missing.ico")) << "the renewed note holds for another day";
    fs::last_write_time(note, fs::file_time_type::clock::now() - std::chrono::hours(25));
    // Once the note is aged and the fetch succeeds, iconFile names the stored icon and the note is
    // removed.
    EXPECT_EQ(Md5(iconUrl) + ".ico", refresh());
    EXPECT_EQ(3u, m_server.HitCount("/missing.ico"));
    EXPECT_FALSE(fs::exists(note));
}

TEST_F(CFeedStoreEnclosuresTest, AFailedFaviconFetchLeavesNoFile)
{
    m_server.ServeEndless("/endless.ico", std::string(256 * 1024, 'i'));
    // Half the announced length, then the connection goes: a part the transfer would resume.
    m_server.Get("/cut.ico", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(200, "image/x-icon",
                                      [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          // Any later offset returns false, which ends the
                                          // response after 100 bytes.
                                          return offset == 0 && sink.write(std::string(100, 'i').data(), 100);
                                      });
    });
    Subscribe(nullptr, false, false);
    const std::string icons = GetConfig()->GetIconsFolder().GetPath().GetString();
    const auto names = [&] {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(icons))
            found.insert(entry.path().filename().string());
        return found;
    };
    const std::set<std::string> before = names();
    // Both bodies are requested once and must leave iconFile empty and the icons folder as it was.
    for (const char* path : {"/endless.ico", "/cut.ico"})
    {
        SCOPED_TRACE(path);
        CFeedStore store;
        HoldFeed(store);
        store.GetChannel().iconUrl = m_server.Url(path).c_str();
        store.StoreChannel("default.mdb", false, false, false, false);
        EXPECT_EQ(1u, m_server.HitCount(path));
        EXPECT_TRUE(store.GetChannel().iconFile.IsEmpty());
        EXPECT_EQ(before, names());
    }
}

TEST_F(CFeedStoreEnclosuresTest, FaviconNamesStayInsideTheIconsFolder)
{
    m_server.Get("/icon.png", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("PNG", "image/png");
    });
    m_server.Get("/icon.toolongextension", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("X", "image/png");
    });
    struct Case
    {
        std::string channelLink;
        std::string iconUrl;
        std::string expectedUrl;
        std::string extension; // "-" when no icon is stored
    };
    const std::string base = m_server.BaseUrl();
    // A bare host gives no favicon URL. A query full of ".." keeps its URL, but the file is named
    // by digest plus ".png". An over-long extension gives a digest with no suffix, and a failed
    // fetch stores no file.
    const Case cases[] = {
        {base + "/feed.xml", "", base + "/favicon.ico", ".ico"},
        {base, "", "", "-"}, // no path after the host
        {base + "/feed.xml", base + "/icon.png?v=/../../../escape", base + "/icon.png?v=/../../../escape",
         ".png"},
        {base + "/feed.xml", base + "/icon.toolongextension", base + "/icon.toolongextension", ""},
        {base + "/feed.xml", base + "/missing.ico", base + "/missing.ico", "-"}, // fetch fails
    };
    const std::string icons = GetConfig()->GetIconsFolder().GetPath().GetString();
    for (const Case& c : cases)
    {
        CFeedStore store;
        store.SetDatabaseFile("default.mdb");
        store.GetChannel().link = c.channelLink.c_str();
        store.GetChannel().iconUrl = c.iconUrl.c_str();
        // Called directly, without StoreChannel, so the list name must be set above.
        store.SaveChannelImage();
        EXPECT_EQ(c.expectedUrl, store.GetChannel().iconUrl.GetString()) << c.iconUrl;
        // "-" maps to an empty file name.
        const std::string expectedFile = c.extension == "-" ? "" : Md5(c.expectedUrl) + c.extension;
        EXPECT_EQ(expectedFile, store.GetChannel().iconFile.GetString()) << c.iconUrl;
        if (!expectedFile.empty())
        {
            EXPECT_TRUE(fs::is_regular_file(icons + "/" + expectedFile)) << c.iconUrl;
        }
    }
    // Nothing but finished icons in the folder, and nothing escaped it.
    for (const auto& entry : fs::directory_iterator(icons))
    {
        // No partial download is left behind in the icons folder.
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".part")) << entry.path();
    }
    // Checks both one and two levels above the icons folder for "escape".
    EXPECT_FALSE(fs::exists(fs::path(icons).parent_path() / "escape"));
    EXPECT_FALSE(fs::exists(fs::path(icons).parent_path().parent_path() / "escape"));
}

TEST_F(CFeedStoreEnclosuresTest, ArchiveFolderIsOneSafeFolderInsideTheArchive)
{
    const std::string archive = GetConfig()->GetArchiveFolder().GetPath().GetString();
    const std::string link = "http://127.0.0.1:1/story";
    // Traced: "a/../../b" loses its slashes and becomes "a....b". "x:*?<>|\\" keeps only "x". 300
    // n's are cut to 120. "..", "." and "" map to the archive folder itself.
    const std::pair<std::string, std::string> cases[] = {
        {"Evening Show", "/Evening Show"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"a/../../b", "/a....b"},
        {"x:*?<>|\\", "/x"},
        {std::string(300, 'n'), "/" + std::string(120, 'n')}};
    for (const auto& [title, folder] : cases)
    {
        CDiskFile path;
        // Static, and it creates the folder as well, as the next check shows.
        ASSERT_TRUE(CFeedStore::GetArchivedPagePath(link.c_str(), title.c_str(), path)) << title;
        EXPECT_EQ(archive + folder + "/" + Md5(link) + ".html", path.GetPath().GetString()) << title;
        EXPECT_TRUE(fs::is_directory(archive + folder)) << title;
    }
}

TEST_F(CFeedStoreEnclosuresTest, ArchivingChannelFetchesEachPageOnce)
{
    // Any path without its own handler gets a page naming that path.
    m_server.SetFallback([](const httplib::Request& request, httplib::Response& response) {
        response.set_content("<html><body>page " + request.path + "</body></html>", "text/html");
    });
    // Subscribes with autoArchive on and the title "..".
    Subscribe(nullptr, true, false, "..");
    // WaitAll reports whether the pool finished within the 10 s given.
    ASSERT_TRUE(m_pages.WaitAll(10000));
    // The title ".." names no folder: pages land in the archive folder itself, never above it.
    const std::string archive = GetConfig()->GetArchiveFolder().GetPath().GetString();
    const std::string name = Md5(FeedEnclosures()[0].itemLink) + ".html";
    const std::string page = archive + "/" + name;
    ASSERT_TRUE(fs::is_regular_file(page));
    EXPECT_FALSE(fs::exists(fs::path(archive).parent_path() / name));
    EXPECT_NE(std::string::npos, quenlark::test::ReadFileText(page).find("page /news/1"));
    // The subscription's archiving fetched this page exactly once.
    EXPECT_EQ(1u, m_server.HitCount("/news/1"));

    // A refresh keeps the archived copies.
    {
        CFeedStore store;
        store.SetPageFetchPool(&m_pages);
        HoldFeed(store, "..");
        // Same title, no flags. The existing copy means no new fetch.
        store.StoreChannel("default.mdb", false, false, false, false);
    }
    ASSERT_TRUE(m_pages.WaitAll(10000));
    EXPECT_EQ(1u, m_server.HitCount("/news/1"));

    // A store without a pool fetches nothing.
    CFeedStore unpooled;
    // Without a pool, the call returns false and nothing is requested.
    EXPECT_FALSE(unpooled.ArchiveItemPage(m_server.Url("/news/9").c_str(), "Elsewhere"));
    EXPECT_EQ(0u, m_server.HitCount("/news/9"));
}

} // namespace
