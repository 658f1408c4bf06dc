/*
 * Tests the Jet-to-SQLite translator on four points. Statements differing only in their literals
 * must give one SQL text with different parameters, and literal values must decode exactly. DDL
 * must keep its literals inline. Anything that is not exactly one Jet statement must be refused
 * with kJetErrCommand.
 */
#include "platform/jet/JetSqlTranslator.h"
#include "platform/jet/JetError.h"

#include <gtest/gtest.h>

namespace
{

// Statement pairs that differ only in their literals must give one SQLite text: that text is
// the key of the prepared-statement cache.
TEST(JetSqlTranslatorTest, LiteralsBecomeParametersSoOneShapeIsOneText)
{
    struct Case
    {
        const char* first;
        const char* second;
    };
    // The pairs cover empty strings and doubled quotes, double-quoted strings, hex literals of
    // four and eight digits, a number compared after a DateDiff call, and TOP counts, which are
    // bound as parameters too.
    const Case cases[] = {
        {"INSERT INTO item (feed, title, ttl) VALUES(0x6100, '', 60)",
         "INSERT INTO item (feed, title, ttl) VALUES(0x62006300, 'x''y', 5)"},
        {"update item set title=\"a\" where link = 'b'", "update item set title=\"c\"\"d\" where link = 'e'"},
        {"SELECT * FROM channel where feed = 0x4100 and DateDiff('n',lastupdate,Now())>30",
         "SELECT * FROM channel where feed = 0x42004300 and DateDiff('n',lastupdate,Now())>0"},
        {"select top 5 link from item", "select top 10 link from item"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        const JetTranslation first = JetSqlTranslator::Translate(c.first);
        const JetTranslation second = JetSqlTranslator::Translate(c.second);
        EXPECT_EQ(first.sql, second.sql);
        EXPECT_TRUE(first.bindsLiterals);
        // The parameters must differ, so equal texts cannot come from both statements having
        // dropped their literals.
        EXPECT_NE(first.parameters, second.parameters);
    }
}

TEST(JetSqlTranslatorTest, LiteralValuesAreDecodedExactly)
{
    // Hex literals, single- and double-quoted strings with doubled quotes, an integer above 16
    // bits, a real and a hex value of one unpaired unit all appear in one statement.
    const JetTranslation t = JetSqlTranslator::Translate(
        "INSERT INTO t (a, b, c, d, e, f) VALUES(0x4100C9003DD800DE, 'it''s; --', \"say \"\"hi\"\"\", 70000, "
        "2.5, 0x00D8)");
    ASSERT_EQ(t.parameters.size(), 6u);
    EXPECT_EQ(t.parameters[0], JetValue::Text("A\xC3\x89\xF0\x9F\x98\x80")); // A, E acute, a surrogate pair
    EXPECT_EQ(t.parameters[1], JetValue::Text("it's; --"));
    EXPECT_EQ(t.parameters[2], JetValue::Text("say \"hi\""));
    EXPECT_EQ(t.parameters[3], JetValue::Integer(70000));
    EXPECT_EQ(t.parameters[4], JetValue::Real(2.5));
    EXPECT_EQ(t.parameters[5], JetValue::Text("\xEF\xBF\xBD")); // an unpaired surrogate
    EXPECT_TRUE(t.modifiesRows);
    // Once every literal is bound, no quote or semicolon from the values may remain in the SQL
    // text.
    EXPECT_EQ(t.sql.find_first_of("'\";"), std::string::npos) << t.sql;
}

TEST(JetSqlTranslatorTest, DdlKeepsItsLiteralsInline)
{
    const JetTranslation t = JetSqlTranslator::Translate(
        "CREATE TABLE [my table] (a TEXT(255) DEFAULT 'it''s', b YESNO DEFAULT true)");
    EXPECT_FALSE(t.bindsLiterals);
    EXPECT_TRUE(t.parameters.empty());
    // Bracketed names become double-quoted identifiers and true becomes (-1), while the quoted
    // default stays inline with its doubled quote.
    EXPECT_EQ(t.sql, "CREATE TABLE \"my table\" (a TEXT(255) DEFAULT 'it''s', b YESNO DEFAULT (-1))");
}

TEST(JetSqlTranslatorTest, RefusesWhatIsNotOneJetStatement)
{
    // Covers a second statement, unterminated quotes and brackets, every SQLite parameter marker,
    // Jet date literals, backtick names, hex literals of two and three digits, and digits followed
    // by letters. TOP PERCENT, UNION, unbalanced parentheses, and empty or semicolon-only input
    // are refused too.
    const char* refused[] = {
        "SELECT * FROM item; DELETE FROM item",
        "SELECT * FROM item WHERE title = 'open",
        "SELECT * FROM item WHERE title = \"open",
        "SELECT * FROM [item",
        "SELECT * FROM item WHERE link = ?",
        "SELECT * FROM item WHERE link = :link",
        "SELECT * FROM item WHERE link = @link",
        "SELECT * FROM item WHERE link = $link",
        "SELECT * FROM item WHERE createdate = #2006-01-02#",
        "SELECT `title` FROM item",
        "SELECT * FROM item WHERE title = 0x410",
        "SELECT * FROM item WHERE title = 0x41",
        "SELECT * FROM item WHERE id = 12abc",
        "SELECT TOP 10 PERCENT * FROM item",
        "SELECT TOP 1 link FROM item UNION SELECT link FROM enclosure",
        "SELECT (id FROM item",
        "SELECT id) FROM item",
        "",
        "  ;  ",
    };
    for (const char* sql : refused)
    {
        SCOPED_TRACE(sql);
        // Exceptions of any other type escape the catch and fail the test; only a JetError
        // carrying kJetErrCommand passes.
        try
        {
            JetSqlTranslator::Translate(sql);
            ADD_FAILURE() << "accepted";
        }
        catch (const JetError& error)
        {
            EXPECT_EQ(error.Error(), kJetErrCommand);
        }
    }
    // A trailing ';' alone is no second statement.
    EXPECT_NO_THROW(JetSqlTranslator::Translate("DELETE FROM item WHERE id = 1 ; ;"));
}

} // namespace
