/*
 * Checks the schema methods on a database of two tables, channel and item, where item's feed
 * column references channel. Listing and describing run on uActiveXDataObjectExt. Copying and
 * deleting tables are compared between that class and the plain uActiveXDataObject on the same
 * file, because the two report different codes for a missing table. describeColumnsWithKeys
 * returns a heap array of tab-separated lines, ended by a null entry, which TakeLines frees.
 */
#include "dbengine/uActiveXDataObject.h"
#include "dbengine/uActiveXDataObjectExt.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using quenlark::test::TempDir;
using testing::ElementsAre;

// Copies the names to std::string so that ElementsAre can compare them with text literals.
std::vector<std::string> Texts(const std::list<CUtf8String>& list)
{
    std::vector<std::string> texts;
    for (const CUtf8String& text : list)
        texts.emplace_back(text.GetString());
    return texts;
}

// Takes the heap array apart, freeing it as a caller must.
std::vector<std::string> TakeLines(char** lines)
{
    std::vector<std::string> texts;
    // A null array yields an empty vector, so a failed describe compares as having no lines.
    if (!lines)
        return texts;
    // The array ends at its first null pointer. Each line is freed first, then the array itself.
    for (char** line = lines; *line; ++line)
    {
        texts.emplace_back(*line);
        std::free(*line);
    }
    std::free(static_cast<void*>(lines));
    return texts;
}

class uActiveXDataObjectSchemaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_connection = uActiveXDataObjectExt::connectionStringFor(m_folder.File("list.mdb").c_str(), "");
        uActiveXDataObjectExt creator;
        ASSERT_TRUE(creator.createDatabase(m_connection.GetString()));
        ASSERT_TRUE(m_db.setConnection(m_connection.GetString(), "list.mdb", "", ""));
        ASSERT_TRUE(m_db.execute("CREATE TABLE channel (feed TEXT(255) COLLATE NOCASE NOT NULL PRIMARY KEY, "
                                 "title TEXT(255))"));
        ASSERT_TRUE(m_db.execute("CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                 "feed TEXT(255) COLLATE NOCASE REFERENCES channel(feed) ON DELETE CASCADE, "
                                 "link TEXT(255) COLLATE NOCASE, readstatus SMALLINT NOT NULL DEFAULT 0, "
                                 "content MEMO)"))
            << m_db.getErrorText().GetString();
    }

    TempDir m_folder;
    CUtf8String m_connection;
    uActiveXDataObjectExt m_db;
};

TEST_F(uActiveXDataObjectSchemaTest, ListsTablesAndColumns)
{
    std::list<CUtf8String> names;
    EXPECT_TRUE(m_db.getTableNames(names));
    EXPECT_THAT(Texts(names), ElementsAre("channel", "item"));
    names.clear();
    EXPECT_TRUE(m_db.getColumnNames("item", names));
    EXPECT_THAT(Texts(names), ElementsAre("id", "feed", "link", "readstatus", "content"));
    names.clear();
    EXPECT_TRUE(m_db.getColumnNames("[channel]", names)) << "a bracketed name is the table";
    EXPECT_THAT(Texts(names), ElementsAre("feed", "title"));
}

