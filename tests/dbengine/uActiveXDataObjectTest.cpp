/*
 * Tests the read, update and control methods of uActiveXDataObject on a fresh item table whose
 * link column is unique and compares without case. TestableEngine exposes requireConnection so
 * that a test can shorten the busy time-out. The fixture's Insert helper builds a statement with
 * Format and stops the test on failure. The tests cover first, nth and all-row reads and treat a
 * missing row as an error. They also cover whole 32-bit integers, texts stored byte for byte,
 * bounded buffer reads, nested recordset loops and insert keys. The rest checks duplicate and lock
 * codes, transactions, the connection life cycle and the MD5 helper.
 */
#include "dbengine/uActiveXDataObject.h"
#include "dbengine/uActiveXDataObjectExt.h"
#include "platform/jet/JetConnection.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{

using quenlark::test::TempDir;
using testing::ElementsAre;
using testing::MatchesRegex;

// The provider's error report: HRESULT, its meaning, source and description.
const char kReportPattern[] = "Code = [0-9a-f]{8}\nCode meaning = .+\nSource = .+\nDescription = .+";

// Reaches the connection of the object under test, to shorten the busy time-out.
class TestableEngine : public uActiveXDataObject
{
public:
    using uActiveXDataObject::uActiveXDataObject;
    void SetBusyTimeout(int milliseconds) { requireConnection()->SetBusyTimeout(milliseconds); }
};

class uActiveXDataObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_connection = uActiveXDataObjectExt::connectionStringFor(m_folder.File("list.mdb").c_str(), "");
        uActiveXDataObjectExt creator;
        ASSERT_TRUE(creator.createDatabase(m_connection.GetString())) << creator.getErrorText().GetString();
        ASSERT_TRUE(m_db.setConnection(m_connection.GetString(), "list.mdb", "", ""))
            << m_db.getErrorText().GetString();
        ASSERT_TRUE(m_db.execute(
            "CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, "
            "link TEXT(255) COLLATE NOCASE UNIQUE, title TEXT(255) COLLATE NOCASE, number INTEGER, "
            "content MEMO)"))
            << m_db.getErrorText().GetString();
    }

    void Insert(const char* link, const char* title, int number)
    {
        CUtf8String sql;
        // Texts go between single quotes as given, so callers pass only texts without a quote.
        sql.Format("insert into item (link, title, number) values('%s', '%s', %d)", link, title, number);
        ASSERT_TRUE(m_db.execute(sql.GetString())) << m_db.getErrorText().GetString();
    }

    void InsertThree()
    {
        // Ids 1 to 3 get numbers 3, 1 and 2, so ordering by id differs from ordering by number.
        Insert("http://a", "Alpha", 3);
        Insert("http://b", "Beta", 1);
        Insert("http://c", "Gamma", 2);
    }

    TempDir m_folder;
    CUtf8String m_connection;
    TestableEngine m_db;
};

