// Jet SQL run against a real database: each statement must do what it does under Jet.

#include "platform/jet/JetCatalog.h"
#include "platform/jet/JetConnection.h"
#include "platform/jet/JetError.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{

std::string ConnectionFor(const std::string& path)
{
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";";
}

class JetDialectTest : public ::testing::Test
{
protected:
    // Creates the file with the catalog, then opens m_db on it separately. Three items are seeded
    // with ids 1 to 3, two of them in feed 'f', and each test sees these rows.
    void SetUp() override
    {
        JetCatalog catalog;
        catalog.Create(ConnectionFor(m_dir.File("list.mdb")));
        m_db.Open(ConnectionFor(m_dir.File("list.mdb")));
        m_db.Execute("CREATE TABLE channel (feed TEXT(255) NOT NULL COLLATE NOCASE PRIMARY KEY, "
                     "ttl INTEGER DEFAULT 0, lastupdate DATETIME)");
        m_db.Execute(
            "CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, feed TEXT(255) COLLATE NOCASE, "
            "title TEXT(255) COLLATE NOCASE, link TEXT(255) COLLATE NOCASE UNIQUE, "
            "attributes INTEGER DEFAULT 0, readstatus INTEGER DEFAULT 0, enclosure YESNO DEFAULT 0, "
            "createdate DATE)");
        m_db.Execute("INSERT INTO item (feed, title, link) VALUES('f', 'Alpha', 'http://a/1')");
        m_db.Execute("INSERT INTO item (feed, title, link) VALUES('f', 'Beta news', 'http://a/2')");
        m_db.Execute("INSERT INTO item (feed, title, link) VALUES('g', 'Gamma', 'http://a/3')");
    }

    // First field of the first row, as text.
    std::string Scalar(const std::string& sql)
    {
        JetRecordset rows = m_db.Execute(sql);
        // A statement without rows leaves the recordset closed, and an empty result is at EOF;
        // both give the marker instead of throwing.
        if (rows.State() != kJetStateOpen || rows.IsEOF())
            return "<no row>";
        return rows.Fields().Item(0).Value().ToText();
    }

    quenlark::test::TempDir m_dir;
    JetConnection m_db;
};

