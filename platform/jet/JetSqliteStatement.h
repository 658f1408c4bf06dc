#pragma once

// A one-off prepared statement that finalises itself; the layer's own queries of the SQLite
// catalogue (schema rowsets, table copies) use it.

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class JetSqliteStatement
{
public:
    // Throws JetError when the text does not prepare.
    JetSqliteStatement(sqlite3* db, const std::string& sql);
    ~JetSqliteStatement();
    JetSqliteStatement(const JetSqliteStatement&) = delete;
    JetSqliteStatement& operator=(const JetSqliteStatement&) = delete;

    void BindText(int index, const std::string& text);
    void BindInteger(int index, std::int64_t value);
    // True while a row is current; throws JetError on failure.
    bool Step();
    bool IsNull(int column) const;
    std::string Text(int column) const;
    std::int64_t Integer(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement;
};
