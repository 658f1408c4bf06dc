/*
 * These tests drive JetCatalog and JetCompactor against real database files in a temporary folder.
 * SetUp creates default.mdb with an item table that has a case-insensitive unique link, a default
 * and an index, plus 200 rows with long links. Each test opens its own JetConnection or catalog on
 * that file. Failures arrive as JetError exceptions, which ExpectError matches by code. The
 * queries on sqlite_schema show the files are SQLite databases underneath.
 */
#include "platform/jet/JetCatalog.h"
#include "platform/jet/JetCompactor.h"
#include "platform/jet/JetConnection.h"
#include "platform/jet/JetError.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace
{

namespace fs = std::filesystem;
using quenlark::test::ReadFileText;

// The catalog, connection and compactor all take connection strings, so every path goes through
// here.
std::string ConnectionFor(const std::string& path)
{
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Jet OLEDB:Database Password=secret;";
}

// A call that returns normally is recorded as a failure. A JetError with a different code fails
// the comparison and prints its Report. Other exception types are not caught here.
void ExpectError(JetHresult code, const std::function<void()>& action)
{
    try
    {
        action();
        ADD_FAILURE() << "no error";
    }
    catch (const JetError& error)
    {
        EXPECT_EQ(error.Error(), code) << error.Report();
    }
}

// Returns the first field of the first row as a 32-bit integer, so the query must yield a number
// there.
int Count(JetConnection& db, const std::string& sql)
{
    return db.Execute(sql).Fields().Item(0).Value().ToInt32();
}

class JetCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.File("default.mdb");
        JetCatalog catalog;
        catalog.Create(ConnectionFor(m_path));
        JetConnection& db = *catalog.ActiveConnection();
        db.Execute("CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, feed TEXT(255) COLLATE NOCASE, "
                   "link TEXT(255) NOT NULL COLLATE NOCASE UNIQUE, attributes INTEGER DEFAULT 0)");
        db.Execute("CREATE INDEX item_feed ON item (feed)");
        // Each link is about 400 bytes, so deleting most rows later leaves enough free space for
        // compaction to shrink the file.
        for (int i = 0; i < 200; ++i)
            db.Execute("INSERT INTO item (feed, link) VALUES('f', '" + std::string(400, 'x') +
                       std::to_string(i) + "')");
    }

    quenlark::test::TempDir m_dir;
    std::string m_path;
};

TEST_F(JetCatalogTest, CreateMakesAnEmptyDatabaseAndNeverReplacesOne)
{
    const std::string path = m_dir.File("new.mdb");
    {
        JetCatalog catalog;
        catalog.Create(ConnectionFor(path));
        // A newly created database holds no tables.
        EXPECT_TRUE(catalog.Tables().empty());
        EXPECT_EQ(catalog.ActiveConnection()->DataSource(), path);
    }
    JetConnection db;
    EXPECT_NO_THROW(db.Open(ConnectionFor(path))) << "the new file is a database";

    const std::string before = ReadFileText(m_path);
    JetCatalog again;
    // Creating over an existing file fails, and the next check shows its bytes are unchanged.
    ExpectError(kJetErrFail, [&] { again.Create(ConnectionFor(m_path)); });
    EXPECT_EQ(ReadFileText(m_path), before);
    ExpectError(kJetErrFail, [&] { again.Create(ConnectionFor(m_dir.File("no/such/folder.mdb"))); });
    // After the failed Create calls, the catalog has no open connection, so Tables reports a
    // closed object rather than an empty list.
    ExpectError(kJetErrObjectClosed, [&] { again.Tables(); });
}

