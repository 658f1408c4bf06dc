/*
 * Tests how CFeedStore removes stored items a refreshed feed no longer carries, and how it
 * compacts a list file. StoreThenHold writes one set of items through StoreChannel, then leaves a
 * second set only in memory as the feed just fetched, and PurgeOutdated compares the database
 * against that in-memory set. StoredLinks always reads back through a fresh store, so it checks
 * the database and not the store under test. The compaction fixture stores many large rows and
 * deletes most of them, giving CompactDatabase space to reclaim while the lock file, the semaphore
 * and the download manager decide whether it may run.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "dbengine/uActiveXDataObjectExt.h"
#include "feeds/CDbConnectString.h"
#include "feeds/CFeedStore.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/system/CSysSemaphore.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/LocalTime.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using quenlark::test::DaysAgo;
using quenlark::test::ListDatabaseTest;
using quenlark::test::ListFile;

class CDownloadManager; // only ever passed as a pointer here

namespace
{

// Builds an item whose title is derived from its link. The enclosure defaults to empty, so such an
// item gets no enclosure row.
CFeedItem Item(const std::string& link, const char* enclosure = "")
{
    CFeedItem item;
    item.title = ("Title of " + link).c_str();
    item.link = link.c_str();
    item.enclosureUrl = enclosure;
    return item;
}

class CFeedStorePurgeTest : public ListDatabaseTest
{
protected:
    // Serves only as the channel key under which items are stored and purged.
    static constexpr const char* kFeed = "http://127.0.0.1:1/feed";

    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        // Every test starts with the age limit off; the age-limit test switches it on itself.
        SetPurgeAge(false, 0);
    }

    // Copies all general settings, changes only the two purge fields and writes the copy back, so
    // every other setting keeps its value.
    static void SetPurgeAge(bool onlyOlder, int days)
    {
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.bPurgeItemOldThan = onlyOlder;
        general.nPurgeDayToLive = days;
        GetConfig()->SetGeneralSettings(general);
    }

    // Stores the items under kFeed as a refresh does, then leaves the store holding `carried`, the
    // feed as just fetched.
    static void StoreThenHold(CFeedStore& store, const std::vector<CFeedItem>& stored,
                              const std::vector<CFeedItem>& carried)
    {
        // Reset clears the items of any earlier phase, and the link must be set again afterwards
        // because the items are stored under the channel link.
        store.Reset();
        store.GetChannel().link = kFeed;
        for (const CFeedItem& item : stored)
        {
            store.AddItem(item);
        }
        // A true third argument goes with the first store of a feed throughout these tests; later
        // refreshes pass false.
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
        // From here on the items are only in memory and are never stored, which is how
        // PurgeOutdated sees them as the feed's current content.
        store.Reset();
        store.GetChannel().link = kFeed;
        for (const CFeedItem& item : carried)
        {
            store.AddItem(item);
        }
    }

    // Loads through a new store, so the result shows what the database holds, in LoadChannel's
    // order (newest insert first).
    static std::vector<std::string> StoredLinks()
    {
        CFeedStore store;
        store.LoadChannel(kFeed, "default.mdb");
        std::vector<std::string> links;
        for (const CFeedItem& item : store.GetItems())
        {
            links.emplace_back(item.link.GetString());
        }
        return links;
    }
};

TEST_F(CFeedStorePurgeTest, ItemsTheFeedNoLongerCarriesGoUnlessMarkedToKeep)
{
    CFeedStore store;
    // Stored are gone (with an enclosure), kept, Carried, and other-feed. The feed now carries
    // "carried" in lower case and "new", which was never stored.
    StoreThenHold(store,
                  {Item("http://127.0.0.1:1/gone", "http://127.0.0.1:1/gone.mp3"),
                   Item("http://127.0.0.1:1/kept"), Item("http://127.0.0.1:1/Carried"),
                   Item("http://127.0.0.1:1/other-feed")},
                  {Item("http://127.0.0.1:1/carried"), Item("http://127.0.0.1:1/new")});
    ListFile list;
    // A set attribute marks "kept" to be kept, so it survives although the feed no longer carries
    // it.
    ASSERT_TRUE(list.Run("UPDATE item SET attributes=1 WHERE link='http://127.0.0.1:1/kept'"));
    // Moving the row to another feed takes it out of this feed's purge entirely.
    ASSERT_TRUE(list.Run(
        "UPDATE item SET feed='http://127.0.0.1:1/another' WHERE link='http://127.0.0.1:1/other-feed'"));

    ASSERT_TRUE(store.PurgeOutdated(kFeed, "default.mdb", false));
    // "gone" is deleted; "Carried" survives because the carried "carried" matches it despite the
    // case difference; "new" is not inserted by a purge.
    EXPECT_EQ((std::vector<std::string>{"http://127.0.0.1:1/Carried", "http://127.0.0.1:1/kept"}),
              StoredLinks());
    // Deleting "gone" removed its enclosure row too, and it was the only one.
    EXPECT_EQ(0, list.Count("SELECT * FROM enclosure"));
    EXPECT_EQ(1, list.Count("SELECT * FROM item WHERE feed='http://127.0.0.1:1/another'"));
    // The store now holds the feed as stored.
    ASSERT_EQ(2u, store.GetItems().size());
    EXPECT_STREQ(kFeed, store.GetChannel().link.GetString());
}

TEST_F(CFeedStorePurgeTest, AFeedThatCameBackEmptyPurgesNothing)
{
    CFeedStore store;
    // An empty carried list must not be read as "the feed dropped everything"; both stored items
    // stay.
    StoreThenHold(store, {Item("http://127.0.0.1:1/1"), Item("http://127.0.0.1:1/2")}, {});
    EXPECT_TRUE(store.PurgeOutdated(kFeed, "default.mdb", false));
    EXPECT_EQ(2u, StoredLinks().size());
}

TEST_F(CFeedStorePurgeTest, WithAnAgeLimitOnlyOlderItemsArePurged)
{
    // With the limit on, only items older than 7 days and not carried or kept may go.
    SetPurgeAge(true, 7);
    CFeedStore store;
    StoreThenHold(store,
                  {Item("http://127.0.0.1:1/today"), Item("http://127.0.0.1:1/seven"),
                   Item("http://127.0.0.1:1/eight"), Item("http://127.0.0.1:1/eight-carried"),
                   Item("http://127.0.0.1:1/eight-kept")},
                  {Item("http://127.0.0.1:1/eight-carried")});
    ListFile list;
    ASSERT_TRUE(
        list.Run("UPDATE item SET createdate='" + DaysAgo(7) + "' WHERE link='http://127.0.0.1:1/seven'"));
    // Matches eight, eight-carried and eight-kept; eight-kept is then moved to 400 days and given
    // the keep attribute.
    ASSERT_TRUE(list.Run("UPDATE item SET createdate='" + DaysAgo(8) + "' WHERE link like '%eight%'"));
    ASSERT_TRUE(list.Run("UPDATE item SET createdate='" + DaysAgo(400) +
                         "', attributes=1 "
                         "WHERE link='http://127.0.0.1:1/eight-kept'"));

    ASSERT_TRUE(store.PurgeOutdated(kFeed, "default.mdb", false));
    // Only "eight" is removed: "seven" is not older than 7 days, "eight-carried" is still carried,
    // "eight-kept" is marked to keep. The order is reverse insertion order, not date order.
    EXPECT_EQ((std::vector<std::string>{"http://127.0.0.1:1/eight-kept", "http://127.0.0.1:1/eight-carried",
                                        "http://127.0.0.1:1/seven", "http://127.0.0.1:1/today"}),
              StoredLinks());
}

TEST_F(CFeedStorePurgeTest, AStoryRepairedFromAnAggregatorLinkIsNotPurged)
{
    // Both links point at the same url= target and differ only in the aggregator's own parameters.
    const std::string oldLink =
        "http://news.aggregator.example/news/r?cid=1&url=http://paper.example/story&x=1";
    const std::string newLink =
        "http://news.aggregator.example/news/r?cid=2&url=http://paper.example/story&x=2";
    CFeedItem story = Item(oldLink);
    CFeedItem redirected = story;
    redirected.link = newLink.c_str();
    CFeedStore store;
    StoreThenHold(store, {story}, {redirected});
    // The refresh the feed job runs: store the feed in hand, then purge with it.
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, false, false, false));
    EXPECT_TRUE(store.GetNewTitles().empty()) << "the stored story took the new link";
    ASSERT_TRUE(store.PurgeOutdated(kFeed, "default.mdb", false));
    EXPECT_EQ((std::vector<std::string>{newLink}), StoredLinks());
}

// The list file is left with plenty of free space so that compaction can shrink it.
class CFeedStoreCompactionTest : public CFeedStorePurgeTest
{
protected:
    // m_subscription is the fixture's directory holding the list files.
    std::string Path(const char* name) const { return m_subscription + "/" + name; }

    // Fills the list and deletes most of it again, so that compaction has room to reclaim.
    void FillWithFreeSpace()
    {
        CFeedStore store;
        store.GetChannel().link = kFeed;
        // 300 rows of about 2 KB each, of which the delete below keeps the ten with ids up to 10.
        for (int i = 0; i < 300; ++i)
        {
            CFeedItem item = Item("http://127.0.0.1:1/" + std::to_string(i));
            item.description = std::string(2000, 'x').c_str();
            store.AddItem(item);
        }
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
        ListFile list;
        ASSERT_TRUE(list.Run("DELETE FROM item WHERE id > 10"));
    }
};

TEST_F(CFeedStoreCompactionTest, CompactionShrinksTheListAndKeepsEveryRow)
{
    FillWithFreeSpace();
    // The compaction must leave this existing file in place and must not leave a temp1.mdb or a
    // lock file of its own behind.
    fs::copy_file(Path("default.mdb"), Path("temp0.mdb")); // somebody else's file, left alone
    const auto before = fs::file_size(Path("default.mdb"));
    // Count 1: CompactDatabase takes it and must give it back, which the TryWait at the end
    // proves.
    CSysSemaphore semaphore(1);

    ASSERT_TRUE(CFeedStore::CompactDatabase("default.mdb", nullptr, &semaphore));
    EXPECT_LT(fs::file_size(Path("default.mdb")), before);
    EXPECT_EQ(10u, StoredLinks().size());
    EXPECT_TRUE(fs::exists(Path("temp0.mdb")));
    EXPECT_FALSE(fs::exists(Path("temp1.mdb")));
    EXPECT_FALSE(fs::exists(Path("default.ldb")));
    EXPECT_TRUE(semaphore.TryWait()) << "the semaphore was given back";
}

TEST_F(CFeedStoreCompactionTest, AnIdleDownloadManagerDoesNotKeepTheCompactionAway)
{
    FillWithFreeSpace();
    const auto before = fs::file_size(Path("default.mdb"));
    // A download manager that reports not busy must not stop the compaction.
    CDownloadManager idle(nullptr);
    ASSERT_FALSE(idle.IsBusy());
    EXPECT_TRUE(CFeedStore::CompactDatabase("default.mdb", &idle, nullptr));
    EXPECT_LT(fs::file_size(Path("default.mdb")), before);
    EXPECT_EQ(10u, StoredLinks().size());
}

// Three refusals follow: the list is open, the semaphore is taken, the file is missing. Each must
// leave the size, the rows and the directory unchanged.
TEST_F(CFeedStoreCompactionTest, NothingIsCompactedWhileTheListIsBusy)
{
    FillWithFreeSpace();
    const auto size = fs::file_size(Path("default.mdb"));
    {
        // Open elsewhere: the lock file exists.
        ListFile open;
        ASSERT_TRUE(fs::exists(Path("default.ldb")));
        EXPECT_FALSE(CFeedStore::CompactDatabase("default.mdb", nullptr, nullptr));
    }
    {
        // Another compaction holds the semaphore.
        CSysSemaphore semaphore(1);
        ASSERT_TRUE(semaphore.TryWait());
        EXPECT_FALSE(CFeedStore::CompactDatabase("default.mdb", nullptr, &semaphore));
    }
    // A missing list file returns false without creating anything.
    EXPECT_FALSE(CFeedStore::CompactDatabase("missing.mdb", nullptr, nullptr));

    EXPECT_EQ(size, fs::file_size(Path("default.mdb")));
    EXPECT_EQ(10u, StoredLinks().size());
    // No refused attempt may leave a temp file behind.
    for (const auto& entry : fs::directory_iterator(m_subscription))
    {
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find("temp")) << entry.path();
    }
}

} // namespace
