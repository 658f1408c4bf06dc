// Several connections on one file, as the feed jobs use the list databases: a writer waits for
// another instead of failing, and a lock that outlasts the wait is never mistaken for a refused
// duplicate.

#include "platform/jet/JetCatalog.h"
#include "platform/jet/JetConnection.h"
#include "platform/jet/JetError.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

class JetConcurrencyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_connection = "Data Source=" + m_dir.File("list.mdb");
        JetCatalog catalog;
        catalog.Create(m_connection);
        catalog.ActiveConnection()->Execute(
            "CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, link TEXT(255) COLLATE NOCASE UNIQUE)");
    }

    // A writer outside the layer that holds the write lock until Release.
    struct LockHolder
    {
        explicit LockHolder(const std::string& path)
        {
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        void Release() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
        ~LockHolder()
        {
            Release();
            sqlite3_close(db);
        }
        sqlite3* db = nullptr;
    };

    quenlark::test::TempDir m_dir;
    std::string m_connection;
};

TEST_F(JetConcurrencyTest, TwoWritersOnOneFileLoseNothing)
{
    constexpr int kRowsPerWriter = 300;
    std::atomic<int> failures{0};
    auto writer = [&](char prefix) {
        try
        {
            JetConnection db;
            db.Open(m_connection);
            for (int i = 0; i < kRowsPerWriter; ++i)
                db.Execute(std::string("INSERT INTO item (link) VALUES('") + prefix + std::to_string(i) +
                           "')");
        }
        catch (const JetError& error)
        {
            ADD_FAILURE() << error.Report();
            ++failures;
        }
    };
    std::thread first(writer, 'a');
    std::thread second(writer, 'b');
    first.join();
    second.join();

    JetConnection db;
    db.Open(m_connection);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(db.Execute("select count(*) from item").Fields().Item(0).Value().ToInt32(), 2 * kRowsPerWriter);
}

TEST_F(JetConcurrencyTest, AWriterWaitsForAShortLockAndTheWaitIsCounted)
{
    JetConnection db;
    db.Open(m_connection);
    const JetBusyWaits before = JetConnection::BusyWaitTotals();
    LockHolder holder(m_dir.File("list.mdb"));
    std::thread releaser([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.Release();
    });
    EXPECT_NO_THROW(db.Execute("INSERT INTO item (link) VALUES('x')"));
    releaser.join();
    const JetBusyWaits after = JetConnection::BusyWaitTotals();
    EXPECT_EQ(after.waits, before.waits + 1);
    // Most of the 300 ms were spent waiting; the count of waits is what the benchmarks report.
    EXPECT_GT(after.seconds - before.seconds, 0.2);
}

TEST_F(JetConcurrencyTest, ALockPastTheTimeoutIsNotADuplicate)
{
    JetConnection db;
    db.Open(m_connection);
    db.Execute("INSERT INTO item (link) VALUES('http://a')");
    db.SetBusyTimeout(100);
    JetHresult busy = 0;
    {
        LockHolder holder(m_dir.File("list.mdb"));
        try
        {
            db.Execute("INSERT INTO item (link) VALUES('http://b')");
            ADD_FAILURE() << "wrote past another writer's lock";
        }
        catch (const JetError& error)
        {
            busy = error.Error();
            EXPECT_EQ(busy, kJetErrLocked) << error.Report();
        }
    }
    try
    {
        db.Execute("INSERT INTO item (link) VALUES('HTTP://A')");
        ADD_FAILURE() << "a duplicate was accepted";
    }
    catch (const JetError& error)
    {
        EXPECT_EQ(error.Error(), kJetErrIntegrity);
        EXPECT_NE(error.Error(), busy);
    }
    // Once the lock is gone, the same statement goes through.
    EXPECT_NO_THROW(db.Execute("INSERT INTO item (link) VALUES('http://b')"));
}

} // namespace
