// Connections parked between their users while a database is held, as a refresh pass holds its
// list: what is handed over, to whom, and what is left when the last hold goes.

#include "platform/jet/JetConnectionPool.h"
#include "platform/jet/JetCatalog.h"
#include "platform/jet/JetConnection.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetLockFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The one table every test database gets: an autoincrement key and a case-insensitive unique link.
// CreateDatabase runs it on each fresh file, so each test starts with an empty item table.
const char kSchema[] =
    "CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, link TEXT(255) COLLATE NOCASE UNIQUE)";

class JetConnectionPoolTest : public ::testing::Test
{
protected:
    // Runs before each test, after the member initializers below. m_dir must stay declared before
    // m_path, and m_path before m_connection and m_key, because each initializer reads the one
    // above it.
    void SetUp() override { CreateDatabase(m_path); }

    static void CreateDatabase(const std::string& path)
    {
        JetCatalog catalog;
        // Create takes a string with only the Data Source key, and the schema runs through the
        // catalog's own connection.
        catalog.Create("Data Source=" + path);
        catalog.ActiveConnection()->Execute(kSchema);
    }

    // A mark only this SQLite handle carries: a temporary table lives and dies with its handle.
    static void Mark(JetConnection& db)
    {
        // An ASSERT in a void helper only returns from Mark, so a failed mark fails the test but
        // the caller goes on.
        ASSERT_EQ(sqlite3_exec(db.Handle(), "CREATE TEMP TABLE handle_mark (x)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    static bool IsMarked(JetConnection& db)
    {
        // Succeeds only if the temp table exists on this handle: false for a fresh handle, true
        // for a parked handle that was marked before it was handed over.
        return sqlite3_exec(db.Handle(), "SELECT x FROM temp.handle_mark", nullptr, nullptr, nullptr) ==
               SQLITE_OK;
    }

    // Opens and closes a connection of its own, so the count does not depend on any connection a
    // test still holds.
    long long CountItems()
    {
        JetConnection db;
        db.Open(m_connection);
        return db.Execute("select count(*) from item").Fields().Item(0).Value().ToInt64();
    }

    quenlark::test::TempDir m_dir;
    std::string m_path = m_dir.File("list.mdb");
    std::string m_connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + m_path + ";";
    // Key under which the pool files parked connections for this database; ParkedCount is asked
    // with it.
    std::string m_key = JetLockFile::KeyFor(m_path);
};

// Runs once without and once with a Hold. Without one, closing first parks nothing and next gets a
// fresh, unmarked handle. With one, first is parked (count 1), and next takes it over: it sees the
// temp mark, and the count drops back to 0.
TEST_F(JetConnectionPoolTest, AClosedConnectionIsTakenOverOnlyWhileTheDatabaseIsHeld)
{
    for (const bool held : {false, true})
    {
        SCOPED_TRACE(held ? "held" : "not held");
        // Destroyed at the end of each pass, so the hold ends before the next pass. The unheld
        // pass runs first, so nothing is left parked from it.
        std::unique_ptr<JetConnectionPool::Hold> hold;
        if (held)
            hold = std::make_unique<JetConnectionPool::Hold>(m_connection);
        {
            JetConnection first;
            first.Open(m_connection);
            Mark(first);
            first.Execute("INSERT INTO item (link) VALUES('http://a/" + std::to_string(held) + "')");
        }
        EXPECT_EQ(JetConnectionPool::ParkedCount(m_key), held ? 1u : 0u);
        JetConnection next;
        next.Open(m_connection);
        EXPECT_EQ(IsMarked(next), held);
        EXPECT_EQ(JetConnectionPool::ParkedCount(m_key), 0u);
        EXPECT_EQ(next.Execute("select count(*) from item").Fields().Item(0).Value().ToInt64(), held ? 2 : 1);
    }
}

// Two connections open at once must get distinct handles. Once both close, both are parked. Of
// three later opens, two take back exactly those handles, and the third gets a new one.
TEST_F(JetConnectionPoolTest, ConnectionsOpenAtOnceNeverShareAHandle)
{
    JetConnectionPool::Hold hold(m_connection);
    std::set<sqlite3*> first;
    {
        JetConnection a;
        JetConnection b;
        a.Open(m_connection);
        b.Open(m_connection);
        first = {a.Handle(), b.Handle()};
        // Checked inside the block: a shared handle would shrink the set to one element.
        ASSERT_EQ(first.size(), 2u);
    }
    EXPECT_EQ(JetConnectionPool::ParkedCount(m_key), 2u);
    JetConnection c;
    JetConnection d;
    JetConnection e;
    c.Open(m_connection);
    d.Open(m_connection);
    e.Open(m_connection);
    // The parked handles may come back in either order, so they are compared as sets.
    EXPECT_EQ((std::set<sqlite3*>{c.Handle(), d.Handle()}), first);
    EXPECT_EQ(first.count(e.Handle()), 0u); // none left to take: a handle of its own
}

// Holds nest. Only when the outer one ends are the parked connections closed and the WAL
// checkpointed, leaving the -wal file at 0 bytes even though bystander is still open.
TEST_F(JetConnectionPoolTest, TheLastHoldCheckpointsTheWalAndClosesItsConnections)
{
    const std::string wal = m_path + "-wal";
    const std::string lockFile = JetLockFile::PathFor(m_path);
    // Open throughout, as the refresh's own connection is: closing the others checkpoints nothing.
    JetConnection bystander;
    bystander.Open(m_connection);
    {
        JetConnectionPool::Hold outer(m_connection);
        {
            JetConnectionPool::Hold inner(m_connection);
            JetConnection db;
            db.Open(m_connection);
            // 500 inserts in one transaction give the WAL enough content for its emptying to show
            // in the file size.
            db.Execute("BEGIN");
            for (int i = 0; i < 500; ++i)
                db.Execute("INSERT INTO item (link) VALUES('http://example.org/" + std::to_string(i) + "')");
            db.Execute("COMMIT");
        }
        // Still held by the outer one: parked, and nothing checkpointed yet.
        EXPECT_EQ(JetConnectionPool::ParkedCount(m_key), 1u);
        // ASSERT first, because fs::file_size throws on a missing file.
        ASSERT_TRUE(fs::exists(wal));
        EXPECT_GT(fs::file_size(wal), 0u);
    }
    EXPECT_EQ(JetConnectionPool::ParkedCount(m_key), 0u);
    EXPECT_EQ(fs::file_size(wal), 0u);
    EXPECT_EQ(bystander.Execute("select count(*) from item").Fields().Item(0).Value().ToInt64(), 500);
    // The lock file outlives the hold because bystander is open; it goes only when the last open
    // connection closes.
    EXPECT_TRUE(fs::exists(lockFile));
    bystander.Close();
    EXPECT_FALSE(fs::exists(lockFile));
}

// A connection dropped mid-transaction must hand over its handle without the transaction. A fresh
// BEGIN would fail if one were still open, and the count of 0 shows the uncommitted row was
// dropped.
TEST_F(JetConnectionPoolTest, AConnectionClosedInsideATransactionIsHandedOverWithoutIt)
{
    JetConnectionPool::Hold hold(m_connection);
    {
        JetConnection db;
        db.Open(m_connection);
        db.Execute("BEGIN");
        db.Execute("INSERT INTO item (link) VALUES('http://uncommitted')");
    }
    JetConnection next;
    next.Open(m_connection);
    EXPECT_NO_THROW(next.Execute("BEGIN"));
    EXPECT_EQ(next.Execute("select count(*) from item").Fields().Item(0).Value().ToInt64(), 0);
    next.Execute("COMMIT");
}

// A parked handle still points at the file that was at the path when it parked. Once another file
// is renamed over the path, Open must open the new file and discard the parked handle rather than
// reuse it.
TEST_F(JetConnectionPoolTest, AnotherFileAtThePathIsOpenedAfresh)
{
    {
        JetConnection db;
        db.Open(m_connection);
        // One row in the old file, so a count of 0 later shows the replacement is the one being
        // read.
        db.Execute("INSERT INTO item (link) VALUES('http://old')");
    }
    JetConnectionPool::Hold hold(m_connection);
    {
        JetConnection db;
        db.Open(m_connection);
        Mark(db);
    }
    ASSERT_EQ(JetConnectionPool::ParkedCount(m_key), 1u);
    const std::string replacement = m_dir.File("replacement.mdb");
    CreateDatabase(replacement);
    fs::rename(replacement, m_path);
    JetConnection db;
    db.Open(m_connection);
    EXPECT_FALSE(IsMarked(db));
    EXPECT_EQ(db.Execute("select count(*) from item").Fields().Item(0).Value().ToInt64(), 0);
    // The stale connection is gone from the pool, not left parked for a later open.
    EXPECT_EQ(JetConnectionPool::ParkedCount(m_key), 0u);
}

// db takes over first's parked handle. A separate raw handle, outside the pool, then holds the
// write lock with BEGIN IMMEDIATE until the releaser commits after 200 ms, so the insert succeeds
// only if db waits at least that long.
TEST_F(JetConnectionPoolTest, ATakenOverConnectionWaitsForLocksOnItsOwnAccount)
{
    JetConnectionPool::Hold hold(m_connection);
    {
        JetConnection first; // gone before the lock wait below: the wait must not reach it
        first.Open(m_connection);
    }
    JetConnection db;
    db.Open(m_connection);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Captures the handle pointer by value; the thread uses it to commit.
    std::thread releaser([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_NO_THROW(db.Execute("INSERT INTO item (link) VALUES('http://after-the-lock')"));
    // Joined before sqlite3_close, because the thread still uses the handle until it commits.
    releaser.join();
    sqlite3_close(other);
}

// Twelve threads each open, insert and close 40 times under one Hold, so parked connections are
// taken and returned concurrently. All 480 rows must arrive, and the parked count must stay within
// kMaxParked.
TEST_F(JetConnectionPoolTest, ManyThreadsShareTheParkedConnectionsAndLoseNoRow)
{
    constexpr int kThreads = 12;
    constexpr int kRowsEach = 40;
    std::atomic<int> failures{0};
    {
        JetConnectionPool::Hold hold(m_connection);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kRowsEach; ++i)
                {
                    try
                    {
                        JetConnection db;
                        db.Open(m_connection);
                        db.Execute("INSERT INTO item (link) VALUES('http://t" + std::to_string(t) + "/" +
                                   std::to_string(i) + "')");
                    }
                    catch (const JetError& error)
                    {
                        ADD_FAILURE() << error.Report();
                        // Each error is both reported and counted, and the atomic count is checked
                        // after the threads are joined.
                        ++failures;
                    }
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        // Checked while the hold is still on, after every thread has closed its connections.
        EXPECT_LE(JetConnectionPool::ParkedCount(m_key), JetConnectionPool::kMaxParked);
    }
    EXPECT_EQ(failures.load(), 0);
    // 12 * 40 = 480, counted after the hold has ended.
    EXPECT_EQ(CountItems(), kThreads * kRowsEach);
}

} // namespace
