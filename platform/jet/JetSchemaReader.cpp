#include "platform/jet/JetSchemaReader.h"

#include "platform/jet/JetSqliteErrors.h"
#include "platform/jet/JetSqliteStatement.h"

#include <sqlite3.h>
#include <strings.h>

namespace
{

struct TableEntry
{
    std::string name;
    std::string type;
};

std::vector<TableEntry> ListTables(sqlite3* db, const std::string& restriction, bool includeViews)
{
    // The ESCAPE makes '_' literal. Without it, LIKE would treat '_' as any one character, and a
    // user table such as "sqlite1" would also be hidden.
    JetSqliteStatement query(db, "SELECT name, type FROM sqlite_schema WHERE type IN ('table','view') "
                                 "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name COLLATE NOCASE");
    std::vector<TableEntry> tables;
    while (query.Step())
    {
        TableEntry entry{query.Text(0), query.Text(1)};
        if (!includeViews && entry.type != "table")
            continue;
        // strcasecmp folds ASCII letters only, so names that differ only in the case of non-ASCII
        // letters do not match.
        if (restriction.empty() || strcasecmp(entry.name.c_str(), restriction.c_str()) == 0)
            tables.push_back(std::move(entry));
    }
    return tables;
}

JetField TextField(const char* name)
{
    return JetField(name, kJetTypeVarWChar, 255, kJetFieldIsNullable | kJetFieldMayBeNull);
}

JetField IntegerField(const char* name)
{
    return JetField(name, kJetTypeInteger, 4, kJetFieldFixed | kJetFieldIsNullable | kJetFieldMayBeNull);
}

JetField BooleanField(const char* name)
{
    // These columns always get a Boolean value and are never Null, so no nullable flags are set.
    return JetField(name, kJetTypeBoolean, 2, kJetFieldFixed);
}

JetValue TextOrNull(const std::string& text, bool isNull)
{
    return isNull ? JetValue() : JetValue::Text(text);
}

// The default as a value: a quoted literal loses its quotes (the engine puts its own around it).
JetValue DefaultValue(const JetSqliteStatement& row, int column)
{
    // A column with no default gives Null. An unquoted default such as 0 or CURRENT_TIMESTAMP is
    // returned as written.
    if (row.IsNull(column))
        return {};
    std::string text = row.Text(column);
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
    {
        std::string unquoted;
        // Copies the inner characters and keeps one quote of each doubled pair. For example,
        // 'it''s' becomes it's.
        for (std::size_t i = 1; i + 1 < text.size(); ++i)
        {
            unquoted += text[i];
            if (text[i] == '\'' && text[i + 1] == '\'')
                ++i;
        }
        text = unquoted;
    }
    return JetValue::Text(text);
}

JetRowSet ReadTables(sqlite3* db, const std::string& restriction)
{
    JetRowSet result;
    // Set even when no rows follow, so a recordset built from an empty result is open with zero
    // records.
    result.hasColumns = true;
    result.fields = {TextField("TABLE_CATALOG"), TextField("TABLE_SCHEMA"), TextField("TABLE_NAME"),
                     TextField("TABLE_TYPE"), TextField("DESCRIPTION")};
    for (const TableEntry& table : ListTables(db, restriction, /*includeViews=*/true))
        result.rows.push_back({JetValue(), JetValue(), JetValue::Text(table.name),
                               JetValue::Text(table.type == "view" ? "VIEW" : "TABLE"), JetValue()});
    return result;
}

JetRowSet ReadColumns(sqlite3* db, const std::string& restriction)
{
    JetRowSet result;
    result.hasColumns = true;
    result.fields = {TextField("TABLE_CATALOG"),
                     TextField("TABLE_SCHEMA"),
                     TextField("TABLE_NAME"),
                     TextField("COLUMN_NAME"),
                     IntegerField("ORDINAL_POSITION"),
                     BooleanField("COLUMN_HASDEFAULT"),
                     TextField("COLUMN_DEFAULT"),
                     IntegerField("COLUMN_FLAGS"),
                     BooleanField("IS_NULLABLE"),
                     IntegerField("DATA_TYPE"),
                     IntegerField("CHARACTER_MAXIMUM_LENGTH"),
                     TextField("COLLATION_NAME"),
                     BooleanField("IS_AUTOINCREMENT")};
    for (const TableEntry& table : ListTables(db, restriction, /*includeViews=*/true))
    {
        // A new statement is prepared for each table, with that table's name bound as ?1.
        JetSqliteStatement info(
            db, "SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
        info.BindText(1, table.name);
        while (info.Step())
        {
            const std::string column = info.Text(1);
            const JetColumnType type = JetField::TypeFromDeclared(info.Text(2));
            const char* collation = nullptr;
            int notNull = 0, primaryKey = 0, autoIncrement = 0;
            // sqlite3_table_column_metadata is called for tables only. For a view, collation stays
            // null (so COLLATION_NAME is Null) and notNull, primaryKey and autoIncrement stay 0. A
            // failing call throws through JetCheckSqlite.
            if (table.type == "table")
                JetCheckSqlite(db, sqlite3_table_column_metadata(db, "main", table.name.c_str(),
                                                                 column.c_str(), nullptr, &collation,
                                                                 &notNull, &primaryKey, &autoIncrement));
            // A column counts as auto-increment if SQLite reports AUTOINCREMENT, or if it is a
            // primary-key column declared exactly INTEGER in any case and mapped to
            // kJetTypeInteger. So "id INTEGER PRIMARY KEY" counts, but "id INT PRIMARY KEY" does
            // not. Such a column is always reported not nullable.
            const bool rowId = autoIncrement || (primaryKey && type.fieldType == kJetTypeInteger &&
                                                 strcasecmp(info.Text(2).c_str(), "INTEGER") == 0);
            const bool nullable = !notNull && !rowId;
            // Only text and binary columns are variable length. They get a
            // CHARACTER_MAXIMUM_LENGTH and no kJetFieldFixed flag; every other type gets Null
            // length and the fixed flag.
            const bool isText = type.schemaType == kJetTypeWChar || type.schemaType == kJetTypeBinary;
            long flags = 0;
            if (nullable)
                flags |= kJetFieldIsNullable | kJetFieldMayBeNull;
            if (type.isLong)
                flags |= kJetFieldLong;
            if (!isText)
                flags |= kJetFieldFixed;
            result.rows.push_back(
                {JetValue(), JetValue(), JetValue::Text(table.name), JetValue::Text(column),
                 JetValue::Integer(info.Integer(0) + 1), JetValue::Boolean(!info.IsNull(4)),
                 DefaultValue(info, 4), JetValue::Integer(flags), JetValue::Boolean(nullable),
                 JetValue::Integer(type.schemaType), isText ? JetValue::Integer(type.size) : JetValue(),
                 TextOrNull(collation ? collation : "", collation == nullptr), JetValue::Boolean(rowId)});
        }
    }
    return result;
}

JetRowSet ReadPrimaryKeys(sqlite3* db, const std::string& restriction)
{
    JetRowSet result;
    result.hasColumns = true;
    result.fields = {TextField("TABLE_CATALOG"), TextField("TABLE_SCHEMA"), TextField("TABLE_NAME"),
                     TextField("COLUMN_NAME"),   IntegerField("ORDINAL"),   TextField("PK_NAME")};
    for (const TableEntry& table : ListTables(db, restriction, /*includeViews=*/false))
    {
        JetSqliteStatement info(db, "SELECT name, pk FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk");
        info.BindText(1, table.name);
        while (info.Step())
            result.rows.push_back({JetValue(), JetValue(), JetValue::Text(table.name),
                                   JetValue::Text(info.Text(0)), JetValue::Integer(info.Integer(1)),
                                   JetValue::Text("PrimaryKey")});
    }
    return result;
}

// position is the 1-based place in the parent's primary key. Gives empty text when the parent has
// no key column at that place.
std::string ParentKeyColumn(sqlite3* db, const std::string& parent, std::int64_t position)
{
    JetSqliteStatement info(db, "SELECT name FROM pragma_table_info(?1) WHERE pk = ?2");
    info.BindText(1, parent);
    info.BindInteger(2, position);
    return info.Step() ? info.Text(0) : std::string();
}

JetRowSet ReadForeignKeys(sqlite3* db, const std::string& restriction)
{
    JetRowSet result;
    result.hasColumns = true;
    result.fields = {
        TextField("PK_TABLE_CATALOG"), TextField("PK_TABLE_SCHEMA"),  TextField("PK_TABLE_NAME"),
        TextField("PK_COLUMN_NAME"),   TextField("FK_TABLE_CATALOG"), TextField("FK_TABLE_SCHEMA"),
        TextField("FK_TABLE_NAME"),    TextField("FK_COLUMN_NAME"),   IntegerField("ORDINAL"),
        TextField("UPDATE_RULE"),      TextField("DELETE_RULE"),      TextField("PK_NAME"),
        TextField("FK_NAME")};
    for (const TableEntry& table : ListTables(db, restriction, /*includeViews=*/false))
    {
        // Ordering by id and then seq keeps each key's columns together and in order. A key over
        // two columns gives two rows, with ORDINAL 1 and 2.
        JetSqliteStatement keys(db, "SELECT id, seq, \"table\", \"from\", \"to\", on_update, on_delete "
                                    "FROM pragma_foreign_key_list(?1) ORDER BY id, seq");
        keys.BindText(1, table.name);
        while (keys.Step())
        {
            const std::string parent = keys.Text(2);
            // A key written without parent columns refers to the parent's primary key.
            const std::string parentColumn =
                keys.IsNull(4) ? ParentKeyColumn(db, parent, keys.Integer(1) + 1) : keys.Text(4);
            result.rows.push_back({JetValue(), JetValue(), JetValue::Text(parent),
                                   JetValue::Text(parentColumn), JetValue(), JetValue(),
                                   JetValue::Text(table.name), JetValue::Text(keys.Text(3)),
                                   JetValue::Integer(keys.Integer(1) + 1), JetValue::Text(keys.Text(5)),
                                   JetValue::Text(keys.Text(6)), JetValue(), JetValue()});
        }
    }
    return result;
}

} // namespace

JetRowSet JetSchemaReader::Read(sqlite3* db, JetSchema schema, const std::string& tableName)
{
    switch (schema)
    {
    case JetSchema::Tables:
        return ReadTables(db, tableName);
    case JetSchema::Columns:
        return ReadColumns(db, tableName);
    case JetSchema::PrimaryKeys:
        return ReadPrimaryKeys(db, tableName);
    case JetSchema::ForeignKeys:
        return ReadForeignKeys(db, tableName);
    }
    // Reached only for a value outside the enum. It gives an empty rowset with hasColumns false,
    // which makes a closed recordset.
    return {};
}

std::vector<std::string> JetSchemaReader::TableNames(sqlite3* db, bool includeViews)
{
    std::vector<std::string> names;
    for (TableEntry& table : ListTables(db, {}, includeViews))
        names.push_back(std::move(table.name));
    return names;
}
