// Schema reads of uActiveXDataObject: table and column lists, column descriptions and the CREATE
// TABLE script built from a template table.

#include "dbengine/uActiveXDataObject.h"

#include "platform/jet/JetConnection.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetRecordset.h"
#include "platform/jet/JetSchemaReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// Schema restrictions take the bare name: "[image]" as written in SQL is the table "image".
std::string BareName(const char* table)
{
    // Only a bracket at each end is stripped together: "[a" stays as it is, and "[]" becomes "".
    std::string name = table ? table : "";
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    return name;
}

std::string Text(const JetRecordset& rows, const char* column)
{
    // Reads the named field of the current row; callers use it only while the recordset is not at
    // EOF.
    return rows.Fields().Item(column).Value().ToText();
}

struct ForeignKey
{
    // One row of the foreign-key schema; IsForeignKeyColumn ignores a row whose foreign-key table,
    // foreign-key column or key table is empty.
    std::string fkTable, fkColumn, pkTable, pkColumn, updateRule, deleteRule;
};

struct ColumnInfo
{
    std::string name;
    int type = 0;
    // 0 when the schema gives no length (a Null value); TypeText then writes no "(n)".
    long size = 0;
    bool nullable = true;
    // Separates a Null default from an empty text default, since defaultValue alone cannot tell
    // them apart.
    bool hasDefault = false;
    std::string defaultValue;
    std::string collation;
};

} // namespace

const char* uActiveXDataObject::sqlTypeName(int adoType, long size)
{
    // A value not listed gives "UNDEF", and 0 gives "", so TypeText can produce an empty type
    // name.
    switch (adoType)
    {
    case 0:
        return "";
    case 2:
        return "SMALLINT";
    case 3:
        return "INT";
    case 4:
        return "FLOAT";
    case 5:
        return "DOUBLE";
    case 6:
        return "CURRENCY";
    case 7:
    case 133:
        return "DATE";
    case 8:
    case 128:
    case 204:
        return "BLOB";
    case 9:
        return "IDispatch";
    case 10:
        return "ERROR";
    case 11:
        return "BOOLEAN";
    case 12:
        return "Variant";
    case 13:
        return "IUnknown";
    case 14:
        return "DECIMAL";
    case 16:
        return "TINYINT";
    case 17:
        return "UnsignedTinyInt";
    case 18:
        return "UnsignedSmallInt";
    case 19:
        return "UnsignedInt";
    case 20:
        return "BIGINT";
    case 21:
        return "UnsignedBigInt";
    case 72:
        return "GUID";
    case 129:
    case 130:
        // The length decides between the two names: size 50 gives "CHAR", and size 0 gives "TEXT".
        return size > 0 ? "CHAR" : "TEXT";
    case 202:
        return "TEXT";
    case 131:
        return "NUMERIC";
    case 132:
        return "UserDefined";
    case 134:
        return "DBTime";
    case 135:
        return "TIMESTAMP";
    case 200:
        return "VARCHAR";
    case 201:
        return "LONGVARCHAR";
    case 203:
        return "LONGTEXT";
    case 205:
        return "LONGBLOB";
    default:
        return "UNDEF";
    }
}

bool uActiveXDataObject::getColumnNames(const char* table, std::list<CUtf8String>& names)
{
    clearError();
    JetConnection* connection = requireConnection();
    if (!connection)
        return false;
    // names is appended to and never cleared, and rows read before an error stay in it when guard
    // returns false.
    return guard([&] {
        JetRecordset rows = connection->OpenSchema(JetSchema::Columns, BareName(table));
        for (; !rows.IsEOF(); rows.MoveNext())
            names.emplace_back(Text(rows, "COLUMN_NAME").c_str());
    });
}

bool uActiveXDataObject::getTableNames(std::list<CUtf8String>& names)
{
    clearError();
    JetConnection* connection = requireConnection();
    if (!connection)
        return false;
    return guard([&] {
        JetRecordset rows = connection->OpenSchema(JetSchema::Tables);
        for (; !rows.IsEOF(); rows.MoveNext())
            names.emplace_back(Text(rows, "TABLE_NAME").c_str());
    });
}

bool uActiveXDataObject::primaryKeyColumn(const char* table, CUtf8String& column)
{
    // Emptied first, so a table without a primary key succeeds with "". Only the first key row is
    // read, so a key over several columns yields its first column.
    column.Empty();
    JetConnection* connection = requireConnection();
    if (!connection)
        return false;
    return guard([&] {
        JetRecordset rows = connection->OpenSchema(JetSchema::PrimaryKeys, BareName(table));
        if (!rows.IsEOF())
            column.Assign(Text(rows, "COLUMN_NAME").c_str());
    });
}

