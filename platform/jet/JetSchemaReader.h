#pragma once

// The schema rowsets a connection's OpenSchema returns, built from SQLite's catalogue with the
// column names of the OLE DB rowsets that the database engine reads:
//   Tables:      TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE" or "VIEW"), DESCRIPTION
//   Columns:     TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION,
//                COLUMN_HASDEFAULT, COLUMN_DEFAULT, COLUMN_FLAGS, IS_NULLABLE, DATA_TYPE,
//                CHARACTER_MAXIMUM_LENGTH, COLLATION_NAME, IS_AUTOINCREMENT
//   PrimaryKeys: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL, PK_NAME
//   ForeignKeys: PK_TABLE_CATALOG, PK_TABLE_SCHEMA, PK_TABLE_NAME, PK_COLUMN_NAME,
//                FK_TABLE_CATALOG, FK_TABLE_SCHEMA, FK_TABLE_NAME, FK_COLUMN_NAME, ORDINAL,
//                UPDATE_RULE, DELETE_RULE, PK_NAME, FK_NAME
// A file holds one catalog and one schema, so those columns are Null. SQLite's own tables
// (sqlite_*) are not listed. Columns come in their table order (ORDINAL_POSITION from 1).

#include "platform/jet/JetRecordset.h"

#include <string>
#include <vector>

struct sqlite3;

enum class JetSchema
{
    Tables,
    Columns,
    PrimaryKeys,
    ForeignKeys
};

class JetSchemaReader
{
public:
    // `tableName` restricts the rows to one table, ignoring case (for ForeignKeys: the table
    // holding the foreign key); empty lists every table.
    static JetRowSet Read(sqlite3* db, JetSchema schema, const std::string& tableName);
    // Names of the tables and views, in name order.
    static std::vector<std::string> TableNames(sqlite3* db, bool includeViews);
};
