/*
 * Checks a statement whose quoted literals become positional slots that can be filled and run
 * again. SetUp makes a fresh database in a temporary folder, creates the item table and prepares
 * one insert, which InsertBound fills on every call. The first test stores each text twice, once
 * spelled out as a literal and once through a slot, and compares the stored bytes. The second
 * reruns prepared statements with new values and reads the error that a refused duplicate leaves.
 * The third lists statements that prepare refuses, and every check reads rows back through the
 * same connection.
 */
#include "dbengine/uBoundStatement.h"
#include "dbengine/DbErrorCode.h"
#include "dbengine/DbTextLiteral.h"
#include "dbengine/uActiveXDataObject.h"
#include "dbengine/uActiveXDataObjectExt.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using quenlark::test::TempDir;

class uBoundStatementTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const CUtf8String connection =
            uActiveXDataObjectExt::connectionStringFor(m_folder.File("list.mdb").c_str(), "");
        uActiveXDataObjectExt creator;
        ASSERT_TRUE(creator.createDatabase(connection.GetString())) << creator.getErrorText().GetString();
        ASSERT_TRUE(m_db.setConnection(connection.GetString(), "list.mdb", "", ""));
        // link is UNIQUE with NOCASE collation, so two links that differ only in letter case
        // collide; the duplicate test depends on this.
        ASSERT_TRUE(m_db.execute("CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                 "link TEXT(255) COLLATE NOCASE UNIQUE, title MEMO, number INTEGER)"))
            << m_db.getErrorText().GetString();
        // The literals here only mark places: in order of appearance they become slots 0, 1 and 2,
        // which InsertBound fills, so their own contents are never stored.
        ASSERT_TRUE(m_insert.prepare("insert into item (link, title, number) values('', '', 0)"));
    }

    // Sets every slot before each run, so the one prepared insert is reused with new values;
    // returns executeBound's result, which is false for a refused row.
    bool InsertBound(const char* link, const CUtf8String& title, long long number)
    {
        m_insert.setText(0, link);
        m_insert.setText(1, title);
        m_insert.setInteger(2, number);
        return m_db.executeBound(m_insert);
    }

    CUtf8String TitleOf(const char* link)
    {
        CUtf8String where = "link = ";
        where << dbTextLiteral(link);
        CUtf8String title;
        // A failed read is recorded as a test failure, but the title is still returned so the
        // caller's comparison runs.
        EXPECT_TRUE(m_db.selectText("item", "title", title, where.GetString())) << link;
        return title;
    }

    TempDir m_folder;
    uActiveXDataObject m_db;
    uBoundStatement m_insert;
};

// A bound text is stored exactly as the same text written as the engine's literal, ill-formed
// sequences and a NUL within included.
TEST_F(uBoundStatementTest, StoresEveryTextAsItsLiteralWould)
{
    // The length 12 is given explicitly so the NUL after "before" stays inside the text instead of
    // ending it.
    const std::string withNul("before\0after", 12);
    const CUtf8String texts[] = {"plain",
                                 "it's \"quoted\" -- ; drop table item",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e \xE6\x97\xA5 \xF0\x9F\x98\x80",
                                 "cut \xC3 short \xFF and \xC0\xAF overlong",
                                 "surrogate \xED\xA0\x80 alone",
                                 "",
                                 CUtf8String(withNul.data(), 0, static_cast<unsigned>(withNul.size()))};
    // Each text gets its own pair of links, literal0 and bound0 and so on, because link is unique.
    int row = 0;
    for (const CUtf8String& text : texts)
    {
        const std::string literalLink = "literal" + std::to_string(row);
        const std::string boundLink = "bound" + std::to_string(row++);
        CUtf8String sql = "insert into item (link, title, number) values(";
        sql << dbTextLiteral(literalLink.c_str()) << ", " << dbTextLiteral(text.GetString()) << ", 1)";
        ASSERT_TRUE(m_db.execute(sql.GetString())) << m_db.getErrorText().GetString();
        ASSERT_TRUE(InsertBound(boundLink.c_str(), text, 1)) << m_db.getErrorText().GetString();

        const CUtf8String literal = TitleOf(literalLink.c_str());
        const CUtf8String bound = TitleOf(boundLink.c_str());
        // Comparing through GetLength counts the bytes after a NUL, which a comparison of C
        // strings would drop.
        EXPECT_EQ(std::string(bound.GetString(), bound.GetLength()),
                  std::string(literal.GetString(), literal.GetLength()))
            << "text " << row - 1;
    }
}

TEST_F(uBoundStatementTest, RunsAgainWithNewValuesAndReportsARefusedDuplicate)
{
    ASSERT_TRUE(InsertBound("http://a", "Alpha", 7));
    ASSERT_TRUE(InsertBound("http://b", "Beta", -2));
    EXPECT_FALSE(InsertBound("HTTP://A", "Again", 1)) << "the link is unique, whatever its case";
    EXPECT_EQ(m_db.getErrorCode(), DbErrConstraint);

    uBoundStatement update;
    ASSERT_TRUE(update.prepare("UPDATE item SET number=0 WHERE link=''"));
    update.setInteger(0, 40);
    update.setText(1, "http://b");
    ASSERT_TRUE(m_db.executeBound(update)) << m_db.getErrorText().GetString();
    EXPECT_EQ(m_db.selectInt("item", "number", "link = 'http://a'"), 7);
    EXPECT_EQ(m_db.selectInt("item", "number", "link = 'http://b'"), 40);
    // Two rows show that the refused duplicate added nothing.
    EXPECT_EQ(m_db.selectCount("item", "id"), 2);
}

TEST_F(uBoundStatementTest, RefusesWhatCannotBindEveryLiteral)
{
    // One statement object is reused, so isPrepared must be false again after every refused
    // attempt, the null text included.
    uBoundStatement statement;
    const char* refused[] = {"CREATE TABLE other (name TEXT(10) DEFAULT 'x')",
                             "select link from item order by 1", "select link from item where link = ? ",
                             "insert into item (link) values('a'", nullptr};
    for (const char* sql : refused)
    {
        EXPECT_FALSE(statement.prepare(sql)) << (sql ? sql : "null");
        EXPECT_FALSE(statement.isPrepared());
    }
    // The statement was never prepared, and executeBound reports that as DbErrNullQueryString.
    EXPECT_FALSE(m_db.executeBound(statement));
    EXPECT_EQ(m_db.getErrorCode(), DbErrNullQueryString);
}

} // namespace
