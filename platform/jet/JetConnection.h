#pragma once

// A connection to one list database, in the manner of an ADO connection to a Jet file.
//
// Open takes a Jet connection string (see JetConnectionString) and never creates a file: a
// missing database fails as Jet fails. Every connection runs in WAL mode with
// synchronous=NORMAL, enforces declared foreign keys, waits up to kBusyTimeoutMs for another
// writer, and holds the database's ".ldb" lock file (JetLockFile) while open.
//
// Statements are Jet SQL (JetSqlTranslator); the prepared form of each statement shape is kept
// in a per-connection cache. A connection is used by one thread at a time; give each thread its
// own. While the database is held in the connection pool (JetConnectionPool), Close parks the
// SQLite handle with its statements and Open takes a parked one over. Every failure throws
// JetError.

#include "platform/jet/JetRecordset.h"
#include "platform/jet/JetSchemaReader.h"

#include <chrono>
#include <memory>
#include <string>

struct sqlite3;
struct JetOpenDatabase;
struct JetTranslation;

// Waits for another connection's lock, summed over every connection of the process.
struct JetBusyWaits
{
    long long waits = 0;  // statements that found the database locked and waited
    double seconds = 0.0; // time spent waiting in all
};

class JetConnection
{
public:
    static constexpr int kBusyTimeoutMs = 8000;
    // A connection checkpoints the WAL on its own once it holds this many pages (64 MB of 4 KB
    // pages), so that the WAL stays bounded; within that, a refresh pass writes without stopping
    // to checkpoint, and the connection pool checkpoints once at its end.
    static constexpr int kWalCheckpointPages = 16384;
    // A WAL file is cut back to this size whenever it is reset.
    static constexpr long long kWalSizeLimitBytes = 64LL << 20;

    JetConnection();
    ~JetConnection();
    JetConnection(const JetConnection&) = delete;
    JetConnection& operator=(const JetConnection&) = delete;

    // User and password are accepted as ADO takes them and not used.
    void Open(const std::string& connectionString, const std::string& user = {},
              const std::string& password = {});
    // Closing a closed connection does nothing.
    void Close();
    int State() const { return m_open ? kJetStateOpen : kJetStateClosed; }

    // How long a statement waits for another connection's write to finish before it fails with
    // kJetErrLocked (kBusyTimeoutMs unless changed; applies to the open connection).
    void SetBusyTimeout(int milliseconds);

    const std::string& ConnectionString() const { return m_connectionString; }
    const std::string& DataSource() const { return m_dataSource; }

    // Runs one statement; rows come back in an open recordset, anything else gives a closed one.
    // recordsAffected receives the rows an INSERT, UPDATE or DELETE changed (0 otherwise).
    JetRecordset Execute(const std::string& sql, long long* recordsAffected = nullptr);
    // Runs a statement translated beforehand (JetSqlTranslator) with the parameters it carries,
    // so that a caller holding the write lock spends no time on the text.
    JetRecordset Execute(const JetTranslation& translation, long long* recordsAffected = nullptr);
    JetRecordset OpenSchema(JetSchema schema, const std::string& tableName = {});
    // ADO's transaction methods. BeginTrans takes the write lock at once (waiting for other
    // writers within the busy time-out): a reader that became a writer later could only fail.
    // Their statements are prepared once per connection.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    // Key of the row the last successful INSERT on this connection added.
    long long LastInsertId() const;

    // For the layer's catalog: the open SQLite handle (throws when closed).
    sqlite3* Handle() const;

    // What waiting for locks has cost the process so far (the benchmarks read it).
    static JetBusyWaits BusyWaitTotals();

private:
    JetRowSet Run(const JetTranslation& translation, long long* recordsAffected);
    // Runs a statement without parameters or rows from the statement cache.
    void RunCached(const char* sql);
    // SQLite's own busy wait sleeps in steps of up to 100 ms, so that a short write of another
    // connection costs a waiting one far more than the write took; this one polls finely.
    static int WaitWhileBusy(void* connection, int attempt);

    // A new handle on the database, with its lock file and statement cache, waiting for locks on
    // this connection's account.
    std::unique_ptr<JetOpenDatabase> OpenDatabase(const std::string& path);

    std::unique_ptr<JetOpenDatabase> m_open;
    std::string m_poolKey;
    std::string m_connectionString;
    std::string m_dataSource;
    int m_busyTimeoutMs = kBusyTimeoutMs;
    std::chrono::steady_clock::time_point m_busySince;
};
