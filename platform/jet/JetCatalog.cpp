/*
 * Manages the tables of a SQLite database reached through a JetConnection: it creates the database
 * file, lists tables, copies a table's layout and drops tables. The catalog either borrows a
 * caller's connection or owns one it opened in Create, and each operation goes through
 * Connection(), which throws unless there is one and it is open. CreateTableLike reads the
 * template's CREATE TABLE and CREATE INDEX texts from sqlite_schema, DdlScanner finds the name
 * tokens in them, new quoted names are spliced in, and the statements run inside one savepoint.
 */
#include "platform/jet/JetCatalog.h"

#include "platform/jet/JetConnection.h"
#include "platform/jet/JetConnectionString.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetSchemaReader.h"
#include "platform/jet/JetSqlTranslator.h"
#include "platform/jet/JetSqliteErrors.h"
#include "platform/jet/JetSqliteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace
{

// The source tag of every JetError thrown here.
const char kSource[] = "JetCatalog";

// A tiny reader of the CREATE statements SQLite keeps: blanks, comments and one token at a time.
class DdlScanner
{
public:
    // Holds a reference, so `sql` must outlive the scanner; each scanner here lives only within
    // the call that receives its text.
    explicit DdlScanner(const std::string& sql) : m_sql(sql) {}

    // Start and end of the next token (a word, a quoted name or one other character).
    std::pair<std::size_t, std::size_t> Next()
    {
        SkipSpace();
        const std::size_t start = m_pos;
        if (m_pos >= m_sql.size())
            return {start, start};
        const char c = m_sql[m_pos];
        // A square bracket closes with ']', any other quote mark with itself.
        const char close = c == '[' ? ']' : c;
        if (c == '"' || c == '`' || c == '\'' || c == '[')
        {
            for (++m_pos; m_pos < m_sql.size(); ++m_pos)
            {
                if (m_sql[m_pos] != close)
                    continue;
                // A doubled quote inside a quoted name stands for one quote and does not end the
                // token, so "a""b" is one token; brackets have no such escape, and an unclosed
                // quote runs to the end of the text.
                if (close != ']' && m_pos + 1 < m_sql.size() && m_sql[m_pos + 1] == close)
                {
                    ++m_pos;
                    continue;
                }
                ++m_pos;
                break;
            }
        }
        else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
                 static_cast<unsigned char>(c) >= 0x80)
            while (m_pos < m_sql.size() &&
                   (std::isalnum(static_cast<unsigned char>(m_sql[m_pos])) || m_sql[m_pos] == '_' ||
                    static_cast<unsigned char>(m_sql[m_pos]) >= 0x80))
                ++m_pos;
        else
            ++m_pos;
        return {start, m_pos};
    }

    bool NextIs(const char* word)
    {
        const std::size_t saved = m_pos;
        const auto [start, end] = Next();
        // Matches a whole token without regard to case; on a miss the position is put back so the
        // caller can try another word.
        if (end - start == std::strlen(word) && strncasecmp(m_sql.c_str() + start, word, end - start) == 0)
            return true;
        m_pos = saved;
        return false;
    }

    // The span of a possibly schema-qualified name ("main"."t" gives the span of "t").
    std::pair<std::size_t, std::size_t> Name()
    {
        auto span = Next();
        const std::size_t saved = m_pos;
        const auto dot = Next();
        // A lone '.' after the first token makes it a schema name, and the token after the dot is
        // the name; otherwise the look-ahead is undone.
        if (dot.second == dot.first + 1 && m_sql[dot.first] == '.')
            return Next();
        m_pos = saved;
        return span;
    }

private:
    void SkipSpace()
    {
        while (m_pos < m_sql.size())
        {
            if (std::isspace(static_cast<unsigned char>(m_sql[m_pos])))
                ++m_pos;
            else if (m_sql.compare(m_pos, 2, "--") == 0)
                m_pos = std::min(m_sql.find('\n', m_pos), m_sql.size());
            else if (m_sql.compare(m_pos, 2, "/*") == 0)
                m_pos = std::min(m_sql.find("*/", m_pos + 2), m_sql.size() - 2) + 2;
            else
                break;
        }
    }

    const std::string& m_sql;
    std::size_t m_pos = 0;
};

[[noreturn]] void ThrowUnreadable(const std::string& sql)
{
    throw JetError(kJetErrFail, kSource, "Cannot read the table definition: " + sql);
}

std::string RenameTableInCreate(const std::string& sql, const std::string& newName)
{
    DdlScanner scanner(sql);
    if (!scanner.NextIs("CREATE"))
        ThrowUnreadable(sql);
    // TEMP or TEMPORARY may follow CREATE, as in "CREATE TEMP TABLE t(a)".
    if (!scanner.NextIs("TEMP"))
        scanner.NextIs("TEMPORARY");
    if (!scanner.NextIs("TABLE"))
        ThrowUnreadable(sql);
    // IF is accepted only as the start of IF NOT EXISTS.
    if (scanner.NextIs("IF") && !(scanner.NextIs("NOT") && scanner.NextIs("EXISTS")))
        ThrowUnreadable(sql);
    const auto [start, end] = scanner.Name();
    // Only the name's span is replaced and the rest is kept byte for byte, so CREATE TABLE
    // "main"."t"(a) renamed to u keeps "main". before the new quoted name and (a) after it.
    return sql.substr(0, start) + JetQuotedName(newName) + sql.substr(end);
}