namespace
{

bool ReadForeignKeys(JetConnection& connection, const std::string& table, std::vector<ForeignKey>& keys)
{
    // Always returns true; a schema error is thrown and caught by the caller's guard.
    JetRecordset rows = connection.OpenSchema(JetSchema::ForeignKeys, table);
    for (; !rows.IsEOF(); rows.MoveNext())
        keys.push_back({Text(rows, "FK_TABLE_NAME"), Text(rows, "FK_COLUMN_NAME"),
                        Text(rows, "PK_TABLE_NAME"), Text(rows, "PK_COLUMN_NAME"), Text(rows, "UPDATE_RULE"),
                        Text(rows, "DELETE_RULE")});
    return true;
}

bool IsForeignKeyColumn(const std::vector<ForeignKey>& keys, const std::string& column)
{
    // Matches on the column name alone, ignoring case, against every foreign-key row of the table.
    for (const ForeignKey& key : keys)
        if (!key.fkTable.empty() && !key.fkColumn.empty() && !key.pkTable.empty() &&
            CUtf8String(key.fkColumn.c_str()).EqualsNoCase(column.c_str()))
            return true;
    return false;
}

std::vector<ColumnInfo> ReadColumns(JetConnection& connection, const std::string& table)
{
    std::vector<ColumnInfo> columns;
    JetRecordset rows = connection.OpenSchema(JetSchema::Columns, table);
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        ColumnInfo column;
        column.name = Text(rows, "COLUMN_NAME");
        column.type = static_cast<int>(rows.Fields().Item("DATA_TYPE").Value().ToInt32());
        const JetValue& size = rows.Fields().Item("CHARACTER_MAXIMUM_LENGTH").Value();
        // A Null length becomes 0, which TypeText and sqlTypeName read as "no length".
        column.size = size.IsNull() ? 0 : static_cast<long>(size.ToInt64());
        column.nullable = rows.Fields().Item("IS_NULLABLE").Value().ToBool();
        const JetValue& defaultValue = rows.Fields().Item("COLUMN_DEFAULT").Value();
        column.hasDefault = !defaultValue.IsNull();
        // Filled even when hasDefault is false; the writers check hasDefault before using it.
        column.defaultValue = defaultValue.ToText();
        column.collation = Text(rows, "COLLATION_NAME");
        columns.push_back(std::move(column));
    }
    return columns;
}

std::string TypeText(const ColumnInfo& column)
{
    // For example, type 202 with size 255 gives "TEXT(255)", and type 3 with size 0 gives "INT".
    std::string text = uActiveXDataObject::sqlTypeName(column.type, column.size);
    if (column.size > 0)
        text += "(" + std::to_string(column.size) + ")";
    return text;
}

} // namespace

bool uActiveXDataObject::describeColumnLines(const char* table, std::vector<CUtf8String>& lines)
{
    clearError();
    JetConnection* connection = requireConnection();
    if (!connection)
        return false;
    CUtf8String primaryKey;
    CUtf8String autoIncrement;
    // Both key lookups run before the guard. A failure in either ends the call with its error, and
    // an empty name from either marks no column.
    if (!primaryKeyColumn(table, primaryKey) || !autoIncrementColumn(table, autoIncrement))
        return false;
    return guard([&] {
        std::vector<ForeignKey> keys;
        ReadForeignKeys(*connection, BareName(table), keys);
        for (const ColumnInfo& column : ReadColumns(*connection, BareName(table)))
        {
            // Each line is tab-separated: name, type, YES/NO, key marker, an empty field, then the
            // default or NULL, and optionally AUTOINCREMENT. For example:
            // "id\tINT\tNO\tPRI\t\tNULL\tAUTOINCREMENT".
            std::string line = column.name + "\t" + TypeText(column);
            line += column.nullable ? "\tYES" : "\tNO";
            // The primary key wins over a foreign key, and three spaces stand in when the column
            // is neither, so the fields keep their place.
            if (!primaryKey.IsEmpty() && primaryKey.EqualsNoCase(column.name.c_str()))
                line += "\tPRI";
            else if (IsForeignKeyColumn(keys, column.name))
                line += "\tMUL";
            else
                line += "\t   ";
            line += "\t";
            line += column.hasDefault ? "\t" + column.defaultValue : std::string("\tNULL");
            if (!autoIncrement.IsEmpty() && autoIncrement.EqualsNoCase(column.name.c_str()))
                line += "\tAUTOINCREMENT";
            lines.emplace_back();
            // A failed Assign is thrown as bad_alloc so that guard turns it into an error and a
            // false result.
            if (!lines.back().Assign(line.data(), 0, static_cast<unsigned>(line.size())))
                throw std::bad_alloc();
        }
    });
}

