/*
 * Checks the template list database that each subscription list starts from a copy of. It covers
 * the template file itself, each table's column names and types, case-blind link uniqueness, the
 * index used by each store query, and the connection string that points a list name into the
 * subscription folder. TemplateDatabaseTest copies the template into a temporary directory and
 * opens the copy through JetConnection, so inserts never touch the template. The index test opens
 * its own copy read-only with sqlite3 and reads EXPLAIN QUERY PLAN output. ListConnectStringTest
 * deletes the config around each test so the folder follows QUENLARK_DOCUMENTS_DIR.
 */
#include "feeds/CDbConnectString.h"
#include "feeds/SqlText.h"
#include "platform/jet/JetConnection.h"
#include "platform/jet/JetConnectionString.h"
#include "platform/jet/JetError.h"
#include "settings/CConfig.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using quenlark::test::TemplateDatabase;
using Names = std::vector<std::string>;

// Quotes text through SqlTextLiteral, so the test statements carry their strings the way the
// SqlText code renders them.
std::string Lit(const char* text)
{
    return SqlTextLiteral(text).GetString();
}

class TemplateDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.File("list.mdb");
        // The copy is needed because tests insert rows; opening the template itself would change
        // it for every later test.
        fs::copy_file(TemplateDatabase(), m_path);
        m_db.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + m_path + ";");
    }

    quenlark::test::TempDir m_dir;
    std::string m_path;
    JetConnection m_db;
};

TEST(TemplateFileTest, IsAWalModeSqliteFileWithNothingBesideIt)
{
    const std::string path = TemplateDatabase();
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    // The first 100 bytes are the SQLite header; 16 and 18-19 are the offsets of the magic string
    // and the read/write format versions.
    char header[100] = {};
    in.read(header, sizeof header);
    ASSERT_EQ(in.gcount(), 100);
    // The comparison takes 16 bytes, so it includes the magic string's trailing NUL.
    EXPECT_EQ(std::string(header, 16), std::string("SQLite format 3\0", 16));
    // File format versions 2/2: the write-ahead log is the file's own journal mode, so opening a
    // copy does not have to change it.
    EXPECT_EQ(header[18], 2);
    EXPECT_EQ(header[19], 2);
    // A copy of the one file must be the whole database.
    EXPECT_FALSE(fs::exists(path + "-wal"));
    EXPECT_FALSE(fs::exists(path + "-shm"));
    EXPECT_FALSE(fs::exists(path + ".new"));
}