std::string RenameIndexInCreate(const std::string& sql, const std::string& newIndex,
                                const std::string& newTable)
{
    DdlScanner scanner(sql);
    if (!scanner.NextIs("CREATE"))
        ThrowUnreadable(sql);
    scanner.NextIs("UNIQUE");
    if (!scanner.NextIs("INDEX"))
        ThrowUnreadable(sql);
    if (scanner.NextIs("IF") && !(scanner.NextIs("NOT") && scanner.NextIs("EXISTS")))
        ThrowUnreadable(sql);
    const auto index = scanner.Name();
    if (!scanner.NextIs("ON"))
        ThrowUnreadable(sql);
    // The table after ON is taken as one token.
    const auto table = scanner.Next();
    // The text between the index name and the table, the ON keyword included, is kept unchanged.
    return sql.substr(0, index.first) + JetQuotedName(newIndex) +
           sql.substr(index.second, table.first - index.second) + JetQuotedName(newTable) +
           sql.substr(table.second);
}

void Exec(sqlite3* db, const std::string& sql)
{
    JetCheckSqlite(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
}

} // namespace

JetCatalog::JetCatalog() = default;

JetCatalog::JetCatalog(JetConnection& connection) : m_connection(&connection) {}

JetCatalog::~JetCatalog() = default;

void JetCatalog::SetActiveConnection(JetConnection& connection)
{
    // Releases any connection Create opened; the caller's connection must stay alive while this
    // catalog uses it.
    m_owned.reset();
    m_connection = &connection;
}

JetConnection& JetCatalog::Connection() const
{
    if (!m_connection || m_connection->State() != kJetStateOpen)
        throw JetError(kJetErrObjectClosed, kSource, "The catalog has no open connection.");
    return *m_connection;
}

void JetCatalog::Create(const std::string& connectionString)
{
    const std::string path = JetConnectionString::Parse(connectionString).DataSource();
    // O_EXCL makes the call fail when the path exists, so an existing database is reported instead
    // of being opened.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST)
        throw JetError(kJetErrFail, kSource, "Database '" + path + "' already exists.");
    if (fd < 0)
        throw JetError(kJetErrFail, kSource, "Could not create '" + path + "': " + std::strerror(errno));
    close(fd);
    auto connection = std::make_unique<JetConnection>();
    try
    {
        // An empty file is an empty SQLite database; opening it writes the header (WAL mode).
        connection->Open(connectionString);
    }
    catch (...)
    {
        // The file was created by this call, so it is removed again when the open fails, and the
        // error is rethrown.
        unlink(path.c_str());
        throw;
    }
    // Ownership moves to the catalog only after a successful open; any connection it owned before
    // is released.
    m_owned = std::move(connection);
    m_connection = m_owned.get();
}

std::vector<std::string> JetCatalog::Tables() const
{
    return JetSchemaReader::TableNames(Connection().Handle(), /*includeViews=*/false);
}

void JetCatalog::CreateTableLike(const std::string& newName, const std::string& templateName)
{
    sqlite3* db = Connection().Handle();
    JetSqliteStatement table(
        db, "SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    table.BindText(1, templateName);
    // The template is matched without regard to case; a name starting with "sqlite_" is reported
    // as missing.
    if (!table.Step() || templateName.rfind("sqlite_", 0) == 0)
        throw JetError(kJetErrNoTable, kSource, "The table '" + templateName + "' does not exist.");
    std::vector<std::string> script{RenameTableInCreate(table.Text(1), newName)};

    JetSqliteStatement indexes(db,
                               "SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL "
                               "AND tbl_name = ?1 ORDER BY name");
    // tbl_name is compared exactly, so the indexes are looked up by the stored spelling from
    // sqlite_schema, not the caller's; `sql IS NOT NULL` leaves out SQLite's automatic indexes,
    // which have no CREATE text.
    indexes.BindText(1, table.Text(0));
    while (indexes.Step())
        script.push_back(RenameIndexInCreate(indexes.Text(1), newName + "_" + indexes.Text(0), newName));

    // All or nothing: a failed index leaves no half-made table behind.
    Exec(db, "SAVEPOINT jet_create_table");
    try
    {
        for (const std::string& statement : script)
            Exec(db, statement);
        Exec(db, "RELEASE jet_create_table");
    }
    catch (...)
    {
        // A failure in the rollback itself is ignored so that the first error is the one rethrown.
        sqlite3_exec(db, "ROLLBACK TO jet_create_table; RELEASE jet_create_table", nullptr, nullptr, nullptr);
        throw;
    }
}

void JetCatalog::DeleteTable(const std::string& name)
{
    // Finds the table by case-insensitive name among the tables (views left out) and drops it
    // under its stored spelling.
    for (const std::string& table : Tables())
    {
        if (strcasecmp(table.c_str(), name.c_str()) == 0)
        {
            Exec(Connection().Handle(), "DROP TABLE " + JetQuotedName(table));
            return;
        }
    }
    throw JetError(kJetErrItemNotFound, kSource, "The catalog holds no table named '" + name + "'.");
}
