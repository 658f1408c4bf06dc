/*
 * Tests CDownloadManager, a queue of transfer items keyed by item key that is saved to
 * download.xml through a download.tmp file and read back whenever a manager is built. The tests
 * cover how stored states are restored and how stored file names are resolved. They also cover
 * torrent items driven through a fake engine, damaged queue files that are set aside, and how save
 * failures are reported. Each test starts from a list database holding one episode, stored by the
 * fixture's SetUp. ManagerWithFakeEngine hands a FakeEngine to the manager and keeps a raw pointer
 * to it, so a test can script the engine's answers and read back the calls it received.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "feeds/CFeedStore.h"
#include "foundation/system/CSysSemaphore.h"
#include "platform/torrent/ITorrentEngine.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
#include "tests/support/EpisodeFixture.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TorrentEngineStub.h"

namespace fs = std::filesystem;
using quenlark::test::EpisodeFixture;
using quenlark::test::ReadFileText;
using quenlark::test::TempDir;

namespace
{

// An engine that knows the torrents a test declares and records what it was asked to do.
class FakeEngine : public quenlark::test::TorrentEngineStub
{
public:
    // Status per torrent key, which HasTorrent and GetTorrentStatus answer from. ResumeTorrent and
    // PauseTorrent go through operator[], so they also create a default entry for a key not seen
    // before.
    std::map<std::string, TorrentStatus> known;
    // Names of the add, remove, resume and pause calls in the order made; tests compare the whole
    // vector, so any extra call fails them.
    std::vector<std::string> calls;

    // Returns true whatever was asked before.
    bool WasDuplicate() override { return true; }
    int GetTorrentCount() override { return static_cast<int>(known.size()); }
    // An unknown key returns false and leaves `status` untouched; the last argument is ignored.
    bool GetTorrentStatus(const char* key, TorrentStatus* status, int) override
    {
        const auto found = known.find(key);
        if (found == known.end())
            return false;
        *status = found->second;
        return true;
    }
    // Always reports zero torrents.
    bool GetAllTorrentStatus(TorrentStatus*, int* count) override
    {
        *count = 0;
        return true;
    }
    // Gives an empty name and reports failure, so no caller gets a torrent name from this engine.
    bool GetTorrentName(const char*, char* name, int, int) override
    {
        name[0] = '\0';
        return false;
    }
    // The files of every torrent the engine is asked about; `fileCount` above 0 claims more of them.
    std::vector<std::string> payload;
    int fileCount = 0;
    // The capacity of every GetFiles call.
    std::vector<int> filesCapacities;

    // With no payload the engine reports -1. Otherwise `fileCount` overrides the real size: with
    // payload {"a","b"} and fileCount 100000, the answer is 100000.
    int GetFileCount(const char*, int) override
    {
        if (payload.empty())
            return -1;
        return fileCount > 0 ? fileCount : static_cast<int>(payload.size());
    }
    // Records the caller's capacity before any check, so a test can see how large a buffer was
    // offered. The count is then clamped to the payload size: a capacity of 1 with two payload
    // entries fills one entry and sets *count to 1.
    bool GetFiles(const char*, TorrentFileEntry* files, int* count, int) override
    {
        filesCapacities.push_back(*count);
        if (payload.empty() || *count < 0)
            return false;
        *count = std::min(*count, static_cast<int>(payload.size()));
        for (int i = 0; i < *count; ++i)
        {
            files[i] = TorrentFileEntry{};
            // std::string::copy writes no terminator; the value-initialised entry on the line
            // above supplies it, and the size minus 1 keeps room for it.
            payload[static_cast<std::size_t>(i)].copy(files[i].path, sizeof(files[i].path) - 1);
        }
        return true;
    }
    int GetTrackerCount(const char*, int) override { return 0; }
    bool GetTrackers(const char*, TorrentTrackerEntry*, int*, int) override { return false; }
    int GetPeerCount(const char*, int) override { return 0; }
    bool GetPeers(const char*, TorrentPeerEntry*, int*, int) override { return false; }
    bool HasTorrent(const char* key, int) override { return known.count(key) != 0; }
    // Adding is recorded but always fails, so a test that expects no add sees it both in `calls`
    // and as a failed result.
    bool AddTorrent(const char*, int) override { return Record("add", false); }
    bool RemoveTorrent(const char*, int) override { return Record("remove", true); }
    bool ResumeTorrent(const char* key, int) override
    {
        known[key].active = 1;
        return Record("resume", true);
    }
    bool PauseTorrent(const char* key, int) override
    {
        known[key].active = 0;
        return Record("pause", true);
    }
    bool GetInfoHashOfFile(const char*, char*, int) override { return false; }

private:
    // Appends the call name and passes `result` through, so each override records and answers in
    // one line.
    bool Record(const char* call, bool result)
    {
        calls.emplace_back(call);
        return result;
    }
};

class CDownloadManagerTest : public quenlark::test::ListDatabaseTest
{
protected:
    // The base SetUp runs first to prepare the list database; the fatal ASSERT stops the test if
    // the episode cannot be stored.
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        // One channel with one enclosure row, for the item EpisodeFixture::kLink.
        ASSERT_TRUE(EpisodeFixture().Store());
    }
    // Every item gets the label "Show", database default.mdb and the fixture feed; only the item,
    // link and type vary.
    static CTransferItem Item(const char* item, const char* link, int type = CTransferItem::kTypeFile)
    {
        return CTransferItem(type, CTransferItem::kMediaAudio, "Show", "default.mdb", EpisodeFixture::kFeed,
                             item, link);
    }
    // A manager on a fake engine (`fake` points at it) and no free-space floor, so that DownloadItem
    // gets to the engine.
    static std::unique_ptr<CDownloadManager> ManagerWithFakeEngine(FakeEngine*& fake)
    {
        // The settings are changed in the config before the manager is built, so the manager sees
        // a zero free-space floor.
        CDownloadSettings settings = GetConfig()->GetDownloadSettings();
        settings.nMinFreeSpace = 0;
        GetConfig()->SetDownloadSettings(settings);
        auto engine = std::make_unique<FakeEngine>();
        // The raw pointer stays valid only as long as the returned manager owns the engine.
        fake = engine.get();
        return std::make_unique<CDownloadManager>(std::move(engine));
    }
    std::string DataFile(const char* name) const
    {
        return std::string(GetConfig()->GetDataFolder().GetPath().GetString()) + "/" + name;
    }
};

TEST_F(CDownloadManagerTest, ThreadLimitComesFromThePreferencesWithinOneToFour)
{
    // Pairs of (preference, expected limit). Out-of-range values fall back to 1 rather than being
    // clamped: 5 gives 1, not 4, and 0 and -3 also give 1.
    const std::pair<int, int> cases[] = {{0, 1}, {5, 1}, {-3, 1}, {1, 1}, {4, 4}, {2, 2}};
    for (const auto& [preference, expected] : cases)
    {
        CDownloadSettings settings = GetConfig()->GetDownloadSettings();
        settings.nMaxDownloadingThreads = preference;
        GetConfig()->SetDownloadSettings(settings);
        // No engine is needed to read the limit; the semaphore is created with as many slots as
        // the limit.
        CDownloadManager manager(nullptr);
        EXPECT_EQ(expected, manager.GetThreadLimit()) << preference;
        ASSERT_NE(nullptr, manager.GetSemaphore());
        EXPECT_EQ(expected, manager.GetSemaphore()->GetCount()) << preference;
    }
}

TEST_F(CDownloadManagerTest, QueueKeepsOneItemPerKey)
{
    CDownloadManager manager(nullptr);
    CTransferItem first = Item(EpisodeFixture::kLink, EpisodeFixture::kEnclosure);
    first.SetLocalFile(CDiskFile("/somewhere/e1.mp3"));
    // `first` has no state set, so its queued copy keeps the default state the test later expects,
    // TransferNew.
    EXPECT_TRUE(manager.AddItem(first));
    CTransferItem relabelled(0, 2, "Other label", "default.mdb", EpisodeFixture::kFeed, EpisodeFixture::kLink,
                             EpisodeFixture::kEnclosure);
    relabelled.SetState(TransferFailed);
    // A second item with the same item and link shares its key. AddItem still returns true, but
    // the queued entry keeps the first item's label and state, not "Other label" or Failed.
    EXPECT_TRUE(manager.AddItem(relabelled));
    ASSERT_EQ(1u, manager.GetCount());
    // GetItemState looks the item up by key, so `relabelled` finds the entry added as `first`.
    EXPECT_EQ(TransferNew, manager.GetItemState(relabelled));
    EXPECT_STREQ("Show", manager.GetItems()[0].GetLabel().GetString());

    CTransferItem found;
    EXPECT_TRUE(manager.FindByLocalFile("/somewhere/e1.mp3", found));
    EXPECT_STREQ(first.GetKey().GetString(), found.GetKey().GetString());
    EXPECT_TRUE(manager.SetItemState(relabelled, TransferComplete));
    EXPECT_EQ(1, manager.CountByState(TransferComplete));
    EXPECT_TRUE(manager.IsFinishedByKey(first.GetKey()));
    // An unknown key cannot start and counts as finished.
    EXPECT_FALSE(manager.CanStartByKey("no such key"));
    EXPECT_TRUE(manager.IsFinishedByKey("no such key"));
    EXPECT_TRUE(manager.RemoveByLocalFile("/somewhere/e1.mp3"));
    // The entry was already removed by its local file, so removing it by item finds nothing.
    EXPECT_FALSE(manager.RemoveItem(first));
    EXPECT_EQ(0u, manager.GetCount());
}

TEST_F(CDownloadManagerTest, DownloadListRestoresStatesAsStored)
{
    const std::string torrentFolder = GetConfig()->GetTorrentFolderPath().GetPath().GetString();
    fs::create_directories(torrentFolder);
    TempDir files;
    const std::string fullTorrent = files.Write("full.torrent", "d4:infoe");
    const std::string emptyTorrent = files.Write("empty.torrent", "");
    const std::string downloaded = files.Write("downloaded.mp3", "audio");

    struct Case
    {
        const char* name;
        CTransferItem item;
        int stored;
        int retries;
        std::string localFile;
        int expected;
    };
    // Each case gives a stored state and retry count, plus the local file if any, and the state
    // expected after reload. Downloading and Queued items fall back to New unless a torrent's
    // .torrent file is present with content. An empty .torrent sends the item back to New. A New
    // item whose item is missing from the list database becomes Outdated. Failed, Complete and
    // Duplicated come back as stored.
    std::vector<Case> cases = {
        {"file downloading", Item(EpisodeFixture::kLink, "http://127.0.0.1:1/h/a.mp3"), TransferDownloading,
         0, "", TransferNew},
        // Whole but not filed: filed by its next worker, never fetched again.
        {"file downloaded", Item(EpisodeFixture::kLink, "http://127.0.0.1:1/h/i.mp3"), TransferDownloaded, 0,
         downloaded, TransferDownloaded},
        {"torrent with its file", Item(EpisodeFixture::kLink, "http://127.0.0.1:1/h/b.torrent", 1),
         TransferDownloading, 0, fullTorrent, TransferDownloaded},
        {"torrent with an empty file", Item(EpisodeFixture::kLink, "http://127.0.0.1:1/h/c.torrent", 1),
         TransferDownloaded, 0, emptyTorrent, TransferNew},
        {"torrent queued", Item(EpisodeFixture::kLink, "http://127.0.0.1:1/h/d.torrent", 1), TransferQueued,
         0, fullTorrent, TransferNew},
        {"purged enclosure", Item("http://127.0.0.1:1/f/purged", "http://127.0.0.1:1/h/e.mp3"), TransferNew,
         0, "", TransferOutdated},
        {"failed", Item(EpisodeFixture::kLink, "http://127.0.0.1:1/h/f.mp3"), TransferFailed, 7, "",
         TransferFailed},
        {"complete", Item("http://127.0.0.1:1/f/purged", "http://127.0.0.1:1/h/g.mp3"), TransferComplete, 0,
         "", TransferComplete},
        {"duplicated", Item(EpisodeFixture::kLink, "http://127.0.0.1:1/h/h.torrent", 1), TransferDuplicated,
         0, "", TransferDuplicated},
    };
    {
        // SaveList is called explicitly, and the scope ends before the file is read.
        CDownloadManager manager(nullptr);
        for (Case& c : cases)
        {
            c.item.SetState(c.stored);
            c.item.SetRetryCount(c.retries);
            if (!c.localFile.empty())
                c.item.SetLocalFile(CDiskFile(c.localFile.c_str()));
            manager.AddItem(c.item);
        }
        ASSERT_TRUE(manager.SaveList());
    }
    const std::string xml = ReadFileText(DataFile("download.xml"));
    EXPECT_NE(std::string::npos, xml.find("retry=\"7\""));
    // The first and last match coincide, so together with the line above "retry=" appears exactly
    // once.
    EXPECT_EQ(xml.find("retry="), xml.rfind("retry=")); // written for the Failed item only
    // A successful save leaves no temporary file behind.
    EXPECT_FALSE(fs::exists(DataFile("download.tmp")));

    // Building a manager loads download.xml, so `restored` holds what was saved, in the same
    // order.
    CDownloadManager restored(nullptr);
    const std::vector<CTransferItem> items = restored.GetItems();
    ASSERT_EQ(cases.size(), items.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_STREQ(cases[i].item.GetKey().GetString(), items[i].GetKey().GetString()) << cases[i].name;
        EXPECT_EQ(cases[i].expected, items[i].GetState()) << cases[i].name;
        EXPECT_EQ(cases[i].retries, items[i].GetRetryCount()) << cases[i].name;
        // The local file path comes back exactly as stored, and an empty one stays empty.
        EXPECT_STREQ(cases[i].localFile.c_str(), items[i].GetLocalFile().GetPath().GetString())
            << cases[i].name;
        EXPECT_EQ(cases[i].item.GetType(), items[i].GetType()) << cases[i].name;
        EXPECT_EQ(cases[i].item.GetMediaKind(), items[i].GetMediaKind()) << cases[i].name;
    }
}

// A name from a list database finds a file inside the library or download folder, never the folder
// itself nor a file out of it (cancelling the item would delete that file).
TEST_F(CDownloadManagerTest, StoredEnclosureNameFindsOnlyAFileInsideTheFolders)
{
    const std::string library = GetConfig()->GetLibraryFolder().GetPath().GetString();
    const std::string download = GetConfig()->GetDownloadFolder().GetPath().GetString();
    fs::create_directories(library + "/My Music/Show");
    // outside.mp3 is written next to both the library folder and the download folder, so a name
    // that climbs out of either finds a real file.
    for (const std::string& path :
         {library + "/My Music/Show/e1.mp3", library + "/../outside.mp3", download + "/../outside.mp3"})
        std::ofstream(path) << "x";
    // Confirms that the dotted name really reaches an existing file, so that case can only fail on
    // containment, not on absence.
    ASSERT_TRUE(fs::is_regular_file(library + "/My Music/Show/../../../outside.mp3"));
    const struct
    {
        const char* stored;
        std::string expected;
    } cases[] = {{"", ""},
                 {"My Music/Show/e1.mp3", library + "/My Music/Show/e1.mp3"},
                 {"My Music/Show/x.mp3", ""},
                 {"../outside.mp3", ""},
                 {"My Music/Show/../../../outside.mp3", ""}};
    for (const auto& c : cases)
    {
        // Each case starts with no saved queue, so the restored manager holds exactly the one item
        // added below.
        fs::remove(DataFile("download.xml"));
        {
            CFeedStore store;
            store.SetDatabaseFile("default.mdb");
            // The list database records the stored enclosure name for the episode, here with size
            // 10.
            ASSERT_TRUE(store.SetEnclosureFile(EpisodeFixture::kLink, c.stored, 10));
        }
        {
            // The scope ends so the manager's destructor saves the queue before `restored` reads
            // it.
            CDownloadManager manager(nullptr);
            manager.AddItem(Item(EpisodeFixture::kLink, EpisodeFixture::kEnclosure));
        }
        CDownloadManager restored(nullptr);
        ASSERT_EQ(1u, restored.GetCount());
        EXPECT_STREQ(c.expected.c_str(), restored.GetItems()[0].GetLocalFile().GetPath().GetString())
            << c.stored;
    }
}

TEST_F(CDownloadManagerTest, FailedWriteLeavesTheOldDownloadListWhole)
{
    {
        CDownloadManager manager(nullptr);
        manager.AddItem(Item(EpisodeFixture::kLink, "http://127.0.0.1:1/h/a.mp3"));
        ASSERT_TRUE(manager.SaveList());
        // The good file is captured to compare byte for byte after the failed save.
        const std::string before = ReadFileText(DataFile("download.xml"));
        // A folder in the way of the temporary file makes the write fail.
        fs::create_directories(DataFile("download.tmp"));
        manager.AddItem(Item(EpisodeFixture::kLink, "http://127.0.0.1:1/h/b.mp3"));
        EXPECT_FALSE(manager.SaveList());
        // The failed save leaves the earlier file unchanged, still holding only the first item.
        EXPECT_EQ(before, ReadFileText(DataFile("download.xml")));
        // The obstacle is removed inside the scope, so the save in the destructor can succeed.
        fs::remove(DataFile("download.tmp"));
    }
    CDownloadManager restored(nullptr);
    EXPECT_EQ(2u, restored.GetCount()); // the destructor saved again, once it could
}

TEST_F(CDownloadManagerTest, PausedTorrentIsResumedNotAddedAgain)
{
    FakeEngine* fake = nullptr;
    const std::unique_ptr<CDownloadManager> manager = ManagerWithFakeEngine(fake);

    TempDir files;
    const std::string path = files.Write("t.torrent", "d4:infoe");
    CTransferItem item =
        Item(EpisodeFixture::kLink, "http://127.0.0.1:1/h/t.torrent", CTransferItem::kTypeTorrent);
    item.SetLocalFile(CDiskFile(path.c_str()));
    item.SetState(TransferDownloading);
    manager->AddItem(item);
    // The engine knows the torrent by the path of its .torrent file and holds it as active.
    fake->known[path].active = 1;

    // The user stops it: the engine pauses it and the item is Stopped.
    EXPECT_TRUE(manager->StopItem(item));
    EXPECT_EQ(TransferStopped, manager->GetItemState(item));
    // Stopping pauses the torrent and never removes it.
    EXPECT_EQ(std::vector<std::string>{"pause"}, fake->calls);

    // Started again while the engine holds it paused.
    manager->SetItemState(item, TransferDownloading);
    bool changed = false;
    // DownloadItem reports false because the torrent is not finished. The engine already holds the
    // torrent, so it is resumed, and AddTorrent, which would fail here, is never called.
    EXPECT_FALSE(manager->DownloadItem(item, changed, nullptr));
    EXPECT_EQ((std::vector<std::string>{"pause", "resume"}), fake->calls);
    EXPECT_EQ(TransferDownloading, item.GetState());
    EXPECT_TRUE(fs::exists(path));
}

// A finished torrent whose payload cannot be filed (missing from the torrent folder, or named out of
// it) stays Downloaded with its .torrent kept: the next step hands it to the engine again. Whatever
// number of files a stranger's torrent claims, filing reads its first entry only.
TEST_F(CDownloadManagerTest, FinishedTorrentIsCompleteOnlyOnceItsPayloadIsFiled)
{
    FakeEngine* fake = nullptr;
    const std::unique_ptr<CDownloadManager> manager = ManagerWithFakeEngine(fake);
    const std::string torrentFolder = GetConfig()->GetTorrentFolderPath().GetPath().GetString();
    // A file just outside the torrent folder, used as a payload name that climbs out of it.
    const std::string escape = torrentFolder + "/../escape.mkv";
    fs::create_directories(torrentFolder + "/Pack");
    for (const std::string& path : {torrentFolder + "/Pack/ep1.mkv", torrentFolder + "/Pack/ep2.mkv", escape})
        std::ofstream(path) << "x";

    const struct
    {
        const char* name;
        std::vector<std::string> payload;
        int expected;
    } cases[] = {
        {"payload missing", {"Gone/ep1.mkv", "Gone/ep2.mkv"}, TransferDownloaded},
        {"payload named out of the folder", {"../escape.mkv"}, TransferDownloaded},
        {"payload in place", {"Pack/ep1.mkv", "Pack/ep2.mkv"}, TransferComplete},
    };
    for (const auto& c : cases)
    {
        TempDir files;
        const std::string torrent = files.Write("t.torrent", "d4:infoe");
        CTransferItem item =
            Item(EpisodeFixture::kLink, "http://127.0.0.1:1/h/t.torrent", CTransferItem::kTypeTorrent);
        item.SetLocalFile(CDiskFile(torrent.c_str()));
        item.SetState(TransferDownloading);
        // Marked finished so DownloadItem goes on to filing the payload.
        fake->known[torrent].finished = 1;
        fake->payload = c.payload;
        // The engine claims 100000 files while holding at most two, to check that the manager does
        // not size its request from this count.
        fake->fileCount = 100000;
        bool changed = false;
        EXPECT_EQ(c.expected == TransferComplete, manager->DownloadItem(item, changed, nullptr)) << c.name;
        // GetFiles is asked once, with room for a single entry, whatever count was claimed.
        EXPECT_EQ(std::vector<int>{1}, fake->filesCapacities) << c.name;
        // Cleared so the next case sees only its own calls.
        fake->filesCapacities.clear();
        EXPECT_EQ(c.expected, item.GetState()) << c.name;
        // The .torrent file is deleted only once the payload is filed.
        EXPECT_EQ(c.expected != TransferComplete, fs::exists(torrent)) << c.name;
        CFeedStore store;
        store.SetDatabaseFile("default.mdb");
        CUtf8String stored;
        store.GetEnclosureFile(EpisodeFixture::kLink, stored);
        if (c.expected == TransferComplete)
        {
            // The item's local file becomes the moved "Pack" folder; ep2.mkv moves with it even
            // though only the first entry was read.
            EXPECT_TRUE(fs::exists(std::string(item.GetLocalFile().GetPath().GetString()) + "/ep2.mkv"));
            EXPECT_FALSE(fs::exists(torrentFolder + "/Pack"));
            // The list database records the folder relative to the library folder.
            EXPECT_STREQ("My Download/Show/Pack", stored.GetString());
        }
        else
            EXPECT_STREQ("", stored.GetString()) << c.name;
    }
    // The payload named out of the folder was never moved or deleted.
    EXPECT_TRUE(fs::exists(escape));
}

// One torrent link in two lists: two items (two keys) share the one ".torrent" file named by the
// link, which the engine knows by its content. What one item does must not take the file or the
// torrent from the other while that one still needs them.
class SharedTorrentTest : public CDownloadManagerTest
{
protected:
    // Builds two items for one torrent link, in different lists.
    void SetUp() override
    {
        CDownloadManagerTest::SetUp();
        m_manager = ManagerWithFakeEngine(m_fake);
        for (CTransferItem* item : {&m_first, &m_second})
        {
            item->SetExpectedSize(100); // no header request
            // Both items derive their local path from the same link, which the next assertion
            // confirms.
            ASSERT_TRUE(item->MakeLocalPath());
        }
        ASSERT_STREQ(m_first.GetLocalFile().GetPath().GetString(),
                     m_second.GetLocalFile().GetPath().GetString());
        m_torrent = m_first.GetLocalFile().GetPath().GetString();
        // A non-empty .torrent file, which the item states below rely on.
        std::ofstream(m_torrent) << "d4:infoe";
        // The first list's item is in the engine's hands; the second list's was fetched since.
        m_first.SetState(TransferDownloading);
        // The engine knows the shared torrent by that one path and holds it as active.
        m_fake->known[m_torrent].active = 1;
        m_second.SetState(TransferDownloaded);
        m_manager->AddItem(m_first);
        m_manager->AddItem(m_second);
    }

    static constexpr const char* kLink = "http://127.0.0.1:1/h/show.torrent";
    FakeEngine* m_fake = nullptr;
    std::unique_ptr<CDownloadManager> m_manager;
    CTransferItem m_first = Item(EpisodeFixture::kLink, kLink, CTransferItem::kTypeTorrent);
    // The same item and link as `m_first`, but a different label and list database (user1.mdb).
    CTransferItem m_second{CTransferItem::kTypeTorrent, 0,    "Other", "user1.mdb", EpisodeFixture::kFeed,
                           EpisodeFixture::kLink,       kLink};
    std::string m_torrent;
};

TEST_F(SharedTorrentTest, ADuplicateRefusalKeepsTheFileTheOtherItemIsCollectedFrom)
{
    bool changed = false;
    // The engine already holds this torrent for the first item, so the second is refused as
    // Duplicated and the shared file stays.
    EXPECT_FALSE(m_manager->DownloadItem(m_second, changed, nullptr));
    EXPECT_EQ(TransferDuplicated, m_second.GetState());
    EXPECT_TRUE(fs::exists(m_torrent));
    m_manager->RemoveItem(m_second); // the worker's result replaces the queued copy
    m_manager->AddItem(m_second);

    const std::string torrentFolder = GetConfig()->GetTorrentFolderPath().GetPath().GetString();
    // The payload is placed where the torrent engine would have put it, at the root of the torrent
    // folder.
    std::ofstream(torrentFolder + "/show.mp3") << "payload";
    m_fake->known[m_torrent].finished = 1;
    m_fake->payload = {"show.mp3"};
    // The first item finishes now that its torrent is finished and its one payload file exists.
    ASSERT_TRUE(m_manager->DownloadItem(m_first, changed, nullptr));
    EXPECT_EQ(TransferComplete, m_first.GetState());
    // The filed payload is the file the torrent folder held.
    EXPECT_EQ("payload", ReadFileText(m_first.GetLocalFile().GetPath().GetString()));
    EXPECT_FALSE(fs::exists(m_torrent)); // needed by nobody now
}

TEST_F(SharedTorrentTest, CancellingOneItemLeavesTheTorrentAndItsFileToTheOther)
{
    // While the second item still needs the torrent, cancelling the first only pauses it.
    ASSERT_TRUE(m_manager->CancelItem(m_first));
    EXPECT_EQ(TransferCancelled, m_manager->GetItemState(m_first));
    EXPECT_EQ(std::vector<std::string>{"pause"}, m_fake->calls); // never "remove"
    EXPECT_TRUE(fs::exists(m_torrent));

    // Once no other item needs them, a cancel takes both.
    m_manager->RemoveItem(m_second);
    // With the second item gone, the first is made Downloading and active again before the second
    // cancel.
    m_manager->SetItemState(m_first, TransferDownloading);
    m_fake->known[m_torrent].active = 1;
    ASSERT_TRUE(m_manager->CancelItem(m_first));
    EXPECT_FALSE(fs::exists(m_torrent));
}

} // namespace

// A queue file that cannot be read whole is set aside before anything is written in its place, and
// the entries read before the damage are kept.
TEST_F(CDownloadManagerTest, ADamagedDownloadListIsSetAsideAndWhatWasReadIsKept)
{
    // Builds one queue entry; n only varies the link, so each entry has its own key.
    const auto entry = [](int n) {
        return "<item label=\"Show\" ds=\"default.mdb\" feed=\"" + std::string(EpisodeFixture::kFeed) +
               "\" item=\"http://127.0.0.1:1/f/purged\" link=\"http://127.0.0.1:1/h/" + std::to_string(n) +
               ".mp3\" type=\"0\" file=\"1\" status=\"4\"/>\n";
    };
    std::string good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<download>\n";
    for (int n = 0; n < 40; ++n)
        good += entry(n);
    // 3000 unclosed nested elements after the 40 good entries.
    std::string deep = good;
    for (int i = 0; i < 3000; ++i)
        deep += "<x>";
    std::string illFormed = good + entry(40);
    // rfind picks the last entry, entry(40). The 12 replaced characters are exactly
    // `label="Show"`, swapped for a label holding a byte sequence this case names as ill-formed
    // UTF-8.
    illFormed.replace(illFormed.rfind("label=\"Show\""), 12, "label=\"Sh\xC3\x28w\"");
    illFormed += "</download>\n";
    const struct
    {
        const char* name;
        std::string content;
        // The cut file keeps its 40 whole entries. The ill-formed one keeps 41, including the
        // entry with the bad label. The deep one may keep none.
        std::size_t atLeast; // entries that must be kept
    } cases[] = {
        {"cut", good + "<item label=\"Cut", 40},
        {"ill-formed UTF-8", illFormed, 41},
        {"deeply nested", deep, 0},
    };
    const std::string path = DataFile("download.xml");
    for (const auto& c : cases)
    {
        // Each case removes the earlier case's set-aside copy, so the damaged file is kept under
        // exactly ".bad".
        fs::remove(path + ".bad");
        // Written in binary so the exact bytes, including the bad ones, reach the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        std::size_t kept = 0;
        {
            CDownloadManager manager(nullptr);
            CUtf8String file;
            CUtf8String keptAs;
            CUtf8String reason;
            // The load problem names the file read, the name it was set aside under and a
            // non-empty reason.
            ASSERT_TRUE(manager.GetLoadProblem(file, keptAs, reason)) << c.name;
            EXPECT_EQ(path, file.GetString()) << c.name;
            EXPECT_EQ(path + ".bad", keptAs.GetString()) << c.name;
            EXPECT_FALSE(reason.IsEmpty()) << c.name;
            kept = manager.GetCount();
            EXPECT_GE(kept, c.atLeast) << c.name;
        }
        // The set-aside copy holds the damaged bytes unchanged.
        EXPECT_EQ(c.content, ReadFileText(path + ".bad")) << c.name;
        // What was read is written back, and read whole the next time.
        CDownloadManager next(nullptr);
        CUtf8String file;
        CUtf8String keptAs;
        CUtf8String reason;
        EXPECT_FALSE(next.GetLoadProblem(file, keptAs, reason)) << c.name << ": " << reason.GetString();
        EXPECT_EQ(kept, next.GetCount()) << c.name;
    }
}

// A queue file that could not be read and cannot be set aside either is never written over.
TEST_F(CDownloadManagerTest, ADamagedDownloadListThatCannotBeSetAsideIsNeverWrittenOver)
{
    const std::string path = DataFile("download.xml");
    const std::string damaged = "<download><item label=\"Cut";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    // Every name it could be set aside under is taken by a folder.
    fs::create_directories(path + ".bad");
    // The damaged file could be kept under ".bad" or ".bad.2" through ".bad.100"; folders take all
    // 100 names.
    for (int n = 2; n <= 100; ++n)
        fs::create_directories(path + ".bad." + std::to_string(n));
    {
        CDownloadManager manager(nullptr);
        CUtf8String file;
        CUtf8String keptAs;
        CUtf8String reason;
        ASSERT_TRUE(manager.GetLoadProblem(file, keptAs, reason));
        // With nowhere to set it aside, the problem is still reported, but with no set-aside name.
        EXPECT_TRUE(keptAs.IsEmpty());
        manager.AddItem(Item(EpisodeFixture::kLink, "http://127.0.0.1:1/h/a.mp3"));
        // Saving is refused even with a new item queued, and the refusal leaves an error text.
        EXPECT_FALSE(manager.SaveList());
        EXPECT_FALSE(manager.GetSaveErrorText().IsEmpty());
    }
    // After the manager is destroyed too, the damaged file is still as written.
    EXPECT_EQ(damaged, ReadFileText(path));
}

// A failed save is told once, with the file and the reason; the next save tries again, and a
// failure after a success is told again.
TEST_F(CDownloadManagerTest, AFailedSaveIsToldOnceUntilASaveSucceeds)
{
    CDownloadManager manager(nullptr);
    std::vector<std::string> told;
    // The handler sees the target file and the reason, joined here as "file | reason".
    manager.SetSaveFailureHandler([&told](const CUtf8String& file, const CUtf8String& why) {
        told.push_back(std::string(file.GetString()) + " | " + why.GetString());
    });
    manager.AddItem(Item(EpisodeFixture::kLink, "http://127.0.0.1:1/h/a.mp3"));
    fs::create_directories(DataFile("download.tmp"));
    EXPECT_FALSE(manager.SaveList());
    // A second failure in a row is not reported again.
    EXPECT_FALSE(manager.SaveList());
    ASSERT_EQ(1u, told.size());
    // The report starts with the download.xml path, and the reason names the temporary file in the
    // way.
    EXPECT_EQ(0u, told[0].find(DataFile("download.xml") + " | ")) << told[0];
    EXPECT_NE(std::string::npos, told[0].find("download.tmp")) << told[0];
    fs::remove(DataFile("download.tmp"));
    EXPECT_TRUE(manager.SaveList());
    // A successful save clears the stored error text and re-arms reporting.
    EXPECT_TRUE(manager.GetSaveErrorText().IsEmpty());
    fs::create_directories(DataFile("download.tmp"));
    EXPECT_FALSE(manager.SaveList());
    EXPECT_EQ(2u, told.size());
    // `told` is destroyed before `manager`, so the handler that captures it is cleared first.
    manager.SetSaveFailureHandler(nullptr);
    // The obstacle is removed so the destructor's save can succeed.
    fs::remove(DataFile("download.tmp"));
}
