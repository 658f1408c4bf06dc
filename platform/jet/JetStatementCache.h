#pragma once

// Prepared statements of one connection, kept by their SQLite text. Every literal of a data
// statement is a bound parameter, so one statement shape is one text and is prepared once; the
// least recently used statement is finalised when the cache is full.

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

class JetStatementCache
{
public:
    static constexpr std::size_t kDefaultCapacity = 64;

    explicit JetStatementCache(sqlite3* db, std::size_t capacity = kDefaultCapacity);
    ~JetStatementCache();
    JetStatementCache(const JetStatementCache&) = delete;
    JetStatementCache& operator=(const JetStatementCache&) = delete;

    // The statement for the text, prepared when not cached yet; throws JetError when it does not
    // prepare or holds more than one statement. The caller resets it after use.
    sqlite3_stmt* Acquire(const std::string& sql);
    void Clear();
    std::size_t Size() const { return m_entries.size(); }

private:
    struct Entry
    {
        std::string sql;
        sqlite3_stmt* statement;
    };

    sqlite3* m_db;
    std::size_t m_capacity;
    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
};

// Prepares exactly one statement; throws JetError otherwise. `persistent` hints that it is kept.
sqlite3_stmt* JetPrepareSingle(sqlite3* db, const std::string& sql, bool persistent);
