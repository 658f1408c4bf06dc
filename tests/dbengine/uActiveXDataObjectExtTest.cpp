/*
 * Exercises uActiveXDataObjectExt, which adds file-level work to the plain engine: opening by
 * location and name, building connection strings, creating database files and compacting them.
 * SetUp writes 400 wide rows into list.mdb in one transaction and then deletes all but ten, which
 * leaves free space for compaction to reclaim. Compaction claims the database, writes a compact
 * copy to temp0.mdb and puts that copy in place of the original. These steps are also driven by
 * hand through uDatabaseSwap and JetCompactor. The tests check that compaction refuses while
 * another connection holds the lock file, refuses an existing destination and leaves a crashed
 * write-ahead log for recovery.
 */
#include "dbengine/uActiveXDataObjectExt.h"
#include "dbengine/uDatabaseSwap.h"
#include "foundation/files/CDiskFile.h"
#include "platform/jet/JetCompactor.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace
{

using quenlark::test::ReadFileText;
using quenlark::test::TempDir;

class uActiveXDataObjectExtTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_folder.File("list.mdb");
        m_connection = uActiveXDataObjectExt::connectionStringFor(m_path.c_str(), "");
        uActiveXDataObjectExt creator;
        ASSERT_TRUE(creator.createDatabase(m_connection.GetString())) << creator.getErrorText().GetString();
        ASSERT_TRUE(creator.setConnection(m_connection.GetString(), "list.mdb", "", ""));
        ASSERT_TRUE(creator.execute("CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "link TEXT(255) COLLATE NOCASE UNIQUE, content MEMO)"));
        ASSERT_TRUE(creator.beginTransaction());
        // Each row carries 2000 characters, so the 400 rows hold about 800000 bytes of content,
        // and deleting 390 of them leaves a clearly larger file than compaction produces.
        for (int i = 0; i < 400; ++i)
        {
            const std::string sql = "insert into item (link, content) values('http://" + std::to_string(i) +
                                    "', '" + std::string(2000, 'x') + "')";
            ASSERT_TRUE(creator.execute(sql.c_str())) << creator.getErrorText().GetString();
        }
        ASSERT_TRUE(creator.commitTransaction());
        // Ids run from 1 to 400, so "id > 10" keeps ids 1 through 10, the count of 10 that later
        // tests expect.
        ASSERT_TRUE(creator.deleteRows("item", "id > 10"));
    }

    CUtf8String DestinationConnection() const
    {
        // The compact copy goes beside the original under the name temp0.mdb, and tests check that
        // this name is gone after a successful swap.
        return uActiveXDataObjectExt::connectionStringFor(m_folder.File("temp0.mdb").c_str(), "");
    }

    TempDir m_folder;
    std::string m_path;
    CUtf8String m_connection;
};

TEST_F(uActiveXDataObjectExtTest, LocationConstructorOpensAnExistingFileOnly)
{
    const CDiskFile folder(m_folder.Path().c_str());
    // Here the location is the folder holding list.mdb. The next case passes the file path itself,
    // and both connect.
    uActiveXDataObjectExt inFolder(&folder, "list.mdb", "", "");
    EXPECT_TRUE(inFolder.isConnected());
    EXPECT_EQ(inFolder.selectCount("item", "id"), 10);
    EXPECT_STREQ(inFolder.getDatabaseName().GetString(), "list.mdb");

    const CDiskFile file(m_path.c_str());
    uActiveXDataObjectExt direct(&file, "list.mdb", "", "secret");
    EXPECT_TRUE(direct.isConnected()) << "the password is accepted and not used";

    // A missing name gives the file-not-exist code and leaves no file behind.
    uActiveXDataObjectExt missing(&folder, "missing.mdb", "", "");
    EXPECT_FALSE(missing.isConnected());
    EXPECT_EQ(missing.getErrorCode(), DbErrFileNotExist);
    EXPECT_STREQ(missing.getErrorText().GetString(), "DB file not exist");
    EXPECT_FALSE(CDiskFile::FileExists(m_folder.File("missing.mdb").c_str())) << "nothing is created";
}

TEST_F(uActiveXDataObjectExtTest, ConnectionStringCarriesAPasswordOnlyWhenGiven)
{
    // Only a non-empty password adds the password property after the data source.
    EXPECT_STREQ(uActiveXDataObjectExt::connectionStringFor("/d/list.mdb", "").GetString(),
                 "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/list.mdb;");
    EXPECT_STREQ(uActiveXDataObjectExt::connectionStringFor("/d/list.mdb", "pw").GetString(),
                 "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/list.mdb;Jet OLEDB:Database Password=pw;");
}

TEST_F(uActiveXDataObjectExtTest, CreateDatabaseRefusesAnExistingFile)
{
    // Comparing the whole file before and after shows that the refused create neither truncated
    // nor rewrote it.
    const std::string before = ReadFileText(m_path);
    uActiveXDataObjectExt db;
    EXPECT_FALSE(db.createDatabase(m_connection.GetString()));
    EXPECT_EQ(ReadFileText(m_path), before);
}

