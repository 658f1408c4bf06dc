/*
 * Tests recordsets returned by a connection or opened from a command or table. They cover cursor
 * movement with BOF and EOF and the errors around it, closed recordsets for statements without
 * rows, field metadata and typed values, and an outer loop that the same connection's other
 * statements must not disturb. SetUp leaves rows a, b and c with different columns filled;
 * ExpectError runs an action and checks the code of the JetError it throws.
 */
#include "platform/jet/JetCatalog.h"
#include "platform/jet/JetCommand.h"
#include "platform/jet/JetConnection.h"
#include "platform/jet/JetError.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

class JetRecordsetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JetCatalog catalog;
        catalog.Create("Data Source=" + m_dir.File("list.mdb"));
        m_db.Open("Data Source=" + m_dir.File("list.mdb"));
        m_db.Execute("CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, link TEXT(255) NOT NULL, "
                     "description MEMO, score DOUBLE, enclosure YESNO DEFAULT 0, createdate DATE, readstatus "
                     "INTEGER)");
        // Row a fills every column. b leaves description, score and createdate Null, and c also
        // leaves enclosure at its default 0.
        m_db.Execute("INSERT INTO item (link, description, score, enclosure, createdate, readstatus) "
                     "VALUES('a', NULL, 1.5, true, '2006-01-02', 0)");
        m_db.Execute("INSERT INTO item (link, enclosure, readstatus) VALUES('b', false, 0)");
        m_db.Execute("INSERT INTO item (link, readstatus) VALUES('c', 0)");
    }

    // Fails the test if the action returns normally or throws a JetError with another code; other
    // exception types pass out of the helper.
    static void ExpectError(JetHresult code, const std::function<void()>& action)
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

    quenlark::test::TempDir m_dir;
    JetConnection m_db;
};

// RecordCount is 3 up front. Once at EOF, MoveNext and reading a value fail with
// kJetErrNoCurrentRecord, while MoveLast and MoveFirst still work. Name lookup ignores case. After
// Close, even RecordCount fails.
TEST_F(JetRecordsetTest, StaticCursorKnowsItsRowsAndEnds)
{
    JetRecordset rows = m_db.Execute("select link from item order by id");
    EXPECT_EQ(rows.State(), kJetStateOpen);
    EXPECT_EQ(rows.RecordCount(), 3);
    EXPECT_FALSE(rows.IsBOF());
    std::string seen;
    for (; !rows.IsEOF(); rows.MoveNext())
        seen += rows.Fields().Item(0).Value().ToText();
    EXPECT_EQ(seen, "abc");
    ExpectError(kJetErrNoCurrentRecord, [&] { rows.MoveNext(); });
    ExpectError(kJetErrNoCurrentRecord, [&] { rows.Fields().Item("link").Value(); });
    rows.MoveLast();
    EXPECT_EQ(rows.Fields().Item("link").Value().ToText(), "c");
    rows.MoveFirst();
    EXPECT_EQ(rows.Fields().Item("LINK").Value().ToText(), "a");
    rows.Close();
    ExpectError(kJetErrObjectClosed, [&] { rows.RecordCount(); });
}

// An empty result is open but sits at both BOF and EOF, so reading and moving fail with
// kJetErrNoCurrentRecord rather than the closed error.
TEST_F(JetRecordsetTest, EmptyResultIsBothBofAndEof)
{
    JetRecordset rows = m_db.Execute("select link from item where link = 'none'");
    EXPECT_EQ(rows.State(), kJetStateOpen);
    EXPECT_EQ(rows.RecordCount(), 0);
    EXPECT_TRUE(rows.IsBOF());
    EXPECT_TRUE(rows.IsEOF());
    ExpectError(kJetErrNoCurrentRecord, [&] { rows.Fields().Item(0).Value(); });
    ExpectError(kJetErrNoCurrentRecord, [&] { rows.MoveFirst(); });
    ExpectError(kJetErrNoCurrentRecord, [&] { rows.MoveLast(); });
}

