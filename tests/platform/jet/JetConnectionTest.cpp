/*
 * Tests a single connection at a time. They check how a connection string yields the data source,
 * which files Open refuses without creating anything, and the lock file beside the database and
 * when it goes. They also cover WAL settings, error codes and reports, integer reads, affected-row
 * counts, statements around a dropped and recreated table, and a closed connection. Each fixture
 * test starts from a newly created database with an item table; ConnectionFor wraps a path in the
 * full provider string.
 */
#include "platform/jet/JetConnection.h"
#include "platform/jet/JetCatalog.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetLockFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

std::string ConnectionFor(const std::string& path)
{
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";";
}

class JetConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.File("list.mdb");
        JetCatalog catalog;
        catalog.Create(ConnectionFor(m_path));
        catalog.ActiveConnection()->Execute("CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                            "link TEXT(255) COLLATE NOCASE UNIQUE, size INTEGER)");
    }

    quenlark::test::TempDir m_dir;
    std::string m_path;
};

// Open must fail on a missing file without creating it or a lock file, leave the connection
// closed, and report kJetErrFail with the path in the message.
TEST_F(JetConnectionTest, AMissingFileIsNotCreated)
{
    const std::string missing = m_dir.File("missing.mdb");
    JetConnection db;
    try
    {
        db.Open(ConnectionFor(missing));
        ADD_FAILURE() << "opened a missing file";
    }
    catch (const JetError& error)
    {
        EXPECT_EQ(error.Error(), kJetErrFail);
        EXPECT_EQ(error.Description(), "Could not find file '" + missing + "'.");
    }
    EXPECT_EQ(db.State(), kJetStateClosed);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(m_dir.File("missing.ldb")));
}

// Three accepted forms: extra keys, spacing and lower case around the key, and a quoted path
// followed by more keys. DataSource gives back the bare path, and ConnectionString the text as
// passed.
TEST_F(JetConnectionTest, ConnectionStringsNameTheDataSource)
{
    const std::string forms[] = {
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + m_path + ";Jet OLEDB:Database Password=secret;",
        " data source = " + m_path + " ",
        "Data Source=\"" + m_path + "\";Mode=Share Deny None",
    };
    for (const std::string& form : forms)
    {
        SCOPED_TRACE(form);
        JetConnection db;
        db.Open(form, "", "ignored");
        EXPECT_EQ(db.DataSource(), m_path);
        EXPECT_EQ(db.ConnectionString(), form);
    }

    // Refused: no Data Source key, an empty value, and an unterminated quote.
    const std::string refused[] = {"Provider=Microsoft.Jet.OLEDB.4.0;",
                                   "Data Source=", "Data Source=\"unclosed"};
    for (const std::string& form : refused)
    {
        SCOPED_TRACE(form);
        JetConnection db;
        EXPECT_THROW(db.Open(form), JetError);
    }

    // 4096 bytes of 'x' in a .mdb file are no database: Open must report an unrecognized format
    // and leave no lock file.
    const std::string garbage = m_dir.Write("notes.mdb", std::string(4096, 'x'));
    JetConnection db;
    try
    {
        db.Open(ConnectionFor(garbage));
        ADD_FAILURE() << "opened a file that is no database";
    }
    catch (const JetError& error)
    {
        EXPECT_EQ(error.Description(), "Unrecognized database format '" + garbage + "'.");
    }
    EXPECT_FALSE(fs::exists(m_dir.File("notes.ldb")));
}

TEST_F(JetConnectionTest, ABackslashInTheDataSourceIsPartOfTheFileName)
{
    // A home or documents folder may carry '\\' in its name; it must not be read as a separator.
    const std::string folder = m_dir.File("a\\b");
    fs::create_directory(folder);
    const std::string path = folder + "/list.mdb";
    JetCatalog catalog;
    catalog.Create(ConnectionFor(path));
    catalog.ActiveConnection()->Execute("CREATE TABLE item (id INTEGER PRIMARY KEY)");
    catalog.ActiveConnection()->Close();
    // A folder named 'a' would appear here had the backslash been taken as a separator.
    EXPECT_FALSE(fs::exists(m_dir.File("a")));

    JetConnection db;
    db.Open(ConnectionFor(path));
    EXPECT_EQ(db.DataSource(), path);
    db.Execute("INSERT INTO item (id) VALUES (1)");
}