// Column order matters: the vectors are compared element by element, so a reordered table fails
// even with the same names.
TEST_F(TemplateDatabaseTest, ColumnsStandWhereTheLoadersReadThem)
{
    struct Case
    {
        const char* table;
        Names columns;
    };
    // "[image]" is bracketed in the Jet statements; the sqlite index test below uses the bare
    // name.
    const Case cases[] = {
        {"channel",
         {"feed", "description", "title", "copyright", "generator", "language", "lastbuilddate", "ttl",
          "webmaster", "attributes", "image", "icon", "lastupdate"}},
        {"item",
         {"id", "title", "link", "description", "pubdate", "author", "category", "subject", "attributes",
          "enclosure", "feed", "content", "createdate", "readstatus"}},
        {"enclosure", {"feed", "link", "length", "type", "localfile"}},
        {"[image]", {"feed", "link", "title", "description", "url", "width", "height"}},
        {"icon", {"feed", "link", "localfile"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.table);
        // Selecting from an empty table still yields field metadata, so names are read without any
        // row.
        JetRecordset rows = m_db.Execute(std::string("select * from ") + c.table);
        Names names;
        for (int i = 0; i < rows.Fields().Count(); ++i)
            names.push_back(rows.Fields().Item(i).Name());
        EXPECT_EQ(names, c.columns);
        // Zero rows shows the template ships empty.
        EXPECT_EQ(rows.RecordCount(), 0);
    }
}

TEST_F(TemplateDatabaseTest, ColumnTypesAreWhatTheStatementsImply)
{
    struct Case
    {
        const char* table;
        const char* column;
        int type;
    };
    const Case cases[] = {
        {"channel", "feed", kJetTypeLongVarWChar},
        {"channel", "ttl", kJetTypeInteger},
        {"channel", "attributes", kJetTypeInteger},
        {"channel", "lastupdate", kJetTypeDate},
        {"channel", "image", kJetTypeBoolean},
        {"channel", "icon", kJetTypeBoolean},
        {"item", "id", kJetTypeInteger},
        {"item", "content", kJetTypeLongVarWChar},
        {"item", "enclosure", kJetTypeBoolean},
        {"item", "createdate", kJetTypeDate},
        {"item", "readstatus", kJetTypeInteger},
        {"enclosure", "length", kJetTypeInteger},
        {"[image]", "width", kJetTypeInteger},
        {"icon", "localfile", kJetTypeLongVarWChar},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        JetRecordset rows = m_db.Execute(std::string("select * from ") + c.table);
        EXPECT_EQ(rows.Fields().Item(c.column).Type(), c.type);
    }
    // Item ids are generated by the database, so inserts below leave id out.
    EXPECT_TRUE(m_db.Execute("select id from item").Fields().Item(0).IsAutoIncrement());
}

TEST_F(TemplateDatabaseTest, ItemAndEnclosureLinksAreUniqueWhateverTheirCase)
{
    m_db.Execute("insert into item (feed, title, link) values(" + Lit("f") + "," + Lit("t") + "," +
                 Lit("http://x.example/A") + ")");
    m_db.Execute("INSERT INTO enclosure (feed, link, length, type ) VALUES(" + Lit("http://x.example/A") +
                 ", " + Lit("http://x.example/A.mp3") + ", 0, " + Lit("audio/mpeg") + ")");
    // Each duplicate differs from the first rows only in letter case; the enclosure one also has
    // another feed and an empty type, so the constraint rests on the link alone.
    const std::string duplicates[] = {
        "insert into item (feed, title, link) values(" + Lit("g") + "," + Lit("u") + "," +
            Lit("HTTP://X.EXAMPLE/a") + ")",
        "INSERT INTO enclosure (feed, link, length, type ) VALUES(" + Lit("other") + ", " +
            Lit("http://X.example/a.MP3") + ", 0, " + Lit("") + ")",
    };
    for (const std::string& sql : duplicates)
    {
        SCOPED_TRACE(sql);
        try
        {
            m_db.Execute(sql);
            // Reached only when Execute did not throw, i.e. the case-different link was accepted.
            ADD_FAILURE() << "a second row with the same link was stored";
        }
        catch (const JetError& error)
        {
            // The rejection must come back as an integrity error, not some other Jet failure.
            EXPECT_EQ(error.Error(), kJetErrIntegrity);
        }
    }
    // Other text comparisons ignore case as well.
    EXPECT_EQ(m_db.Execute("select * from item where feed = " + Lit("F") + " and title = " + Lit("T"))
                  .RecordCount(),
              1);
}

// Every table's rows are found by feed (and items by link) through an index, not a scan.
TEST(TemplateIndexTest, TheStoreQueriesUseIndexes)
{
    // On a copy: even a reading connection leaves a log beside a WAL-mode file while it is open.
    quenlark::test::TempDir dir;
    const std::string path = dir.File("list.mdb");
    fs::copy_file(TemplateDatabase(), path);
    sqlite3* db = nullptr;
    // Read-only is enough: only query plans are prepared, nothing is executed against the data.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    struct Case
    {
        const char* query;
        const char* index;
    };
    // The second case filters on attributes and sorts by id, yet still has to reach
    // item_feed_readstatus through its leading feed column.
    const Case cases[] = {
        {"select * from channel where feed = 'f'", "channel_feed"},
        {"select * from item where attributes>=0 and feed = 'f' order by id desc", "item_feed_readstatus"},
        {"select readstatus from item where feed = 'f' and readstatus=0", "item_feed_readstatus"},
        {"select content from item where link = 'l'", "item_link"},
        {"select * from enclosure where feed = 'l'", "enclosure_feed"},
        {"select localfile from enclosure where link = 'e'", "enclosure_link"},
        {"select * from image where feed = 'f'", "image_feed"},
        {"select * from icon where feed = 'f'", "icon_feed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        sqlite3_stmt* statement = nullptr;
        // EXPLAIN QUERY PLAN returns one row per plan step; column 3 holds the detail text that
        // names any index used.
        ASSERT_EQ(sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + c.query).c_str(), -1,
                                     &statement, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        std::string plan;
        while (sqlite3_step(statement) == SQLITE_ROW)
            plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)) + std::string("\n");
        sqlite3_finalize(statement);
        // Matching "INDEX name" accepts both "USING INDEX" and "USING COVERING INDEX" plans; a
        // full scan lacks the phrase.
        EXPECT_NE(plan.find(std::string("INDEX ") + c.index), std::string::npos) << plan;
    }
    sqlite3_close(db);
}