TEST_F(uActiveXDataObjectTest, SelectFamilyReadsFirstNthAndAllRows)
{
    InsertThree();

    CUtf8String text;
    EXPECT_TRUE(m_db.selectText("item", "title", text, "link = 'http://b'"));
    EXPECT_STREQ(text.GetString(), "Beta");
    // The copy is on the heap and the caller frees it. A non-text field gives null.
    char* copy = m_db.selectTextCopy("item", "title", "number = 2");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Gamma");
    std::free(copy);
    EXPECT_EQ(m_db.selectTextCopy("item", "number", "number = 2"), nullptr) << "not a text value";

    // 'alpha' matches Alpha because title is declared COLLATE NOCASE.
    EXPECT_EQ(m_db.selectInt("item", "number", "title = 'alpha'"), 3) << "text compares without case";
    int number = 0;
    EXPECT_TRUE(m_db.selectIntTo("item", "number", &number, "link = 'http://c'"));
    EXPECT_EQ(number, 2);
    EXPECT_EQ(m_db.selectCount("item", "id"), 3);
    EXPECT_EQ(m_db.selectCount("item", "id", "number > 1"), 2);

    // Rows count from 0. Ordered by number the values are 1, 2 and 3, so row 1 gives 2.
    EXPECT_TRUE(m_db.selectIntAtRow("item", "number", &number, 1, "number > 0 order by number"));
    EXPECT_EQ(number, 2);
    char buffer[16];
    // Without a condition, row 2 here is the third insert, Gamma.
    EXPECT_TRUE(m_db.selectTextAtRow("item", "title", buffer, sizeof buffer, 2, nullptr));
    EXPECT_STREQ(buffer, "Gamma");
    EXPECT_FALSE(m_db.selectTextAtRow("item", "title", buffer, sizeof buffer, 3, nullptr))
        << "past the last row";

    std::list<CUtf8String> titles;
    // The last argument follows the condition. So "number < 3" keeps Beta and Gamma, and the
    // descending title order puts Gamma first.
    EXPECT_TRUE(m_db.selectTextList("item", "title", titles, "number < 3", "order by title desc"));
    std::vector<std::string> titleTexts;
    for (const CUtf8String& title : titles)
        titleTexts.emplace_back(title.GetString());
    EXPECT_THAT(titleTexts, ElementsAre("Gamma", "Beta"));
    std::list<int> numbers{99};
    EXPECT_TRUE(m_db.selectIntList("item", "number", numbers, nullptr, "order by number"));
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3)) << "the list is emptied first";

    // The returned array is read six entries long, three values then zeros, and the caller frees
    // it.
    int* values = m_db.selectIntArray("item", "number", nullptr, "order by id");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(std::vector<int>(values, values + 6), (std::vector<int>{3, 1, 2, 0, 0, 0}));
    std::free(values);
    // No matching rows give a null array without setting an error, as the isOk check shows.
    EXPECT_EQ(m_db.selectIntArray("item", "number", "number > 10"), nullptr);
    EXPECT_TRUE(m_db.isOk());
}

TEST_F(uActiveXDataObjectTest, NullFieldIsAnEmptyTextAndMissingRowIsAnError)
{
    Insert("http://a", "Alpha", 1);
    CUtf8String text("stale");
    // A NULL content reads as an empty text, and it replaces the "stale" value.
    EXPECT_TRUE(m_db.selectText("item", "content", text, "link = 'http://a'"));
    EXPECT_STREQ(text.GetString(), "");

    // A missing row is a failure with the query-failed code and the provider report. selectInt
    // gives 0 in that case.
    EXPECT_FALSE(m_db.selectText("item", "title", text, "link = 'http://none'"));
    EXPECT_EQ(m_db.getErrorCode(), DbErrQueryFailed);
    EXPECT_THAT(m_db.getErrorText().GetString(), MatchesRegex(kReportPattern));
    EXPECT_EQ(m_db.selectInt("item", "number", "link = 'http://none'"), 0);
    EXPECT_EQ(m_db.getErrorCode(), DbErrQueryFailed);

    EXPECT_FALSE(m_db.execute("select nothing from nowhere"));
    EXPECT_EQ(m_db.getErrorCode(), DbErrQueryFailed);
    EXPECT_THAT(m_db.getErrorText().GetString(), MatchesRegex(kReportPattern));
    EXPECT_TRUE(m_db.execute("select * from item")) << "the next operation clears the error";
    EXPECT_TRUE(m_db.isOk());
}

