/*
 * Tests that CFeedStore writes one list database correctly under contention. Hold loads a store
 * with a channel and a numbered range of items. StoreChannel then writes them, while other threads
 * or connections use the same list. The checks cover no lost items with eight concurrent stores,
 * one commit per refresh, a refused row that leaves the others stored, and a store that waits for
 * another writer's transaction instead of failing. CommitsInLog reads the list's write-ahead log
 * file to count how many transactions have reached it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dbengine/uActiveXDataObjectExt.h"
#include "feeds/CDbConnectString.h"
#include "feeds/CFeedStore.h"
#include "settings/CConfig.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using quenlark::test::ListDatabaseTest;
using quenlark::test::ListFile;

namespace
{

class CFeedStoreConcurrencyTest : public ListDatabaseTest
{
protected:
    static int CountItems() { return ListFile().Count("SELECT * FROM item"); }
};

// Reads four bytes, the most significant first, into one unsigned 32-bit value.
std::uint32_t BigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// Transactions committed into a list's write-ahead log so far: the frames that end one. The log
// only grows while another connection keeps the list open and nothing checkpoints it.
int CommitsInLog(const std::string& listPath)
{
    // A missing log or one shorter than the 32-byte header yields 0 commits.
    std::ifstream log(listPath + "-wal", std::ios::binary);
    unsigned char header[32];
    if (!log.read(reinterpret_cast<char*>(header), sizeof header))
    {
        return 0;
    }
    // The page size is stored at offset 8, and the value 1 is read as 65536.
    const std::uint32_t pageSize = BigEndian32(header + 8) == 1 ? 65536 : BigEndian32(header + 8);
    int commits = 0;
    unsigned char frame[24];
    // Each frame has a 24-byte header followed by one page. Reading stops at the first frame whose
    // salt, in bytes 8 to 15, differs from the log header's bytes 16 to 23. Such a frame was left
    // over from before the log restarted, so it is not counted.
    while (log.read(reinterpret_cast<char*>(frame), sizeof frame) &&
           std::equal(frame + 8, frame + 16, header + 16)) // the log's current salt
    {
        if (BigEndian32(frame + 4) != 0) // database size after the commit
        {
            ++commits;
        }
        log.seekg(pageSize, std::ios::cur);
    }
    return commits;
}

// Feed `feed` brings items [first, first + count) in one refresh.
void Hold(CFeedStore& store, int feed, int first, int count)
{
    // Reset clears the previous refresh, so one store can be reused for every batch.
    store.Reset();
    store.GetChannel().link = ("http://127.0.0.1:1/feed" + std::to_string(feed)).c_str();
    store.GetChannel().title = "Feed";
    for (int i = first; i < first + count; ++i)
    {
        CFeedItem item;
        const std::string name = std::to_string(feed) + "-" + std::to_string(i);
        item.title = ("Item " + name).c_str();
        item.link = ("http://127.0.0.1:1/items/" + name).c_str();
        // Every fifth item carries an enclosure. Items 0 to 9, for example, give enclosures for 0
        // and 5.
        if (i % 5 == 0)
        {
            item.enclosureUrl = ("http://127.0.0.1:1/files/" + name + ".mp3").c_str();
        }
        store.AddItem(item);
    }
}

TEST_F(CFeedStoreConcurrencyTest, EightStoresWritingOneListLoseNoItem)
{
    // Eight threads, each writing its own feed, with 10 batches of 10 items: 100 items per feed
    // and 800 in all.
    constexpr int kThreads = 8;
    constexpr int kItems = 100;
    constexpr int kBatches = 10; // refreshes per feed, so that the writers interleave
    std::vector<int> stored(kThreads, 0);
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // Each thread writes only its own slot in stored and failures, so the vectors need no
        // lock. join() makes the writes visible before they are read.
        threads.emplace_back([t, &stored, &failures] {
            CFeedStore store;
            for (int batch = 0; batch < kBatches; ++batch)
            {
                Hold(store, t, batch * (kItems / kBatches), kItems / kBatches);
                // Only the first batch passes true as the third argument; later batches refresh a
                // channel that is already stored.
                if (!store.StoreChannel("default.mdb", false, batch == 0, false, false))
                {
                    ++failures[t];
                }
                // Each batch brings 10 unseen links, so the new titles add up to 100 when no item
                // is lost.
                stored[t] += static_cast<int>(store.GetNewTitles().size());
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(0, failures[t]) << "thread " << t;
        EXPECT_EQ(kItems, stored[t]) << "thread " << t;
    }
    EXPECT_EQ(kThreads * kItems, CountItems());
}

TEST_F(CFeedStoreConcurrencyTest, ARefreshReachesTheListInOneCommitAndARefusedRowLeavesTheOthers)
{
    const std::string list = m_subscription + "/default.mdb";
    ListFile other; // keeps the list open, so the log is not checkpointed away under the test
    CFeedStore store;
    // A first refresh with no items stores the channel row, so the later refresh counts only its
    // own commit.
    Hold(store, 1, 0, 0);
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
    // One of the feed's links is stored under another feed already: its insert is refused.
    ASSERT_TRUE(other.Run("INSERT INTO item (feed, title, link) VALUES('http://127.0.0.1:1/feed2', 'Taken', "
                          "'http://127.0.0.1:1/items/1-3')"));

    Hold(store, 1, 0, 10); // items 0 and 5 with an enclosure
    store.GetChannel().imageUrl = "http://127.0.0.1:1/logo.png";
    // Must be above 0: the first refresh has already committed into the log, which shows the log
    // is being kept.
    const int before = CommitsInLog(list);
    ASSERT_GT(before, 0);
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, false, false, false));
    EXPECT_EQ(before + 1, CommitsInLog(list)) << "channel row, image row, items and enclosures together";
    // Of items 0 to 9, "1-3" is refused because another feed owns its link. That leaves 9 new
    // items, while the status records the failed statement.
    EXPECT_EQ(9u, store.GetNewTitles().size());
    EXPECT_EQ(CFeedStore::kStatusStatementFailed, store.GetStatus());
    EXPECT_EQ(9, other.Count("SELECT * FROM item WHERE feed = 'http://127.0.0.1:1/feed1'"));
    // Items 0 and 5 carry enclosures, and neither of them is the refused item, so both enclosures
    // are stored.
    EXPECT_EQ(2, other.Count("SELECT * FROM enclosure"));
    EXPECT_EQ(1, other.Count("SELECT * FROM [image] WHERE feed = 'http://127.0.0.1:1/feed1'"));
    EXPECT_EQ(1, other.Count("SELECT * FROM channel WHERE lastupdate IS NOT NULL"));
}

TEST_F(CFeedStoreConcurrencyTest, AWriterHoldingTheListDelaysTheStoreWithoutLosingItems)
{
    // A second connection opens the same list and starts a write transaction, which it holds until
    // the commit below.
    uActiveXDataObjectExt other;
    ASSERT_TRUE(other.setConnection(CDbConnectString("default.mdb").GetString(), "default.mdb", "", ""));
    ASSERT_TRUE(other.beginTransaction());
    ASSERT_TRUE(other.execute("UPDATE channel SET ttl=1"));

    CFeedStore store;
    Hold(store, 1, 0, 20);
    // The commit arrives about 300 ms later, while StoreChannel is already running, so the store
    // must wait for the lock rather than give up.
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.commitTransaction();
    });
    const bool ok = store.StoreChannel("default.mdb", false, true, false, false);
    // Joined before the checks, so the commit has finished whatever the timing.
    release.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(20u, store.GetNewTitles().size());
    // All 20 items reach the list: the delay lost none of them.
    EXPECT_EQ(20, CountItems());
}

} // namespace