TEST_F(uActiveXDataObjectExtTest, CompactionKeepsTheDataAndSwapsTheFileInPlace)
{
    // The compacting object itself has the database open: it lets go first.
    uActiveXDataObjectExt db;
    ASSERT_TRUE(db.setConnection(m_connection.GetString(), "list.mdb", "", ""));
    const std::int64_t before = CDiskFile::GetFileSizeOfPath(m_path.c_str());

    ASSERT_TRUE(db.compactDatabase(m_connection.GetString(), DestinationConnection().GetString()))
        << db.getErrorText().GetString();
    // The compactor's own connection is closed by the swap and stays closed. The select below
    // opens it again on demand.
    EXPECT_FALSE(db.isConnected());
    // Neither the temporary copy nor the lock file outlives a successful compaction.
    EXPECT_FALSE(CDiskFile::FileExists(m_folder.File("temp0.mdb").c_str()));
    EXPECT_FALSE(CDiskFile::FileExists(m_folder.File("list.ldb").c_str()));
    EXPECT_LT(CDiskFile::GetFileSizeOfPath(m_path.c_str()), before);

    EXPECT_EQ(db.selectCount("item", "id"), 10);
    CUtf8String link;
    EXPECT_TRUE(db.selectText("item", "link", link, "id = 10"));
    EXPECT_STREQ(link.GetString(), "http://9");
    // executeInsert returns the new key. 401 follows the original 400 ids, so compaction keeps the
    // autoincrement counter instead of restarting after id 10.
    EXPECT_EQ(db.executeInsert("insert into item (link) values('http://new')"), 401) << "numbering goes on";
}

TEST(uActiveXDataObjectExtFolderTest, CompactionWorksInAFolderWhoseNameHoldsABackslash)
{
    TempDir root;
    // A backslash is an ordinary character in a POSIX file name, so the folder is one level named
    // with it. The paths below join with "/" and compaction must keep that character intact.
    const std::string folder = root.File("docs\\lists");
    ASSERT_TRUE(CDiskFile(folder.c_str()).CreateDirectories());
    const std::string path = folder + "/list.mdb";
    const CUtf8String connection = uActiveXDataObjectExt::connectionStringFor(path.c_str(), "");
    uActiveXDataObjectExt db;
    ASSERT_TRUE(db.createDatabase(connection.GetString())) << db.getErrorText().GetString();
    ASSERT_TRUE(db.setConnection(connection.GetString(), "list.mdb", "", ""))
        << db.getErrorText().GetString();
    ASSERT_TRUE(db.execute("CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, content MEMO)"));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(
            db.execute(("insert into item (content) values('" + std::string(2000, 'x') + "')").c_str()));
    ASSERT_TRUE(db.deleteRows("item", "id > 1"));
    db.close(); // writes the log back into the file
    const std::int64_t before = CDiskFile::GetFileSizeOfPath(path.c_str());

    const std::string copy = folder + "/temp0.mdb";
    // Source and destination sit in the same backslash-named folder, so the copy and the swap both
    // act inside it.
    ASSERT_TRUE(db.compactDatabase(connection.GetString(),
                                   uActiveXDataObjectExt::connectionStringFor(copy.c_str(), "").GetString()))
        << db.getErrorText().GetString();
    EXPECT_LT(CDiskFile::GetFileSizeOfPath(path.c_str()), before);
    EXPECT_FALSE(CDiskFile::FileExists(copy.c_str()));
    EXPECT_EQ(db.selectCount("item", "id"), 1);
}

TEST_F(uActiveXDataObjectExtTest, CompactionRefusesWhileAnotherConnectionHoldsTheDatabase)
{
    uActiveXDataObjectExt other;
    ASSERT_TRUE(other.setConnection(m_connection.GetString(), "list.mdb", "", ""));
    // An open connection is marked by list.ldb beside the database.
    ASSERT_TRUE(CDiskFile::FileExists(m_folder.File("list.ldb").c_str()));
    const std::string before = ReadFileText(m_path);

    uActiveXDataObjectExt compactor;
    // With another holder, compaction fails with DbErrLocked. The unchanged bytes and the absent
    // temp0.mdb show that no copy was begun.
    EXPECT_FALSE(compactor.compactDatabase(m_connection.GetString(), DestinationConnection().GetString()));
    EXPECT_EQ(compactor.getErrorCode(), DbErrLocked);
    EXPECT_EQ(ReadFileText(m_path), before);
    EXPECT_FALSE(CDiskFile::FileExists(m_folder.File("temp0.mdb").c_str()));
    EXPECT_EQ(other.selectCount("item", "id"), 10) << "the holder still reads its database";
    EXPECT_TRUE(CDiskFile::FileExists(m_folder.File("list.ldb").c_str())) << "the holder's lock file stays";

    other.close();
    // Once the holder closes, the same compactor succeeds, and other reopens on demand to read the
    // compacted file.
    EXPECT_TRUE(compactor.compactDatabase(m_connection.GetString(), DestinationConnection().GetString()))
        << compactor.getErrorText().GetString();
    EXPECT_EQ(other.selectCount("item", "id"), 10);
}

