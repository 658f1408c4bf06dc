/*
 * Tests the schema recordsets a connection opens by kind. Tables lists tables and views. Columns
 * gives types, lengths, nullability, collation and defaults. PrimaryKeys gives the key column, and
 * ForeignKeys gives both ends of each key and its rules. SetUp builds channel, item (referring to
 * channel) and enclosure (referring to item's link), plus a view, and inserts one row into each of
 * channel and item. Column reads one field of every row as text, so whole lists compare at once.
 */
#include "platform/jet/JetCatalog.h"
#include "platform/jet/JetConnection.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class JetSchemaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JetCatalog catalog;
        catalog.Create("Data Source=" + m_dir.File("list.mdb"));
        m_db.Open("Data Source=" + m_dir.File("list.mdb"));
        m_db.Execute("CREATE TABLE channel (feed TEXT(255) NOT NULL COLLATE NOCASE PRIMARY KEY, "
                     "ttl INTEGER DEFAULT 0, title TEXT(255) DEFAULT 'it''s')");
        m_db.Execute("CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                     "feed TEXT(255) COLLATE NOCASE REFERENCES channel ON UPDATE CASCADE, "
                     "link TEXT(255) COLLATE NOCASE UNIQUE, content MEMO, enclosure YESNO DEFAULT 0, "
                     "createdate DATE)");
        m_db.Execute("CREATE TABLE enclosure (feed TEXT(255) REFERENCES item(link) ON DELETE CASCADE, "
                     "link TEXT(255), length INTEGER)");
        m_db.Execute("CREATE VIEW unread AS SELECT link FROM item");
        m_db.Execute("INSERT INTO channel (feed) VALUES('f')"); // fills sqlite_sequence
        m_db.Execute("INSERT INTO item (feed, link) VALUES('f', 'l')");
    }

    // One column of a schema recordset, every row as text ("<null>" for Null).
    static std::vector<std::string> Column(JetRecordset rows, const char* name)
    {
        std::vector<std::string> values;
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            const JetValue& value = rows.Fields().Item(name).Value();
            values.push_back(value.IsNull() ? "<null>" : value.ToText());
        }
        return values;
    }

    using Texts = std::vector<std::string>;

    quenlark::test::TempDir m_dir;
    JetConnection m_db;
};

// All four names are listed alphabetically, with the view typed VIEW. sqlite_sequence, filled by
// SetUp's inserts, must not appear. The name filter ignores case, and an unknown name gives no
// rows.
TEST_F(JetSchemaTest, TablesListsTablesAndViewsButNotSqliteInternals)
{
    EXPECT_EQ(Column(m_db.OpenSchema(JetSchema::Tables), "TABLE_NAME"),
              (Texts{"channel", "enclosure", "item", "unread"}));
    EXPECT_EQ(Column(m_db.OpenSchema(JetSchema::Tables), "TABLE_TYPE"),
              (Texts{"TABLE", "TABLE", "TABLE", "VIEW"}));
    EXPECT_EQ(Column(m_db.OpenSchema(JetSchema::Tables, "ITEM"), "TABLE_NAME"), (Texts{"item"}));
    EXPECT_EQ(m_db.OpenSchema(JetSchema::Tables, "nosuchtable").RecordCount(), 0);
}

