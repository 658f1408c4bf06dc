/*
 * Opens, pools and runs statements on a SQLite database addressed by a Jet connection string. Open
 * asks JetConnectionPool for a parked handle on the same device and inode, or builds one through
 * OpenDatabase (lock file, WAL settings, date functions, statement cache); Close hands it back to
 * the pool. Execute translates Jet SQL, and Run binds the translation's parameters, steps the
 * statement into a JetRowSet, then describes each column from SQLite's metadata and the rows read.
 * Every wait on another connection's lock goes through WaitWhileBusy, which applies the
 * per-connection time-out and adds to process-wide counters.
 */
#include "platform/jet/JetConnection.h"

#include "platform/jet/JetConnectionPool.h"
#include "platform/jet/JetConnectionString.h"
#include "platform/jet/JetDateFunctions.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetLockFile.h"
#include "platform/jet/JetOpenDatabase.h"
#include "platform/jet/JetSqlTranslator.h"
#include "platform/jet/JetSqliteErrors.h"
#include "platform/jet/JetSqliteStatement.h"
#include "platform/jet/JetStatementCache.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace
{

const char kSource[] = "JetConnection";

// Process-wide totals behind BusyWaitTotals; relaxed order is enough because only the sums are
// read and nothing else is ordered by them.
std::atomic<long long> g_busyWaits{0};
std::atomic<long long> g_busyNanoseconds{0};

// Owns a statement prepared for a single run; finalizing it frees what SQLite holds for it.
struct StatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// Leaves a cached statement ready for its next use, whatever happened while it ran.
struct ResetOnExit
{
    sqlite3_stmt* statement;
    ~ResetOnExit()
    {
        sqlite3_reset(statement);
        // The bound texts belong to a translation that is about to go.
        sqlite3_clear_bindings(statement);
    }
};

enum class ValueHint
{
    None,
    Boolean,
    Date
};

// Binds one JetValue at a 1-based index. Bool, Int32 and Int64 all go in as 64-bit integers, and
// Date is bound as text just like Text. The bind's result code goes to JetCheckSqlite.
void Bind(sqlite3* db, sqlite3_stmt* statement, int index, const JetValue& value)
{
    int rc = SQLITE_OK;
    switch (value.Kind())
    {
    case JetValueKind::Null:
        rc = sqlite3_bind_null(statement, index);
        break;
    case JetValueKind::Int32:
    case JetValueKind::Int64:
    case JetValueKind::Bool:
        rc = sqlite3_bind_int64(statement, index, value.ToInt64());
        break;
    case JetValueKind::Double:
        rc = sqlite3_bind_double(statement, index, value.ToDouble());
        break;
    case JetValueKind::Text:
    case JetValueKind::Date:
        // The translation that owns the text outlives the statement's run (the bindings are
        // cleared when it ends), so SQLite need not copy it.
        rc = sqlite3_bind_text(statement, index, value.TextRef().data(),
                               static_cast<int>(value.TextRef().size()), SQLITE_STATIC);
        break;
    }
    JetCheckSqlite(db, rc);
}

// Builds a JetValue from the current row. The hint, taken from the column's declared type, turns
// numbers into booleans for a Boolean column (0 gives false, 2 or 0.5 give true) and text into a
// Date for a Date column; SQLITE_NULL gives the default JetValue.
JetValue ReadValue(sqlite3_stmt* statement, int column, ValueHint hint)
{
    switch (sqlite3_column_type(statement, column))
    {
    case SQLITE_INTEGER:
    {
        const sqlite3_int64 value = sqlite3_column_int64(statement, column);
        return hint == ValueHint::Boolean ? JetValue::Boolean(value != 0) : JetValue::Integer(value);
    }
    case SQLITE_FLOAT:
    {
        const double value = sqlite3_column_double(statement, column);
        return hint == ValueHint::Boolean ? JetValue::Boolean(value != 0.0) : JetValue::Real(value);
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB:
    {
        // Text is read through the blob accessor with an explicit byte count, so a value holding
        // NUL bytes keeps its full length.
        const void* data = sqlite3_column_blob(statement, column);
        std::string text(static_cast<const char*>(data),
                         static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        return hint == ValueHint::Date ? JetValue::Date(std::move(text)) : JetValue::Text(std::move(text));
    }
    default:
        return {};
    }
}

// Type and attributes of a result column: from its declared type and, when it is a table
// column, from the table's definition (not null, auto-number).
JetField DescribeColumn(sqlite3* db, sqlite3_stmt* statement, int column,
                        const std::vector<std::vector<JetValue>>& rows)
{
    const char* declared = sqlite3_column_decltype(statement, column);
    JetColumnType type = JetField::TypeFromDeclared(declared ? declared : "");
    // Starts out nullable; a table column declared NOT NULL clears both flags, and a row-id column
    // replaces them with kJetFieldRowId.
    long attributes = kJetFieldIsNullable | kJetFieldMayBeNull;
    const char* table = sqlite3_column_table_name(statement, column);
    const char* origin = sqlite3_column_origin_name(statement, column);
    const char* database = sqlite3_column_database_name(statement, column);
    int notNull = 0, primaryKey = 0, autoIncrement = 0;
    // Metadata exists only for a column taken straight from a table; an expression has no table or
    // origin name and keeps the default attributes.
    if (table && origin &&
        sqlite3_table_column_metadata(db, database, table, origin, nullptr, nullptr, &notNull, &primaryKey,
                                      &autoIncrement) == SQLITE_OK)
    {
        // A column counts as the row id when it is AUTOINCREMENT or a primary key declared exactly
        // INTEGER (any case); a primary key declared INT does not.
        const bool rowId = autoIncrement || (primaryKey && declared && strcasecmp(declared, "INTEGER") == 0);
        if (rowId)
            attributes = kJetFieldRowId;
        else if (notNull)
            attributes = 0;
    }
    if (type.fieldType == kJetTypeEmpty)
    {
        // An expression: its type is that of the values it gave.
        type.fieldType = kJetTypeVarWChar;
        // The first non-null value in the column decides: a column whose first row is null and
        // whose second holds a double becomes kJetTypeDouble. No rows, or only nulls, leave
        // VarWChar.
        for (const std::vector<JetValue>& row : rows)
        {
            const JetValueKind kind = row[static_cast<std::size_t>(column)].Kind();
            if (kind == JetValueKind::Null)
                continue;
            type.fieldType = kind == JetValueKind::Int32    ? kJetTypeInteger
                             : kind == JetValueKind::Int64  ? kJetTypeBigInt
                             : kind == JetValueKind::Double ? kJetTypeDouble
                                                            : kJetTypeVarWChar;
            break;
        }
    }
    if (type.isLong)
        attributes |= kJetFieldLong;
    // Every type other than the four variable-length text and binary kinds is marked fixed.
    const bool variable = type.fieldType == kJetTypeVarWChar || type.fieldType == kJetTypeLongVarWChar ||
                          type.fieldType == kJetTypeVarBinary || type.fieldType == kJetTypeLongVarBinary;
    if (!variable)
        attributes |= kJetFieldFixed;
    return JetField(sqlite3_column_name(statement, column), type.fieldType, type.size, attributes);
}

} // namespace

JetConnection::JetConnection() = default;

JetConnection::~JetConnection()
{
    Close();
}

void JetConnection::Open(const std::string& connectionString, const std::string& /*user*/,
                         const std::string& /*password*/)
{
    if (m_open)
        throw JetError(kJetErrObjectOpen, kSource, "The connection is already open.");
    const JetConnectionString parsed = JetConnectionString::Parse(connectionString);
    const std::string& path = parsed.DataSource();
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw JetError(kJetErrFail, kSource, "Could not find file '" + path + "'.");

    // The key, together with the file's device and inode, lets the pool hand back only a handle on
    // this very file: one parked before another file took the same path has a different inode and
    // is not taken.
    std::string key = JetLockFile::KeyFor(path);
    std::unique_ptr<JetOpenDatabase> open = JetConnectionPool::Take(key, info.st_dev, info.st_ino);
    // A parked handle had its busy handler cleared on release, so it is pointed at this connection
    // before any statement can wait.
    if (open)
        sqlite3_busy_handler(open->db, &JetConnection::WaitWhileBusy, this);
    else
    {
        // A new handle records the file's identity, which the pool compares when the handle is
        // later parked and taken.
        open = OpenDatabase(path);
        open->device = info.st_dev;
        open->inode = info.st_ino;
    }
    m_open = std::move(open);
    m_poolKey = std::move(key);
    m_connectionString = connectionString;
    m_dataSource = path;
}

std::unique_ptr<JetOpenDatabase> JetConnection::OpenDatabase(const std::string& path)
{
    auto open = std::make_unique<JetOpenDatabase>();
    // The lock file is joined before the database is opened: a compaction swapping the file in
    // place holds it, and a connection opened first would keep writing into the replaced file.
    open->lockFile = std::make_unique<JetLockFile>(path);
    JetPrepareSqliteLibrary();
    const int rc = sqlite3_open_v2(JetSqlitePath(path).c_str(), &open->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw JetError(kJetErrFail, kSource, "Could not open '" + path + "': " + sqlite3_errstr(rc));
    sqlite3* db = open->db;
    // Before the first statement: even setting the journal mode waits while another connection
    // recovers or writes the log.
    sqlite3_busy_handler(db, &JetConnection::WaitWhileBusy, this);
    try
    {
        JetSqliteStatement journal(db, "PRAGMA journal_mode=WAL");
        if (!journal.Step() || strcasecmp(journal.Text(0).c_str(), "wal") != 0)
            throw JetError(kJetErrFail, kSource, "Could not put '" + path + "' into WAL mode.");
    }
    catch (const JetError& error)
    {
        if (sqlite3_errcode(db) == SQLITE_NOTADB)
            throw JetError(kJetErrFail, kSource, "Unrecognized database format '" + path + "'.");
        throw;
    }
    const std::string settings =
        "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA wal_autocheckpoint=" +
        std::to_string(kWalCheckpointPages) +
        "; PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimitBytes);
    JetCheckSqlite(db, sqlite3_exec(db, settings.c_str(), nullptr, nullptr, nullptr));
    JetRegisterDateFunctions(db);
    // The cache prepares against this handle, so it goes with the handle into and out of the pool.
    open->cache = std::make_unique<JetStatementCache>(db);
    return open;
}

void JetConnection::Close()
{
    if (!m_open)
        return;
    // The handle, with its cache and lock file, goes to the pool, which parks or closes it; m_open
    // is empty afterwards, so State reports closed and a second Close returns at once.
    JetConnectionPool::Release(m_poolKey, std::move(m_open));
    m_poolKey.clear();
    m_connectionString.clear();
    m_dataSource.clear();
}

void JetConnection::SetBusyTimeout(int milliseconds)
{
    // Called only for its check: setting a time-out on a closed connection throws.
    Handle();
    m_busyTimeoutMs = milliseconds;
}

// SQLite calls this with the attempt number, starting at 0 for each new wait. Returning 0 stops
// waiting and the statement gets SQLITE_BUSY; returning 1 makes SQLite try the lock again.
int JetConnection::WaitWhileBusy(void* connection, int attempt)
{
    auto* self = static_cast<JetConnection*>(connection);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0)
    {
        self->m_busySince = now;
        g_busyWaits.fetch_add(1, std::memory_order_relaxed);
    }
    // Elapsed time counts from attempt 0 of this wait, so with the default 8000 ms the wait ends
    // at the first attempt that comes 8 seconds or more after it began, however many sleeps that
    // took.
    if (now - self->m_busySince >= std::chrono::milliseconds(self->m_busyTimeoutMs))
        return 0;
    // 50 microseconds at first, growing to 2 ms for a long wait.
    std::this_thread::sleep_for(std::chrono::microseconds(50) * std::min(attempt + 1, 40));
    // The measured sleep, which can run longer than asked, is what the totals add up.
    g_busyNanoseconds.fetch_add(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - now).count(),
        std::memory_order_relaxed);
    return 1;
}

JetBusyWaits JetConnection::BusyWaitTotals()
{
    JetBusyWaits totals;
    totals.waits = g_busyWaits.load(std::memory_order_relaxed);
    totals.seconds = static_cast<double>(g_busyNanoseconds.load(std::memory_order_relaxed)) / 1e9;
    return totals;
}

sqlite3* JetConnection::Handle() const
{
    if (!m_open)
        throw JetError(kJetErrObjectClosed, kSource, "The connection is closed.");
    return m_open->db;
}

JetRecordset JetConnection::Execute(const std::string& sql, long long* recordsAffected)
{
    return JetRecordset(Run(JetSqlTranslator::Translate(sql), recordsAffected));
}

JetRecordset JetConnection::Execute(const JetTranslation& translation, long long* recordsAffected)
{
    return JetRecordset(Run(translation, recordsAffected));
}

JetRecordset JetConnection::OpenSchema(JetSchema schema, const std::string& tableName)
{
    return JetRecordset(JetSchemaReader::Read(Handle(), schema, tableName));
}

void JetConnection::BeginTrans()
{
    RunCached("BEGIN IMMEDIATE");
}

void JetConnection::CommitTrans()
{
    RunCached("COMMIT");
}

void JetConnection::RollbackTrans()
{
    RunCached("ROLLBACK");
}

void JetConnection::RunCached(const char* sql)
{
    sqlite3* db = Handle();
    // Each of these texts has one cached statement, reset and cleared on exit so that a failed
    // COMMIT leaves it reusable. SQLITE_DONE is the only success; any other code, SQLITE_ROW
    // included, goes to JetCheckSqlite.
    sqlite3_stmt* statement = m_open->cache->Acquire(sql);
    ResetOnExit reset{statement};
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        JetCheckSqlite(db, rc);
}

long long JetConnection::LastInsertId() const
{
    return sqlite3_last_insert_rowid(Handle());
}

JetRowSet JetConnection::Run(const JetTranslation& translation, long long* recordsAffected)
{
    sqlite3* db = Handle();
    // Zeroed first, so a statement that changes nothing, or fails, leaves 0.
    if (recordsAffected)
        *recordsAffected = 0;

    // Data statements come from the cache; DDL and the like are rare and prepared once.
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> oneOff;
    sqlite3_stmt* statement = nullptr;
    // Translations whose literals became parameters share one text per statement shape and are
    // worth caching; any other is prepared, run and finalized in this call.
    if (translation.bindsLiterals)
        statement = m_open->cache->Acquire(translation.sql);
    else
    {
        oneOff.reset(JetPrepareSingle(db, translation.sql, /*persistent=*/false));
        statement = oneOff.get();
    }
    // Declared after oneOff, so it is destroyed first: the reset and clearing run before a one-off
    // statement is finalized.
    ResetOnExit reset{statement};
    // Parameter i of the translation goes to SQLite index i+1, since SQLite numbers parameters
    // from 1.
    for (std::size_t i = 0; i < translation.parameters.size(); ++i)
        Bind(db, statement, static_cast<int>(i + 1), translation.parameters[i]);

    JetRowSet result;
    const int columns = sqlite3_column_count(statement);
    std::vector<ValueHint> hints;
    // Hints are worked out once per column before stepping, so every row reads a column the same
    // way.
    for (int c = 0; c < columns; ++c)
    {
        const char* declared = sqlite3_column_decltype(statement, c);
        const int type = JetField::TypeFromDeclared(declared ? declared : "").fieldType;
        hints.push_back(type == kJetTypeBoolean ? ValueHint::Boolean
                        : type == kJetTypeDate  ? ValueHint::Date
                                                : ValueHint::None);
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
    {
        std::vector<JetValue> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(ReadValue(statement, c, hints[static_cast<std::size_t>(c)]));
        result.rows.push_back(std::move(row));
    }
    // Stepping ends with SQLITE_DONE or with an error code, which goes to JetCheckSqlite.
    if (rc != SQLITE_DONE)
        JetCheckSqlite(db, rc);

    // Fields are described only after all rows are read, because an expression column's type comes
    // from its values; a statement with no result columns leaves hasColumns false.
    if (columns > 0)
    {
        result.hasColumns = true;
        for (int c = 0; c < columns; ++c)
            result.fields.push_back(DescribeColumn(db, statement, c, result.rows));
    }
    // sqlite3_changes64 reports the last INSERT, UPDATE or DELETE on this handle, so it is read
    // only for a translation that modifies rows; any other statement would report an earlier
    // statement's count.
    if (recordsAffected && translation.modifiesRows)
        *recordsAffected = sqlite3_changes64(db);
    return result;
}