TEST_F(uActiveXDataObjectTest, IntegersAreReadWhole)
{
    // The values straddle the 16-bit limits with 32768 and -32769 and reach both 32-bit limits, so
    // any narrowing on the read path would show.
    const int cases[] = {70000, -70000, 32768, -32769, 2147483647, -2147483647 - 1};
    int row = 0;
    for (int value : cases)
    {
        const std::string link = "http://n" + std::to_string(row++);
        Insert(link.c_str(), "n", value);
        const std::string where = "link = '" + link + "'";
        EXPECT_EQ(m_db.selectInt("item", "number", where.c_str()), value);
        int read = 0;
        EXPECT_TRUE(m_db.selectIntTo("item", "number", &read, where.c_str()));
        EXPECT_EQ(read, value);
    }
    std::list<int> all;
    EXPECT_TRUE(m_db.selectIntList("item", "number", all, nullptr, "order by id"));
    EXPECT_THAT(all, testing::ElementsAreArray(cases));
    int atRow = 0;
    EXPECT_TRUE(m_db.selectIntAtRow("item", "number", &atRow, 0, "number > 0 order by id"));
    EXPECT_EQ(atRow, 70000);

    // Beyond 32 bits there is no int to give: a failure, not a cut-off value.
    ASSERT_TRUE(m_db.execute("update item set number = 4294967296 where link = 'http://n0'"));
    // 4294967296 is 2 to the 32nd, one past the largest unsigned 32-bit value.
    EXPECT_FALSE(m_db.selectIntTo("item", "number", &atRow, "link = 'http://n0'"));
    EXPECT_EQ(m_db.getErrorCode(), DbErrQueryFailed);
}

TEST_F(uActiveXDataObjectTest, UpdateTextStoresAnyTextUnchangedAndOnlyWhereAsked)
{
    Insert("http://a", "Alpha", 1);
    Insert("http://b", "Beta", 2);
    // The values hold quotes, a text that would widen the where clause if pasted into a statement,
    // wildcards and brackets, control characters, non-ASCII bytes and the empty text. Each must
    // come back as written while row b stays Beta.
    const char* values[] = {"O'Neil",
                            "say \"hi\"",
                            "x' where 1=1 or title='",
                            "50% off_ [today]",
                            "line\nbreak\ttab",
                            "Gr\xC3\xBC\xC3\x9F"
                            "e \xE2\x9C\x93 \xF0\x9D\x84\x9E",
                            ""};
    for (const char* value : values)
    {
        ASSERT_TRUE(m_db.updateText("item", "title", value, "link = 'http://a'"))
            << m_db.getErrorText().GetString();
        CUtf8String stored;
        EXPECT_TRUE(m_db.selectText("item", "title", stored, "link = 'http://a'"));
        EXPECT_STREQ(stored.GetString(), value);
        EXPECT_TRUE(m_db.selectText("item", "title", stored, "link = 'http://b'"));
        EXPECT_STREQ(stored.GetString(), "Beta") << "the other row is untouched by " << value;
    }

    EXPECT_TRUE(m_db.updateInt("item", "number", 70000, "link = 'http://b'"));
    EXPECT_EQ(m_db.selectInt("item", "number", "link = 'http://b'"), 70000);
    // The condition "number = 70000" removes only row b. With no condition, every row goes.
    EXPECT_TRUE(m_db.deleteRows("item", "number = 70000"));
    EXPECT_EQ(m_db.selectCount("item", "id"), 1);
    EXPECT_TRUE(m_db.deleteRows("item"));
    EXPECT_EQ(m_db.selectCount("item", "id"), 0);
}