// Traced codes: INTEGER gives 3, TEXT and MEMO give 130, YESNO 11 and DATE 7. MEMO reports a
// length of 0, and columns without a length report Null. Only the primary key is not nullable (0,
// with -1 for true), and only columns declared NOCASE report that collation.
TEST_F(JetSchemaTest, ColumnsGiveTheDescriptionsTheEngineReads)
{
    const auto columns = [this](const char* field) {
        return Column(m_db.OpenSchema(JetSchema::Columns, "item"), field);
    };
    EXPECT_EQ(columns("COLUMN_NAME"), (Texts{"id", "feed", "link", "content", "enclosure", "createdate"}));
    EXPECT_EQ(columns("ORDINAL_POSITION"), (Texts{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(columns("DATA_TYPE"), (Texts{"3", "130", "130", "130", "11", "7"}));
    EXPECT_EQ(columns("CHARACTER_MAXIMUM_LENGTH"), (Texts{"<null>", "255", "255", "0", "<null>", "<null>"}));
    EXPECT_EQ(columns("IS_NULLABLE"), (Texts{"0", "-1", "-1", "-1", "-1", "-1"}));
    EXPECT_EQ(columns("COLLATION_NAME"), (Texts{"BINARY", "NOCASE", "NOCASE", "BINARY", "BINARY", "BINARY"}));
    EXPECT_EQ(columns("IS_AUTOINCREMENT"), (Texts{"-1", "0", "0", "0", "0", "0"}));

    // Defaults come without their SQL quotes: the engine writes its own around them.
    EXPECT_EQ(Column(m_db.OpenSchema(JetSchema::Columns, "channel"), "COLUMN_DEFAULT"),
              (Texts{"<null>", "0", "it's"}));
    EXPECT_EQ(Column(m_db.OpenSchema(JetSchema::Columns, "channel"), "COLUMN_HASDEFAULT"),
              (Texts{"0", "-1", "-1"}));
    EXPECT_EQ(Column(m_db.OpenSchema(JetSchema::Columns, "channel"), "IS_NULLABLE"),
              (Texts{"0", "-1", "-1"}));
    // 13 in all: channel 3, item 6, enclosure 3, and the view's one column.
    EXPECT_EQ(m_db.OpenSchema(JetSchema::Columns).RecordCount(), 3 + 6 + 3 + 1);
}

TEST_F(JetSchemaTest, PrimaryKeysNameTheKeyColumn)
{
    EXPECT_EQ(Column(m_db.OpenSchema(JetSchema::PrimaryKeys, "channel"), "COLUMN_NAME"), (Texts{"feed"}));
    EXPECT_EQ(Column(m_db.OpenSchema(JetSchema::PrimaryKeys, "item"), "COLUMN_NAME"), (Texts{"id"}));
    // enclosure declares no primary key, so there are no rows.
    EXPECT_EQ(m_db.OpenSchema(JetSchema::PrimaryKeys, "enclosure").RecordCount(), 0);
}

// enclosure's key names item(link) with ON DELETE CASCADE; its unstated update rule reads NO
// ACTION.
TEST_F(JetSchemaTest, ForeignKeysNameBothEndsAndTheirRules)
{
    JetRecordset keys = m_db.OpenSchema(JetSchema::ForeignKeys, "enclosure");
    ASSERT_EQ(keys.RecordCount(), 1);
    const JetFields& f = keys.Fields();
    EXPECT_EQ(f.Item("FK_TABLE_NAME").Value().ToText(), "enclosure");
    EXPECT_EQ(f.Item("FK_COLUMN_NAME").Value().ToText(), "feed");
    EXPECT_EQ(f.Item("PK_TABLE_NAME").Value().ToText(), "item");
    EXPECT_EQ(f.Item("PK_COLUMN_NAME").Value().ToText(), "link");
    EXPECT_EQ(f.Item("UPDATE_RULE").Value().ToText(), "NO ACTION");
    EXPECT_EQ(f.Item("DELETE_RULE").Value().ToText(), "CASCADE");

    // A key that names only the parent table refers to its primary key.
    EXPECT_EQ(Column(m_db.OpenSchema(JetSchema::ForeignKeys, "item"), "PK_COLUMN_NAME"), (Texts{"feed"}));
    EXPECT_EQ(Column(m_db.OpenSchema(JetSchema::ForeignKeys, "item"), "UPDATE_RULE"), (Texts{"CASCADE"}));
    // Two foreign keys in the whole database: enclosure's and item's.
    EXPECT_EQ(m_db.OpenSchema(JetSchema::ForeignKeys).RecordCount(), 2);
}

} // namespace