void uActiveXDataObject::describeColumns(const char* table, const char* lineEnd)
{
    std::vector<CUtf8String> lines;
    // On failure nothing is printed, and the error from describeColumnLines stays.
    if (!describeColumnLines(table, lines))
        return;
    // Numbering starts at 0, giving "0.id\t...", and each line is followed by lineEnd. A null
    // lineEnd puts nothing between lines.
    int number = 0;
    for (const CUtf8String& line : lines)
        std::printf("%d.%s%s", number++, line.GetString(), lineEnd ? lineEnd : "");
    std::fflush(stdout);
}

char** uActiveXDataObject::describeColumnsWithKeys(const char* table)
{
    std::vector<CUtf8String> lines;
    if (!describeColumnLines(table, lines))
        return nullptr;
    // One slot more than there are lines, so the zeroed last slot ends the array with a null
    // pointer for the caller.
    char** texts = static_cast<char**>(std::calloc(lines.size() + 1, sizeof(char*)));
    if (!texts)
    {
        setError(DbErrOutOfMemory);
        return nullptr;
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        texts[i] = lines[i].Dup();
        if (!texts[i])
        {
            // On a failed copy, the strings copied so far and the array are freed, and the caller
            // gets null with DbErrOutOfMemory.
            for (std::size_t j = 0; j < i; ++j)
                std::free(texts[j]);
            std::free(static_cast<void*>(texts));
            setError(DbErrOutOfMemory);
            return nullptr;
        }
    }
    return texts;
}

bool uActiveXDataObject::buildCreateTableScript(const char* newTable, const char* templateTable,
                                                CUtf8String& script)
{
    CUtf8String primaryKey;
    CUtf8String autoIncrement;
    // The template's keys are read before the guard; a failed read stops the build with the
    // lookup's own error.
    if (!primaryKeyColumn(templateTable, primaryKey) || !autoIncrementColumn(templateTable, autoIncrement))
        return false;
    JetConnection* connection = requireConnection();
    if (!connection)
        return false;
    return guard([&] {
        std::vector<ForeignKey> keys;
        ReadForeignKeys(*connection, BareName(templateTable), keys);
        // newTable is written verbatim, so a bracketed name stays bracketed in the script.
        std::string text = "CREATE TABLE " + std::string(newTable ? newTable : "") + "(\n";
        bool first = true;
        bool keyWritten = false;
        for (const ColumnInfo& column : ReadColumns(*connection, BareName(templateTable)))
        {
            if (!first)
                text += ",\n";
            first = false;
            const bool isAuto = !autoIncrement.IsEmpty() && autoIncrement.EqualsNoCase(column.name.c_str());
            // The auto-number column exists only as the integer primary key here.
            text += column.name + "\t" + (isAuto ? std::string("INTEGER") : TypeText(column));
            if (!column.nullable)
                text += "\tNOT NULL";
            // Defaults are always quoted as text, and an empty default is left out even when
            // hasDefault is true.
            if (column.hasDefault && !column.defaultValue.empty())
                text += "\tDEFAULT '" + column.defaultValue + "'";
            // BINARY and the auto-number column never get a COLLATE clause.
            if (!column.collation.empty() && column.collation != "BINARY" && !isAuto)
                text += "\tCOLLATE " + column.collation;
            // Only an auto-number column that is also the primary key carries the key inline.
            // Otherwise the key is written as a separate clause after the columns.
            if (isAuto && primaryKey.EqualsNoCase(column.name.c_str()))
            {
                text += "\tPRIMARY KEY AUTOINCREMENT";
                keyWritten = true;
            }
        }
        if (!primaryKey.IsEmpty() && !keyWritten)
            text += std::string(first ? "" : ",\n") + "PRIMARY KEY(" + primaryKey.GetString() + ")";
        for (const ForeignKey& key : keys)
        {
            // Every foreign key starts with ",\n", and the rules are appended only when the schema
            // gave them.
            text +=
                ",\nFOREIGN KEY(" + key.fkColumn + ") REFERENCES " + key.pkTable + "(" + key.pkColumn + ")";
            if (!key.updateRule.empty())
                text += " ON UPDATE " + key.updateRule;
            if (!key.deleteRule.empty())
                text += " ON DELETE " + key.deleteRule;
        }
        text += "\n)";
        if (!script.Assign(text.data(), 0, static_cast<unsigned>(text.size())))
            throw std::bad_alloc();
    });
}

bool uActiveXDataObject::createTable(const char* newTable, const char* templateTable)
{
    clearError();
    CUtf8String script;
    if (!buildCreateTableScript(newTable, templateTable, script))
        return false;
    // The script runs through execute, so a JetError there is reported like that of any other
    // statement.
    return execute(script.GetString());
}

bool uActiveXDataObject::deleteTable(const char* table)
{
    CUtf8String sql;
    // The name goes into the text verbatim, so brackets written by the caller pass through. A
    // failed Format is reported as DbErrOutOfMemory.
    if (!sql.Format("drop table %s", table ? table : ""))
    {
        setError(DbErrOutOfMemory);
        return false;
    }
    return execute(sql.GetString());
}