// The busy wait itself (a handler of our own) is shown by the concurrency tests.
TEST_F(JetConnectionTest, ConnectionsAreWalWithNormalSync)
{
    JetConnection db;
    db.Open(ConnectionFor(m_path));
    EXPECT_EQ(db.Execute("PRAGMA journal_mode").Fields().Item(0).Value().ToText(), "wal");
    EXPECT_EQ(db.Execute("PRAGMA synchronous").Fields().Item(0).Value().ToInt32(), 1); // NORMAL
}

// The lock file appears with the first open and stays while any connection to the file is open.
// The inner connection's close leaves it; the first one's Close removes it.
TEST_F(JetConnectionTest, LockFileLivesWhileAnyConnectionIsOpen)
{
    const std::string lockFile = m_dir.File("list.ldb");
    EXPECT_EQ(JetLockFile::PathFor(m_path), lockFile);
    EXPECT_FALSE(fs::exists(lockFile));
    {
        JetConnection first;
        first.Open(ConnectionFor(m_path));
        EXPECT_TRUE(fs::exists(lockFile));
        {
            JetConnection second;
            second.Open(ConnectionFor(m_path));
        }
        EXPECT_TRUE(fs::exists(lockFile)) << "the first connection still has the database open";
        first.Close();
        EXPECT_FALSE(fs::exists(lockFile));
    }

    // A lock file left by a crash does not stop an open, and goes with the last close.
    m_dir.Write("list.ldb", "");
    JetConnection db;
    db.Open(ConnectionFor(m_path));
    // Closing the only connection removes even a lock file it did not create.
    db.Close();
    EXPECT_FALSE(fs::exists(lockFile));
}

// A forked child opens the database and signals on 'ready'. The parent then opens and closes its
// own connection, and the lock file must stay because the child still holds the database. Only
// after 'finish' lets the child close and exit does the file go.
TEST_F(JetConnectionTest, LockFileStaysWhileAnotherProcessHoldsTheDatabase)
{
    const std::string lockFile = m_dir.File("list.ldb");
    int ready[2], finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        JetConnection db;
        db.Open(ConnectionFor(m_path));
        char byte = 1;
        (void)!write(ready[1], &byte, 1);
        (void)!read(finish[0], &byte, 1);
        db.Close();
        // _exit ends the child without running the process's exit handlers and static destructors.
        _exit(0);
    }
    char byte = 0;
    // Blocks until the child's Open has returned, so the parent's checks run while the child holds
    // the database.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    {
        JetConnection db;
        db.Open(ConnectionFor(m_path));
    }
    EXPECT_TRUE(fs::exists(lockFile)) << "the other process still has the database open";
    ASSERT_EQ(write(finish[1], &byte, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    // A status of 0 means the child exited normally with code 0.
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(lockFile));
    for (int fd : {ready[0], ready[1], finish[0], finish[1]})
        close(fd);
}

// Only the last extension is replaced, dots in folder names are left alone, and a name with no
// extension gets .ldb appended.
TEST(JetLockFileTest, NameReplacesTheFileExtensionOnly)
{
    EXPECT_EQ(JetLockFile::PathFor("/data/default.mdb"), "/data/default.ldb");
    EXPECT_EQ(JetLockFile::PathFor("/data/user1.tar.mdb"), "/data/user1.tar.ldb");
    EXPECT_EQ(JetLockFile::PathFor("/data.d/list"), "/data.d/list.ldb");
}

// The NOCASE unique link refuses a row that differs only in case, with kJetErrIntegrity and a full
// report. A statement of the same shape afterwards still runs, affects one row and gets id 2.
TEST_F(JetConnectionTest, DuplicateKeysAreRefusedWithoutRegardToCase)
{
    JetConnection db;
    db.Open(ConnectionFor(m_path));
    db.Execute("INSERT INTO item (link) VALUES(0x68007400740070003A002F002F004100)"); // "http://A"
    try
    {
        db.Execute("INSERT INTO item (link) VALUES(0x68007400740070003A002F002F006100)"); // "http://a"
        ADD_FAILURE() << "a duplicate key differing in case was accepted";
    }
    catch (const JetError& error)
    {
        EXPECT_EQ(error.Error(), kJetErrIntegrity);
        // The report has four lines: the code in hex, its meaning, the source, and SQLite's own
        // message.
        EXPECT_EQ(error.Report(),
                  "Code = 80040e2f\nCode meaning = " + JetError::CodeMeaning(kJetErrIntegrity) +
                      "\nSource = SQLite\nDescription = UNIQUE constraint failed: item.link");
    }
    // The refused statement leaves its prepared form usable for the next row of that shape.
    long long affected = 0;
    db.Execute("INSERT INTO item (link) VALUES(0x6200)", &affected);
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(db.LastInsertId(), 2);
    EXPECT_EQ(db.Execute("select count(*) from item").Fields().Item(0).Value().ToInt32(), 2);
}