TEST_F(uActiveXDataObjectExtTest, AConnectionOpenedDuringTheSwapWritesIntoTheNewFile)
{
    std::atomic<bool> inserted{false};
    std::thread writer;
    {
        // Drives the swap by hand. claim takes the database, the compaction runs under that claim,
        // and replace puts the copy in place. Leaving the block destroys the swap, which releases
        // the waiting writer.
        uDatabaseSwap swap(m_path, m_folder.File("temp0.mdb"));
        ASSERT_TRUE(swap.claim()) << swap.errorText();
        writer = std::thread([&] {
            uActiveXDataObjectExt late;
            inserted = late.setConnection(m_connection.GetString(), "list.mdb", "", "") &&
                       late.execute("insert into item (link) values('http://late')");
        });
        // Let the writer reach its open while the swap holds the database.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        JetCompactor::CompactDatabase(m_connection.GetString(), DestinationConnection().GetString());
        ASSERT_TRUE(swap.replace()) << swap.errorText();
        // The writer is still blocked after replace, so its open waits for the swap object to be
        // destroyed, not just for the copy to finish.
        EXPECT_FALSE(inserted) << "the writer waits for the swap to end";
    }
    writer.join();
    EXPECT_TRUE(inserted);

    uActiveXDataObjectExt reader;
    ASSERT_TRUE(reader.setConnection(m_connection.GetString(), "list.mdb", "", ""));
    // The late row is found in the file at m_path, so the writer opened the replaced file rather
    // than the old one.
    EXPECT_EQ(reader.selectCount("item", "id", "link = 'http://late'"), 1)
        << "the row is in the file now in place";
}

TEST_F(uActiveXDataObjectExtTest, CompactionRefusesAnExistingDestination)
{
    // temp0.mdb already exists with foreign content, and compaction must neither overwrite it nor
    // touch the source.
    const std::string destination = m_folder.Write("temp0.mdb", "someone else's file");
    const std::string before = ReadFileText(m_path);
    uActiveXDataObjectExt db;
    EXPECT_FALSE(db.compactDatabase(m_connection.GetString(), DestinationConnection().GetString()));
    EXPECT_EQ(ReadFileText(destination), "someone else's file");
    EXPECT_EQ(ReadFileText(m_path), before);
    EXPECT_FALSE(CDiskFile::FileExists(m_folder.File("list.ldb").c_str())) << "the claim is given up";

    // A destination equal to the source is refused as well, and the file stays unchanged.
    EXPECT_FALSE(db.compactDatabase(m_connection.GetString(), m_connection.GetString()));
    EXPECT_EQ(ReadFileText(m_path), before);
}

// A write-ahead log left by a crash holds committed rows of the old file: the swap must not put a
// new file beside it, and the rows must survive until the next connection recovers them.
TEST_F(uActiveXDataObjectExtTest, CompactionLeavesACrashedLogForRecovery)
{
    TempDir crashed;
    const std::string path = crashed.File("list.mdb");
    {
        uActiveXDataObjectExt db;
        ASSERT_TRUE(db.setConnection(m_connection.GetString(), "list.mdb", "", ""));
        // The committed insert sits in the write-ahead log. Copying both files while db still
        // holds them gives the pair that a crash would leave.
        ASSERT_TRUE(db.execute("insert into item (link) values('http://in-the-log')"));
        // The files as a crash would leave them: the database and its log, nobody holding them.
        ASSERT_TRUE(CDiskFile(m_path.c_str()).CopyTo(CDiskFile(path.c_str())));
        ASSERT_TRUE(CDiskFile((m_path + "-wal").c_str()).CopyTo(CDiskFile((path + "-wal").c_str())));
        ASSERT_GT(CDiskFile::GetFileSizeOfPath((path + "-wal").c_str()), 0);
    }
    const CUtf8String connection = uActiveXDataObjectExt::connectionStringFor(path.c_str(), "");
    const CUtf8String destination =
        uActiveXDataObjectExt::connectionStringFor(crashed.File("temp0.mdb").c_str(), "");
    uActiveXDataObjectExt db;
    // With a non-empty log beside the file, compaction refuses and makes no copy, so the logged
    // row is not lost behind a fresh file.
    EXPECT_FALSE(db.compactDatabase(connection.GetString(), destination.GetString()));
    EXPECT_FALSE(CDiskFile::FileExists(crashed.File("temp0.mdb").c_str()));

    // Opening a connection recovers the log into the database. After close, compaction goes
    // through and all 11 rows remain: the 10 from SetUp plus the logged one.
    ASSERT_TRUE(db.setConnection(connection.GetString(), "list.mdb", "", ""));
    EXPECT_EQ(db.selectCount("item", "id", "link = 'http://in-the-log'"), 1);
    db.close();
    EXPECT_TRUE(db.compactDatabase(connection.GetString(), destination.GetString()))
        << db.getErrorText().GetString();
    ASSERT_TRUE(db.setConnection(connection.GetString(), "list.mdb", "", ""));
    EXPECT_EQ(db.selectCount("item", "id"), 11);
}

} // namespace