TEST_F(JetCatalogTest, NewTableTakesTheTemplatesShapeAndKeys)
{
    JetConnection db;
    db.Open(ConnectionFor(m_path));
    JetCatalog catalog(db);
    // The template name is matched without regard to case.
    catalog.CreateTableLike("archive", "ITEM");
    EXPECT_EQ(catalog.Tables(), (std::vector<std::string>{"archive", "item"}));
    EXPECT_EQ(Count(db, "select count(*) from archive"), 0);
    // sqlite_schema stores no SQL for indexes that SQLite creates itself for UNIQUE. A count of 1
    // therefore means the explicit feed index was copied, and the UNIQUE constraint is checked
    // separately further on.
    EXPECT_EQ(Count(db, "select count(*) from sqlite_schema where type = 'index' and tbl_name = 'archive' "
                        "and sql is not null"),
              1);

    db.Execute("INSERT INTO archive (link) VALUES('http://A')");
    // AUTOINCREMENT numbering is new, not continued from the 200 item rows.
    EXPECT_EQ(db.LastInsertId(), 1) << "numbering starts afresh";
    EXPECT_EQ(Count(db, "select attributes from archive"), 0) << "defaults carried over";
    ExpectError(kJetErrIntegrity, [&] { db.Execute("INSERT INTO archive (link) VALUES('http://a')"); });
    // The insert omits link, so the NOT NULL rule rejects it.
    ExpectError(kJetErrIntegrity, [&] { db.Execute("INSERT INTO archive (feed) VALUES('f')"); });

    ExpectError(kJetErrNoTable, [&] { catalog.CreateTableLike("other", "nosuchtable"); });
    // The existing-table check ignores case: Archive matches archive.
    ExpectError(kJetErrTableExists, [&] { catalog.CreateTableLike("Archive", "item"); });
    EXPECT_EQ(catalog.Tables().size(), 2u);
}

TEST_F(JetCatalogTest, DeleteTableRemovesOnlyATableItHolds)
{
    JetConnection db;
    db.Open(ConnectionFor(m_path));
    JetCatalog catalog(db);
    catalog.CreateTableLike("archive", "item");
    // The table name is matched without regard to case; deleting it again then reports the item as
    // not found.
    catalog.DeleteTable("ARCHIVE");
    EXPECT_EQ(catalog.Tables(), (std::vector<std::string>{"item"}));
    ExpectError(kJetErrItemNotFound, [&] { catalog.DeleteTable("archive"); });
}

TEST_F(JetCatalogTest, CompactionWritesANewSmallerFileAndLeavesTheSourceAlone)
{
    {
        JetConnection db;
        db.Open(ConnectionFor(m_path));
        // Leaves ids 1 to 10, that is 10 of the 200 rows.
        db.Execute("DELETE FROM item WHERE id > 10");
    }
    const std::string before = ReadFileText(m_path);
    const std::string copy = m_dir.File("temp0.mdb");
    JetCompactor::CompactDatabase(ConnectionFor(m_path), ConnectionFor(copy));

    EXPECT_EQ(ReadFileText(m_path), before);
    // The compactor leaves no lock file beside the copy.
    EXPECT_FALSE(fs::exists(m_dir.File("temp0.ldb")));
    EXPECT_LT(fs::file_size(copy), fs::file_size(m_path));
    JetConnection db;
    db.Open(ConnectionFor(copy));
    EXPECT_EQ(Count(db, "select count(*) from item"), 10);
    // Row id 2 holds 400 x followed by 1. Under NOCASE this 400 X followed by 1 duplicates it, so
    // the copy kept the unique key.
    ExpectError(kJetErrIntegrity,
                [&] { db.Execute("INSERT INTO item (link) VALUES('" + std::string(400, 'X') + "1')"); });
}

TEST_F(JetCatalogTest, CompactionRefusesAnExistingDestinationOrMissingSource)
{
    const std::string existing = m_dir.Write("temp0.mdb", "keep me");
    // An existing destination is refused, and its contents survive.
    ExpectError(kJetErrFail,
                [&] { JetCompactor::CompactDatabase(ConnectionFor(m_path), ConnectionFor(existing)); });
    EXPECT_EQ(ReadFileText(existing), "keep me");

    const std::string target = m_dir.File("temp1.mdb");
    ExpectError(kJetErrFail, [&] {
        JetCompactor::CompactDatabase(ConnectionFor(m_dir.File("missing.mdb")), ConnectionFor(target));
    });
    EXPECT_FALSE(fs::exists(target));

    const std::string garbage = m_dir.Write("garbage.mdb", std::string(4096, 'x'));
    // A source that is not a database fails with some JetError, and no partial destination file is
    // left behind.
    EXPECT_THROW(JetCompactor::CompactDatabase(ConnectionFor(garbage), ConnectionFor(target)), JetError);
    EXPECT_FALSE(fs::exists(target)) << "a failed compaction leaves no file behind";
}

} // namespace