// Values beyond 16 bits, and one beyond 32 bits, must read back whole both as int64 and as text.
TEST_F(JetConnectionTest, IntegersAreReadWhole)
{
    JetConnection db;
    db.Open(ConnectionFor(m_path));
    const long long values[] = {70000, -70000, 32767, -32769, 5000000000LL};
    for (long long value : values)
    {
        SCOPED_TRACE(value);
        db.Execute("DELETE FROM item");
        db.Execute("INSERT INTO item (link, size) VALUES('x', " + std::to_string(value) + ")");
        JetRecordset rows = db.Execute("select size from item");
        EXPECT_EQ(rows.Fields().Item(0).Value().ToInt64(), value);
        EXPECT_EQ(rows.Fields().Item(0).Value().ToText(), std::to_string(value));
    }
    // Only 5000000000 is left after the loop, since each pass deletes before inserting, and it
    // does not fit ToInt32.
    JetRecordset rows = db.Execute("select size from item where link = 'x'");
    EXPECT_THROW(rows.Fields().Item(0).Value().ToInt32(), JetError) << "5000000000 does not fit 32 bits";
}

// Affected is 2 for the update of b and c, 0 for a delete that matches nothing, and 0 for a
// select.
TEST_F(JetConnectionTest, RecordsAffectedCountsChangedRowsOnly)
{
    JetConnection db;
    db.Open(ConnectionFor(m_path));
    for (const char* link : {"a", "b", "c"})
        db.Execute(std::string("INSERT INTO item (link, size) VALUES('") + link + "', 1)");
    // Starts at -1, so each check shows that Execute wrote the count.
    long long affected = -1;
    db.Execute("UPDATE item SET size = 2 WHERE link <> 'a'", &affected);
    EXPECT_EQ(affected, 2);
    db.Execute("DELETE * FROM item WHERE link = 'none'", &affected);
    EXPECT_EQ(affected, 0);
    db.Execute("select * from item", &affected);
    EXPECT_EQ(affected, 0);
}

// Queries on item run before the drop, after it (kJetErrNoTable), and after item is recreated with
// other columns. There the count sees only the two new rows.
TEST_F(JetConnectionTest, PreparedStatementsSurviveSchemaChanges)
{
    JetConnection db;
    db.Open(ConnectionFor(m_path));
    db.Execute("INSERT INTO item (link) VALUES('a')");
    EXPECT_EQ(db.Execute("select count(*) from item where link <> 'z'").Fields().Item(0).Value().ToInt32(),
              1);
    db.Execute("DROP TABLE item");
    try
    {
        db.Execute("select count(*) from item where link <> 'y'");
        ADD_FAILURE() << "a dropped table answered";
    }
    catch (const JetError& error)
    {
        EXPECT_EQ(error.Error(), kJetErrNoTable);
    }
    db.Execute("CREATE TABLE item (link TEXT, extra INTEGER)");
    db.Execute("INSERT INTO item (link, extra) VALUES('b', 1)");
    db.Execute("INSERT INTO item (link, extra) VALUES('c', 2)");
    EXPECT_EQ(db.Execute("select count(*) from item where link <> 'x'").Fields().Item(0).Value().ToInt32(),
              2);
}

// Execute before any Open fails with kJetErrObjectClosed. A second Open while open is refused, and
// Close twice is allowed and leaves the state closed.
TEST_F(JetConnectionTest, ClosedConnectionRefusesWork)
{
    JetConnection db;
    try
    {
        db.Execute("select 1");
        ADD_FAILURE() << "a closed connection ran a statement";
    }
    catch (const JetError& error)
    {
        EXPECT_EQ(error.Error(), kJetErrObjectClosed);
    }
    db.Open(ConnectionFor(m_path));
    EXPECT_THROW(db.Open(ConnectionFor(m_path)), JetError);
    db.Close();
    db.Close();
    EXPECT_EQ(db.State(), kJetStateClosed);
}

} // namespace
