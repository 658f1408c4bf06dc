/*
 * Wraps one prepared statement for a single use. The constructor prepares it, the caller binds and
 * steps through the rows reading columns, and the destructor finalises it. Any SQLite failure
 * surfaces as a JetError through JetCheckSqlite.
 */
#include "platform/jet/JetSqliteStatement.h"

#include "platform/jet/JetSqliteErrors.h"
#include "platform/jet/JetStatementCache.h"

#include <sqlite3.h>

JetSqliteStatement::JetSqliteStatement(sqlite3* db, const std::string& sql)
    : m_db(db), m_statement(JetPrepareSingle(db, sql, /*persistent=*/false))
{
}

JetSqliteStatement::~JetSqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void JetSqliteStatement::BindText(int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be gone before Step
    // runs.
    JetCheckSqlite(m_db, sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                                           SQLITE_TRANSIENT));
}

void JetSqliteStatement::BindInteger(int index, std::int64_t value)
{
    JetCheckSqlite(m_db, sqlite3_bind_int64(m_statement, index, value));
}

bool JetSqliteStatement::Step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    JetCheckSqlite(m_db, rc);
    // JetCheckSqlite throws for every code but OK, ROW and DONE, so this return is reached only
    // for SQLITE_OK.
    return false;
}

bool JetSqliteStatement::IsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::string JetSqliteStatement::Text(int column) const
{
    const unsigned char* text = sqlite3_column_text(m_statement, column);
    // A NULL column gives an empty string. The byte count is read after the text call, so it
    // measures the UTF-8 form.
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                : std::string();
}

std::int64_t JetSqliteStatement::Integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}