TEST_F(uActiveXDataObjectSchemaTest, DescribesColumnsWithTypesKeysAndDefaults)
{
    // Each line holds name, type, nullability, key, an empty field, default and extra, separated
    // by tabs. A column without a key shows three spaces and a reference shows MUL. Declared types
    // come back translated: TEXT(255) as CHAR(255), MEMO as TEXT and INTEGER as INT.
    EXPECT_THAT(TakeLines(m_db.describeColumnsWithKeys("item")),
                ElementsAre("id\tINT\tNO\tPRI\t\tNULL\tAUTOINCREMENT", "feed\tCHAR(255)\tYES\tMUL\t\tNULL",
                            "link\tCHAR(255)\tYES\t   \t\tNULL", "readstatus\tSMALLINT\tNO\t   \t\t0",
                            "content\tTEXT\tYES\t   \t\tNULL"));
    EXPECT_THAT(TakeLines(m_db.describeColumnsWithKeys("channel")),
                ElementsAre("feed\tCHAR(255)\tNO\tPRI\t\tNULL", "title\tCHAR(255)\tYES\t   \t\tNULL"));

    testing::internal::CaptureStdout();
    // describeColumns prints to standard output, putting each column's index before its line and
    // the given separator after it.
    m_db.describeColumns("channel", "<br>\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "0.feed\tCHAR(255)\tNO\tPRI\t\tNULL<br>\n1.title\tCHAR(255)\tYES\t   \t\tNULL<br>\n");
}

// Both ways of copying a table's shape must give a table that describes like its template and
// numbers its rows itself.
TEST_F(uActiveXDataObjectSchemaTest, CreateTableCopiesTheTemplateShape)
{
    uActiveXDataObject plain(m_connection.GetString(), "list.mdb", "", "");
    struct Case
    {
        uActiveXDataObject* engine;
        const char* name;
    };
    // The plain object and the Ext object on the same file each copy item under their own name.
    for (const Case& c : {Case{&plain, "item_plain"}, Case{&m_db, "item_catalog"}})
    {
        ASSERT_TRUE(c.engine->createTable(c.name, "item"))
            << c.name << ": " << c.engine->getErrorText().GetString();
        std::vector<std::string> copied = TakeLines(c.engine->describeColumnsWithKeys(c.name));
        std::vector<std::string> original = TakeLines(c.engine->describeColumnsWithKeys("item"));
        EXPECT_EQ(copied, original) << c.name;

        // The second pass finds channel 'f' already inserted by the first pass, so a constraint
        // refusal is accepted. Either way the row that the copied table's feed refers to exists.
        ASSERT_TRUE(c.engine->execute("insert into channel (feed) values('f')") ||
                    c.engine->getErrorCode() == DbErrConstraint);
        const std::string insert = std::string("insert into ") + c.name + " (feed, link) values('f', 'l')";
        // A key of 1 shows the copy numbers its own rows. The readstatus of 0 shows the default
        // came along.
        EXPECT_EQ(c.engine->executeInsert(insert.c_str()), 1) << c.name;
        EXPECT_EQ(c.engine->selectInt(c.name, "readstatus"), 0) << c.name;
    }
    EXPECT_FALSE(m_db.createTable("item_catalog", "item")) << "the name is taken";
    // A name already taken fails with the query-failed code.
    EXPECT_EQ(m_db.getErrorCode(), DbErrQueryFailed);
}

TEST_F(uActiveXDataObjectSchemaTest, DeleteTableRemovesOnlyAnExistingTable)
{
    ASSERT_TRUE(m_db.createTable("old_items", "item"));
    // The name is matched without regard to case.
    EXPECT_TRUE(m_db.deleteTable("OLD_ITEMS"));
    EXPECT_FALSE(m_db.deleteTable("old_items"));
    // Deleting a missing table gives DbErrCanNotDeleteTable on the Ext object, while the plain
    // object below gives DbErrQueryFailed.
    EXPECT_EQ(m_db.getErrorCode(), DbErrCanNotDeleteTable);

    uActiveXDataObject plain(m_connection.GetString(), "list.mdb", "", "");
    ASSERT_TRUE(plain.createTable("old_items", "item"));
    EXPECT_TRUE(plain.deleteTable("old_items"));
    EXPECT_FALSE(plain.deleteTable("old_items"));
    EXPECT_EQ(plain.getErrorCode(), DbErrQueryFailed);

    std::list<CUtf8String> names;
    EXPECT_TRUE(m_db.getTableNames(names));
    // Only the two tables from SetUp remain.
    EXPECT_THAT(Texts(names), ElementsAre("channel", "item"));
}

} // namespace
