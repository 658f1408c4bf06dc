/*
 * Prepares single statements and keeps an LRU cache of them per connection. A list ordered by last
 * use and a hash map from SQL text to list position are kept in step by Acquire and Clear.
 * JetPrepareSingle is shared with the one-off statements.
 */
#include "platform/jet/JetStatementCache.h"

#include "platform/jet/JetSqliteErrors.h"

#include <sqlite3.h>

sqlite3_stmt* JetPrepareSingle(sqlite3* db, const std::string& sql, bool persistent)
{
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    // The length counts the terminating NUL, which tells SQLite the text is nul-terminated.
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size() + 1),
                                      persistent ? SQLITE_PREPARE_PERSISTENT : 0, &statement, &tail);
    if (rc != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        JetCheckSqlite(db, rc);
    }
    // Text holding only blanks or comments prepares with SQLITE_OK but gives a null statement.
    if (!statement)
        throw JetError(kJetErrCommand, kJetProviderSource, "The command text holds no statement.");
    // After the first statement only blanks and semicolons are allowed: "SELECT 1;;" passes, while
    // "SELECT 1; SELECT 2" is refused.
    for (; tail && *tail; ++tail)
    {
        if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';')
        {
            sqlite3_finalize(statement);
            throw JetError(kJetErrCommand, kJetProviderSource,
                           "Characters found after end of SQL statement.");
        }
    }
    return statement;
}

JetStatementCache::JetStatementCache(sqlite3* db, std::size_t capacity) : m_db(db), m_capacity(capacity) {}

JetStatementCache::~JetStatementCache()
{
    Clear();
}

sqlite3_stmt* JetStatementCache::Acquire(const std::string& sql)
{
    const auto found = m_index.find(sql);
    if (found != m_index.end())
    {
        // splice moves the node to the front without invalidating the iterator stored in m_index.
        m_entries.splice(m_entries.begin(), m_entries, found->second);
        return found->second->statement;
    }
    sqlite3_stmt* statement = JetPrepareSingle(m_db, sql, /*persistent=*/true);
    m_entries.push_front(Entry{sql, statement});
    m_index.emplace(sql, m_entries.begin());
    if (m_entries.size() > m_capacity)
    {
        // Never the one just added; a statement still running is left alone.
        for (auto it = std::prev(m_entries.end()); it != m_entries.begin(); --it)
        {
            if (sqlite3_stmt_busy(it->statement))
                continue;
            sqlite3_finalize(it->statement);
            // The map entry goes first, while it->sql is still alive.
            m_index.erase(it->sql);
            m_entries.erase(it);
            break;
        }
    }
    return statement;
}

void JetStatementCache::Clear()
{
    for (Entry& entry : m_entries)
        sqlite3_finalize(entry.statement);
    m_entries.clear();
    m_index.clear();
}