TEST_F(uActiveXDataObjectTest, UpdateTextKeepsATextWithIllFormedBytesWhole)
{
    Insert("http://a", "Alpha", 1);
    const struct
    {
        const char* value;
        const char* stored;
    } cases[] = {
        {"/music/caf\xE9/show.mp3", "/music/caf\xEF\xBF\xBD/show.mp3"},
        {"\xFF"
         "first byte",
         "\xEF\xBF\xBD"
         "first byte"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(m_db.updateText("item", "title", c.value, "link = 'http://a'"))
            << m_db.getErrorText().GetString();
        CUtf8String stored;
        EXPECT_TRUE(m_db.selectText("item", "title", stored, "link = 'http://a'"));
        EXPECT_STREQ(stored.GetString(), c.stored);
    }
}

TEST_F(uActiveXDataObjectTest, BufferReadersNeverWritePastTheBuffer)
{
    Insert("http://a", "hello", 1);
    struct Case
    {
        std::size_t size;
        bool fits;
    };
    // "hello" needs 6 bytes with its terminator, so size 6 fits while sizes 5 and 1 fail.
    for (const Case& c : {Case{6, true}, Case{5, false}, Case{1, false}})
    {
        // Eight '#' guard bytes past the given size reveal any write beyond it.
        std::vector<char> memory(c.size + 8, '#');
        EXPECT_EQ(m_db.selectTextToBuffer("item", "title", memory.data(), c.size, nullptr), c.fits) << c.size;
        // On failure the buffer holds an empty text, so its first byte is written as a terminator.
        EXPECT_STREQ(memory.data(), c.fits ? "hello" : "");
        EXPECT_EQ(std::string(memory.data() + c.size, 8), std::string(8, '#')) << c.size;
        if (!c.fits)
        {
            EXPECT_NE(m_db.getErrorCode(), DbErrNone);
        }

        std::fill(memory.begin(), memory.end(), '#');
        EXPECT_EQ(m_db.selectTextAtRow("item", "title", memory.data(), c.size, 0, nullptr), c.fits) << c.size;
        EXPECT_EQ(std::string(memory.data() + c.size, 8), std::string(8, '#')) << c.size;
    }
    EXPECT_FALSE(m_db.selectTextToBuffer("item", "title", nullptr, 0, nullptr));

    char date[4];
    // The date comes as YYYY-MM-DD, 10 characters plus a terminator. So 4 bytes fail, 32 bytes
    // hold it, and it must equal the local date.
    EXPECT_FALSE(m_db.getServerDate(date, sizeof date)) << "a date does not fit 4 bytes";
    char today[32];
    ASSERT_TRUE(m_db.getServerDate(today, sizeof today)) << m_db.getErrorText().GetString();
    const std::time_t now = std::time(nullptr);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d", std::localtime(&now));
    EXPECT_STREQ(today, expected);
}

TEST_F(uActiveXDataObjectTest, RowLoopSurvivesNestedQueries)
{
    InsertThree();
    // executeDirect leaves the recordset on its first row. fetchNext moves on and returns false
    // past the end.
    ASSERT_TRUE(m_db.executeDirect("select link, title from item order by id"));
    std::vector<std::string> seen;
    do
    {
        CUtf8String link;
        ASSERT_TRUE(m_db.getFieldText(0, link));
        // A nested loop of its own, and a select of the family, inside the outer loop.
        CUtf8String sql;
        sql.Format("select number from item where link = '%s'", link.GetString());
        // The inner query and the selectText below run while the outer recordset is open. The
        // outer row must still read field 1 afterwards, so each loop keeps its own recordset.
        ASSERT_TRUE(m_db.executeDirect(sql.GetString()));
        CUtf8String number;
        EXPECT_TRUE(m_db.getFieldText(0, number));
        EXPECT_FALSE(m_db.fetchNext());
        m_db.closeRecordset();
        CUtf8String title;
        EXPECT_TRUE(m_db.selectText("item", "title", title, ("link = '" + link + "'").GetString()));

        CUtf8String outerTitle;
        EXPECT_TRUE(m_db.getFieldText(1, outerTitle));
        EXPECT_STREQ(outerTitle.GetString(), title.GetString());
        seen.push_back(std::string(link.GetString()) + "=" + number.GetString());
    } while (m_db.fetchNext());
    m_db.closeRecordset();
    EXPECT_THAT(seen, ElementsAre("http://a=3", "http://b=1", "http://c=2"));

    CUtf8String none;
    // After closeRecordset nothing is open, so both the field read and fetchNext fail.
    EXPECT_FALSE(m_db.getFieldText(0, none)) << "no loop left";
    EXPECT_FALSE(m_db.fetchNext());

    ASSERT_TRUE(m_db.executeDirect("select title from item where number > 10"));
    EXPECT_FALSE(m_db.getFieldText(0, none)) << "no rows: no current row";
    m_db.closeRecordset();
}

TEST_F(uActiveXDataObjectTest, InsertTableIsRecognisedAndItsKeyReturned)
{
    struct Case
    {
        const char* sql;
        const char* table;
    };
    // insertTableOf skips leading white space and accepts any white space and case in INSERT INTO.
    // It returns the table name as written, brackets included. INSERT without INTO, other
    // statements and the empty text give an empty name.
    const Case cases[] = {
        {"  INSERT\tINTO item (link) VALUES('x')", "item"},
        {"\r\n insert   into\n Item\nvalues('x')", "Item"},
        {"insert into [image] (feed) values('x')", "[image]"},
        {"INSERT INTO channel(feed) VALUES('x')", "channel"},
        {"insert item values('x')", ""},
        {"update item set title='x'", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(uActiveXDataObject::insertTableOf(c.sql).GetString(), c.table) << c.sql;

    EXPECT_EQ(m_db.executeInsert("INSERT INTO item (link) VALUES('http://1')"), 1);
    EXPECT_EQ(m_db.executeInsert("  insert into item(link) values('http://2')"), 2);
    EXPECT_EQ(m_db.getLastInsertId(), 2);
    EXPECT_EQ(m_db.executeInsert("update item set number = 1"), 0);
    EXPECT_EQ(m_db.getLastInsertId(), 0) << "a statement other than INSERT forgets the table";
    // The unique link refuses the repeat, and executeInsert reports 0 instead of a key.
    EXPECT_EQ(m_db.executeInsert("INSERT INTO item (link) VALUES('http://1')"), 0) << "refused duplicate";
}

TEST_F(uActiveXDataObjectTest, DuplicateAndLockedHaveDistinctCodes)
{
    Insert("http://a", "Alpha", 1);
    EXPECT_FALSE(m_db.execute("insert into item (link) values('HTTP://A')"));
    EXPECT_EQ(m_db.getErrorCode(), DbErrConstraint);
    EXPECT_THAT(m_db.getErrorText().GetString(), MatchesRegex(kReportPattern));

    TestableEngine writer(m_connection.GetString(), "list.mdb", "", "");
    ASSERT_TRUE(writer.isConnected());
    ASSERT_TRUE(writer.beginTransaction());
    ASSERT_TRUE(writer.execute("insert into item (link) values('http://b')"));
    // With a 50 ms busy time-out, m_db gives up quickly while writer's open transaction holds the
    // write lock. Both execute and beginTransaction then report the locked code.
    m_db.SetBusyTimeout(50);
    EXPECT_FALSE(m_db.execute("insert into item (link) values('http://c')"));
    EXPECT_EQ(m_db.getErrorCode(), DbErrLocked);
    EXPECT_THAT(m_db.getErrorText().GetString(), MatchesRegex(kReportPattern));
    EXPECT_FALSE(m_db.beginTransaction());
    EXPECT_EQ(m_db.getErrorCode(), DbErrLocked);
    // Once writer commits, the lock is released and the insert succeeds, making 3 rows.
    ASSERT_TRUE(writer.commitTransaction());
    EXPECT_TRUE(m_db.execute("insert into item (link) values('http://c')"));
    EXPECT_EQ(m_db.selectCount("item", "id"), 3);
}

TEST_F(uActiveXDataObjectTest, TransactionKeepsGoingPastARefusedDuplicate)
{
    Insert("http://a", "Alpha", 1);
    ASSERT_TRUE(m_db.beginTransaction()) << m_db.getErrorText().GetString();
    EXPECT_TRUE(m_db.inTransaction());
    EXPECT_TRUE(m_db.execute("insert into item (link) values('http://b')"));
    // A refused duplicate fails only that statement inside the transaction. Rows b and c still
    // commit, 3 rows in all as a second connection sees.
    EXPECT_FALSE(m_db.execute("insert into item (link) values('http://a')"));
    EXPECT_EQ(m_db.getErrorCode(), DbErrConstraint);
    EXPECT_TRUE(m_db.execute("insert into item (link) values('http://c')"));
    ASSERT_TRUE(m_db.commitTransaction()) << m_db.getErrorText().GetString();
    EXPECT_FALSE(m_db.inTransaction());

    uActiveXDataObject reader(m_connection.GetString(), "list.mdb", "", "");
    EXPECT_EQ(reader.selectCount("item", "id"), 3);

    ASSERT_TRUE(m_db.beginTransaction());
    EXPECT_TRUE(m_db.execute("insert into item (link) values('http://d')"));
    EXPECT_TRUE(m_db.rollbackTransaction());
    EXPECT_EQ(m_db.selectCount("item", "id", "link = 'http://d'"), 0);

    // With no transaction open, commit and rollback each fail with their own code.
    EXPECT_FALSE(m_db.commitTransaction());
    EXPECT_EQ(m_db.getErrorCode(), DbErrCanNotCommit);
    EXPECT_FALSE(m_db.rollbackTransaction());
    EXPECT_EQ(m_db.getErrorCode(), DbErrCanNotRollBack);
}

TEST_F(uActiveXDataObjectTest, ConnectionLifeCycle)
{
    // selectDatabase refuses the name already held and accepts another one, which changes the
    // stored name while the connection stays open.
    EXPECT_FALSE(m_db.selectDatabase("list.mdb")) << "the name already held";
    EXPECT_TRUE(m_db.isConnected());
    EXPECT_TRUE(m_db.selectDatabase("other name"));
    EXPECT_TRUE(m_db.isConnected());
    EXPECT_STREQ(m_db.getDatabaseName().GetString(), "other name");

    m_db.close();
    EXPECT_FALSE(m_db.isConnected());
    EXPECT_EQ(m_db.selectCount("item", "id"), 0) << "opens on demand";
    EXPECT_TRUE(m_db.isConnected());

    uActiveXDataObject empty;
    // Null connection arguments give the out-of-memory code.
    EXPECT_FALSE(empty.setConnection(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(empty.getErrorCode(), DbErrOutOfMemory);

    const CUtf8String missing =
        uActiveXDataObjectExt::connectionStringFor(m_folder.File("missing.mdb").c_str(), "");
    uActiveXDataObject absent(missing.GetString(), "missing.mdb", "", "");
    EXPECT_FALSE(absent.isConnected());
    // A missing file gives the not-connected code, with the provider report after a fixed first
    // line. Later statements keep that code.
    EXPECT_EQ(absent.getErrorCode(), DbErrNotConnected);
    EXPECT_THAT(absent.getErrorText().GetString(),
                MatchesRegex(std::string("Can not open connection:\n") + kReportPattern));
    EXPECT_FALSE(absent.execute("select * from item"));
    EXPECT_EQ(absent.getErrorCode(), DbErrNotConnected);
    EXPECT_FALSE(absent.execute(nullptr));
    EXPECT_EQ(absent.getErrorCode(), DbErrNone) << "a null statement is no error";

    // The plain class neither creates nor compacts databases, so these give the cannot-initialize
    // and unknown-method codes.
    EXPECT_FALSE(absent.createDatabase(missing.GetString()));
    EXPECT_EQ(absent.getErrorCode(), DbErrCanNotInitialize);
    EXPECT_FALSE(absent.compactDatabase(missing.GetString(), missing.GetString()));
    EXPECT_EQ(absent.getErrorCode(), DbErrUnknownMethod);
}

TEST(uActiveXDataObjectDigestTest, Md5HexOfTexts)
{
    uActiveXDataObject db;
    struct Case
    {
        const char* text;
        const char* hex;
    };
    for (const Case& c :
         {Case{"", "d41d8cd98f00b204e9800998ecf8427e"}, Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
          Case{"http://example.com/feed.xml", "f0d698e1c0c7eae9015b3c9c7dfe0167"}})
    {
        char out[33];
        EXPECT_TRUE(db.md5Hex(c.text, out));
        EXPECT_STREQ(out, c.hex);
    }
    char out[33] = "x";
    // A null text fails and leaves an empty string in out. 33 bytes hold the 32 hex digits and the
    // terminator.
    EXPECT_FALSE(db.md5Hex(nullptr, out));
    EXPECT_STREQ(out, "");
}

} // namespace