// The list connection string names a file of the preferences' subscription folder.
class ListConnectStringTest : public ::testing::Test
{
protected:
    // Deleting the config makes the next GetConfig build it again, so the subscription folder
    // reflects the environment set inside the test.
    void SetUp() override { DeleteConfig(); }
    void TearDown() override { DeleteConfig(); }

    std::string SubscriptionFolder() { return GetConfig()->GetSubscriptionFolder().GetPath().GetString(); }

    quenlark::test::TempDir m_dir;
};

// An empty name and the default constructor both fall back to default.mdb, and Format on an
// existing object replaces the file name, including back to the default.
TEST_F(ListConnectStringTest, NamesTheListFileWithTheFixedPassword)
{
    quenlark::test::ScopedEnv documents("QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents"));
    const std::string folder = SubscriptionFolder();
    ASSERT_FALSE(folder.empty());
    auto text = [&folder](const char* file) {
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder + "/" + file +
               ";Jet OLEDB:Database Password=morvak;";
    };
    EXPECT_EQ(std::string(CDbConnectString().GetString()), text("default.mdb"));
    EXPECT_EQ(std::string(CDbConnectString("").GetString()), text("default.mdb"));
    CDbConnectString list("user3.mdb");
    EXPECT_EQ(std::string(list.GetString()), text("user3.mdb"));
    list.Format("temp0.mdb");
    EXPECT_EQ(std::string(list.GetString()), text("temp0.mdb"));
    list.Format("");
    EXPECT_EQ(std::string(list.GetString()), text("default.mdb"));
}

// DeleteConfig inside the loop makes each iteration see its own documents directory, not the
// folder cached by the previous one.
TEST_F(ListConnectStringTest, OpensACopyOfTheTemplateWhateverTheFolderIsCalled)
{
    // A ';' or a quote in the folder name must not end the file name early.
    for (const char* documents : {"Documents", "My;Documents", "My \"Quoted\";Documents"})
    {
        SCOPED_TRACE(documents);
        DeleteConfig();
        quenlark::test::ScopedEnv env("QUENLARK_DOCUMENTS_DIR", m_dir.File(documents));
        const std::string folder = SubscriptionFolder();
        ASSERT_TRUE(fs::is_directory(folder));
        fs::copy_file(TemplateDatabase(), folder + "/user1.mdb");
        const CDbConnectString connect("user1.mdb");
        // Parsing the string back must give the exact path, proving the separators and quotes were
        // escaped rather than cutting the value short.
        EXPECT_EQ(JetConnectionString::Parse(connect.GetString()).DataSource(), folder + "/user1.mdb");
        JetConnection db;
        db.Open(connect.GetString());
        // Opening and querying the copy confirms the string is usable, not just well formed.
        EXPECT_EQ(db.Execute("select * from channel").RecordCount(), 0);
    }
}

} // namespace