// An update run through Open leaves the recordset closed, and a closed recordset refuses IsEOF.
// Reopened with a select, it reads the 1 the update wrote; opening it again while open is refused.
TEST_F(JetRecordsetTest, StatementsWithoutRowsLeaveTheRecordsetClosed)
{
    JetCommand command(m_db);
    command.SetCommandText("update item set readstatus = 1 where link = 'a'");
    JetRecordset rows;
    rows.Open(command);
    EXPECT_EQ(rows.State(), kJetStateClosed);
    ExpectError(kJetErrObjectClosed, [&] { rows.IsEOF(); });

    command.SetCommandText("select readstatus from item where link = 'a'");
    rows.Open(command);
    EXPECT_EQ(rows.Fields().Item(0).Value().ToInt32(), 1);
    ExpectError(kJetErrObjectOpen, [&] { rows.Open(command); });
}

// OpenTable yields all seven columns in declaration order. Each field's type code, the kind and
// text of row a's value, and that only id is autoincrement are checked. A true boolean reads as
// -1, and a Null memo as empty text.
TEST_F(JetRecordsetTest, FieldsDescribeTheirColumnsAndValues)
{
    JetRecordset rows;
    rows.OpenTable("item", m_db);
    const JetFields& fields = rows.Fields();
    ASSERT_EQ(fields.Count(), 7);
    struct Expected
    {
        const char* name;
        int type;
        JetValueKind kind; // of the first row's value
        const char* text;
    };
    const Expected expected[] = {
        {"id", kJetTypeInteger, JetValueKind::Int32, "1"},
        {"link", kJetTypeVarWChar, JetValueKind::Text, "a"},
        {"description", kJetTypeLongVarWChar, JetValueKind::Null, ""},
        {"score", kJetTypeDouble, JetValueKind::Double, "1.5"},
        {"enclosure", kJetTypeBoolean, JetValueKind::Bool, "-1"},
        {"createdate", kJetTypeDate, JetValueKind::Date, "2006-01-02"},
        {"readstatus", kJetTypeInteger, JetValueKind::Int32, "0"},
    };
    for (int i = 0; i < fields.Count(); ++i)
    {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(fields.Item(i).Name(), e.name);
        EXPECT_EQ(fields.Item(i).Type(), e.type);
        EXPECT_EQ(fields.Item(i).Value().Kind(), e.kind);
        EXPECT_EQ(fields.Item(i).Value().ToText(), e.text);
        EXPECT_EQ(fields.Item(i).IsAutoIncrement(), i == 0);
    }
    // The size comes from TEXT(255). NOT NULL clears the nullable bit, and the integer primary key
    // carries the row-id bit.
    EXPECT_EQ(fields.Item("link").DefinedSize(), 255);
    EXPECT_EQ(fields.Item("link").Attributes() & kJetFieldIsNullable, 0) << "declared NOT NULL";
    EXPECT_NE(fields.Item("id").Attributes() & kJetFieldRowId, 0);
    ExpectError(kJetErrItemNotFound, [&] { fields.Item("nosuchfield"); });
    // Index 7 is one past the last of the seven fields.
    ExpectError(kJetErrItemNotFound, [&] { fields.Item(7); });

    // Row b, where enclosure was inserted as false.
    rows.MoveNext();
    EXPECT_EQ(rows.Fields().Item("enclosure").Value().ToText(), "0");
    EXPECT_FALSE(rows.Fields().Item("enclosure").Value().ToBool());
}

// The outer loop must visit a, b and c even though the deletion of c runs during its first pass.
TEST_F(JetRecordsetTest, NestedQueriesDoNotDisturbTheOuterLoop)
{
    JetRecordset outer = m_db.Execute("select id, link from item order by id");
    std::string seen;
    while (!outer.IsEOF())
    {
        const std::string link = outer.Fields().Item("link").Value().ToText();
        // The outer statement's own shape again, an update of the row in hand, and a delete of a
        // row the loop has not reached: none of them may end or move the outer recordset.
        JetRecordset same = m_db.Execute("select id, link from item order by id");
        EXPECT_FALSE(same.IsEOF());
        m_db.Execute("update item set readstatus = 1 where link = '" + link + "'");
        m_db.Execute("delete from item where link = 'c'");
        seen += link;
        outer.MoveNext();
    }
    EXPECT_EQ(seen, "abc");
    // 2 rows, a and b: when the loop reached c its row was already deleted, so the update matched
    // nothing.
    EXPECT_EQ(
        m_db.Execute("select count(*) from item where readstatus = 1").Fields().Item(0).Value().ToInt32(), 2);
}

} // namespace