// Each case runs inside its own transaction and is rolled back, so every query sees SetUp's three
// rows. A JetError becomes a failure, and the loop goes on to the next case.
TEST_F(JetDialectTest, StatementsBehaveAsUnderJet)
{
    struct Case
    {
        const char* statement; // run first when not empty, then rolled back
        const char* query;
        const char* expected;
    };
    const Case cases[] = {
        // UTF-16LE hexadecimal text, bound as text.
        {"INSERT INTO item (feed, title, link) VALUES(0x6600, 0x4100C900, 0x6C003100)",
         "select title from item where link = 'l1'", "A\xC3\x89"},
        // "..." is a string; a single quote inside it is just a character.
        {"", "select title from item where title = \"Beta news\"", "Beta news"},
        {"update item set title=\"O'Neil\" where link = 'http://a/1'", "select title from item where id = 1",
         "O'Neil"},
        // + joins text (also to build a LIKE pattern) and still adds numbers.
        {"", "select count(*) from item where title like '%'+0x6E006500+'%'", "1"},
        {"", "select 'a' + 'b' + 0x6300", "abc"},
        {"", "select 2 + 3", "5"},
        {"", "select 'x' & 1", "x1"},
        // Jet has no comments: -- is minus minus.
        {"", "select 5--3", "8"},
        {"DELETE * FROM item WHERE link = 'http://a/3'", "select count(*) from item", "2"},
        {"UPDATE item SET item.title='Renamed', item.readstatus=1 WHERE item.link = 'http://a/1'",
         "select title + ':' + readstatus from item where id = 1", "Renamed:1"},
        {"UPDATE item SET enclosure=true WHERE link = 'http://a/2'",
         "select enclosure from item where link = 'http://a/2'", "-1"},
        {"", "select count(*) from item where enclosure=false", "3"},
        {"", "select [title] from [item] where [link] = 'http://a/2'", "Beta news"},
        {"", "select top 2 link from item order by id desc", "http://a/3"},
        {"", "select count(*) from (select top 2 link from item order by id)", "2"},
        // A quoted number into an integer column is a number (the engine's updateInt shape).
        {"update item set attributes='5' where link = 'http://a/1'",
         "select attributes + 1 from item where id = 1", "6"},
        // Quotes, semicolons and dashes inside literals change nothing around them.
        {"UPDATE item SET title = 'it''s; DROP TABLE item; --' WHERE link = 'http://a/1'",
         "select title from item where id = 1", "it's; DROP TABLE item; --"},
        {"", "select count(*) from item where title = 'x'' or ''1''=''1'", "0"},
        // Text compares without regard to case, as Jet's does.
        {"", "select count(*) from item where title = 'ALPHA' and link = 'HTTP://A/1'", "1"},
        // DateDiff counts boundaries crossed, in the intervals the list statements use.
        {"", "select DateDiff('d', '2006-01-01 23:59:00', '2006-01-02 00:01:00')", "1"},
        {"", "select DateDiff('d', '2006-01-10', '2006-01-02')", "-8"},
        {"", "select DateDiff('d', '1/2/2006', '2006-01-03')", "1"},
        {"", "select DateDiff('n', '2006-01-02 10:00:59', '2006-01-02 10:01:00')", "1"},
        {"", "select DateDiff('h', '2006-01-02 10:59', '2006-01-02T12:00:00')", "2"},
        {"", "select DateDiff('s', '2006-01-02 10:00:00', '2006-01-02 10:00:30')", "30"},
        {"", "select DateDiff('d', NULL, '2006-01-02') IS NULL", "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.statement) + " | " + c.query);
        m_db.Execute("BEGIN");
        try
        {
            // An empty statement is skipped, so only the query runs.
            if (*c.statement)
                m_db.Execute(c.statement);
            EXPECT_EQ(Scalar(c.query), c.expected);
        }
        catch (const JetError& error)
        {
            ADD_FAILURE() << error.Report();
        }
        // Reached whether or not the case threw a JetError, because the catch does not rethrow.
        m_db.Execute("ROLLBACK");
    }
}

// Today's date comes from localtime_r as YYYY-MM-DD and must match Date() and the date part of the
// stored Now(). The DateDiff checks allow up to one minute between the insert and the query.
TEST_F(JetDialectTest, NowAndDateReadTheLocalClock)
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    // 16 bytes hold the 10-character date and its terminator.
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);

    m_db.Execute("INSERT INTO channel (feed, lastupdate) VALUES('http://f', Now())");
    EXPECT_EQ(Scalar("select Date()"), today);
    EXPECT_EQ(Scalar("select lastupdate from channel").substr(0, 10), today);
    EXPECT_EQ(Scalar("select count(*) from channel where DateDiff('n', lastupdate, Now()) <= 1"), "1");
    EXPECT_EQ(Scalar("select count(*) from channel where DateDiff('d', lastupdate, Date()) = 0"), "1");
}

// Date text that cannot be parsed gives kJetErrTypeMismatch; an unknown interval name gives
// kJetErrCommand.
TEST_F(JetDialectTest, DateDiffRefusesWhatIsNoDateOrInterval)
{
    try
    {
        m_db.Execute("select DateDiff('d', 'next tuesday', Date())");
        ADD_FAILURE() << "a text that is no date was accepted";
    }
    catch (const JetError& error)
    {
        EXPECT_EQ(error.Error(), kJetErrTypeMismatch) << error.Report();
    }
    try
    {
        m_db.Execute("select DateDiff('fortnight', Date(), Date())");
        ADD_FAILURE() << "an unknown interval was accepted";
    }
    catch (const JetError& error)
    {
        EXPECT_EQ(error.Error(), kJetErrCommand) << error.Report();
    }
}

// Two statements in one call are refused as a whole: the first DELETE does not run either, so the
// count stays 3.
TEST_F(JetDialectTest, ASecondStatementIsRefusedAndNothingRuns)
{
    try
    {
        m_db.Execute("DELETE FROM item WHERE id = 1; DELETE FROM item");
        ADD_FAILURE() << "two statements were accepted";
    }
    catch (const JetError& error)
    {
        EXPECT_EQ(error.Error(), kJetErrCommand);
        EXPECT_EQ(error.Description(), "Characters found after end of SQL statement.");
    }
    EXPECT_EQ(Scalar("select count(*) from item"), "3");
}

} // namespace
