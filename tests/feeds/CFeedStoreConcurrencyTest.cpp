#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dbengine/uActiveXDataObjectExt.h"
#include "settings/CConfig.h"
#include "feeds/CDbConnectString.h"
#include "feeds/CFeedStore.h"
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

// Feed `feed` brings items [first, first + count) in one refresh.
void Hold(CFeedStore& store, int feed, int first, int count)
{
    store.Reset();
    store.GetChannel().link = ("http://127.0.0.1:1/feed" + std::to_string(feed)).c_str();
    store.GetChannel().title = "Feed";
    for (int i = first; i < first + count; ++i)
    {
        CFeedItem item;
        const std::string name = std::to_string(feed) + "-" + std::to_string(i);
        item.title = ("Item " + name).c_str();
        item.link = ("http://127.0.0.1:1/items/" + name).c_str();
        if (i % 5 == 0)
        {
            item.enclosureUrl = ("http://127.0.0.1:1/files/" + name + ".mp3").c_str();
        }
        store.AddItem(item);
    }
}

TEST_F(CFeedStoreConcurrencyTest, EightStoresWritingOneListLoseNoItem)
{
    constexpr int kThreads = 8;
    constexpr int kItems = 100;
    constexpr int kBatches = 10; // refreshes per feed, so that the writers interleave
    std::vector<int> stored(kThreads, 0);
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [t, &stored, &failures]
            {
                CFeedStore store;
                for (int batch = 0; batch < kBatches; ++batch)
                {
                    Hold(store, t, batch * (kItems / kBatches), kItems / kBatches);
                    if (!store.StoreChannel("default.mdb", false, batch == 0, false, false))
                    {
                        ++failures[t];
                    }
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

TEST_F(CFeedStoreConcurrencyTest, AWriterHoldingTheListDelaysTheStoreWithoutLosingItems)
{
    uActiveXDataObjectExt other;
    ASSERT_TRUE(other.setConnection(CDbConnectString("default.mdb").GetString(), "default.mdb", "", ""));
    ASSERT_TRUE(other.beginTransaction());
    ASSERT_TRUE(other.execute("UPDATE channel SET ttl=1"));

    CFeedStore store;
    Hold(store, 1, 0, 20);
    std::thread release(
        [&other]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other.commitTransaction();
        });
    const bool ok = store.StoreChannel("default.mdb", false, true, false, false);
    release.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(20u, store.GetNewTitles().size());
    EXPECT_EQ(20, CountItems());
}

} // namespace
