/*
 * Keeps idle SQLite handles for databases that callers hold across many connections. A Hold counts
 * holders per lock-file key; while any holder remains, Release parks a clean handle (up to
 * kMaxParked) and Take gives back one whose device and inode match the file now on disk. When the
 * last Hold ends, the parked handles leave the map, one of them checkpoints and truncates the WAL,
 * and all are closed. One mutex guards the map, and handles are closed or checkpointed only after
 * it is released.
 */
#include "platform/jet/JetConnectionPool.h"

#include "platform/jet/JetConnectionString.h"
#include "platform/jet/JetLockFile.h"
#include "platform/jet/JetOpenDatabase.h"

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <vector>

namespace
{

struct Database
{
    int holds = 0;
    std::vector<std::unique_ptr<JetOpenDatabase>> parked;
};

std::mutex g_mutex;
std::map<std::string, Database> g_databases;

// Nothing of the last user may carry over: no transaction, no statement half run.
bool IsClean(sqlite3* db)
{
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr); statement;
         statement = sqlite3_next_stmt(db, statement))
        if (sqlite3_stmt_busy(statement))
            return false;
    return sqlite3_get_autocommit(db) != 0;
}

} // namespace

JetConnectionPool::Hold::Hold(const std::string& connectionString)
    : m_key(JetLockFile::KeyFor(JetConnectionString::Parse(connectionString).DataSource()))
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_databases[m_key].holds;
}

JetConnectionPool::Hold::~Hold()
{
    std::vector<std::unique_ptr<JetOpenDatabase>> closing;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        const auto found = g_databases.find(m_key);
        // Only the holder whose release brings the count to zero goes on; a key with no entry is
        // left alone.
        if (found == g_databases.end() || --found->second.holds > 0)
            return;
        closing = std::move(found->second.parked);
        g_databases.erase(found);
    }
    // Outside the lock: the checkpoint writes the pass's pages into the database file.
    if (!closing.empty())
    {
        // One handle is enough, as the checkpoint works on the WAL file they share. All parked
        // handles close when closing goes out of scope.
        sqlite3* db = closing.front()->db;
        sqlite3_busy_timeout(db, kCheckpointWaitMs);
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
}

std::unique_ptr<JetOpenDatabase> JetConnectionPool::Take(const std::string& key, dev_t device, ino_t inode)
{
    std::vector<std::unique_ptr<JetOpenDatabase>> stale;
    std::unique_ptr<JetOpenDatabase> taken;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        const auto found = g_databases.find(key);
        if (found == g_databases.end())
            return nullptr;
        std::vector<std::unique_ptr<JetOpenDatabase>>& parked = found->second.parked;
        // Handles are tried from the most recently parked. Any with another device or inode belong
        // to a file since replaced; they go to stale and are closed when the function returns,
        // after the mutex is released.
        while (!parked.empty() && !taken)
        {
            std::unique_ptr<JetOpenDatabase> candidate = std::move(parked.back());
            parked.pop_back();
            if (candidate->device == device && candidate->inode == inode)
                taken = std::move(candidate);
            else
                stale.push_back(std::move(candidate));
        }
    }
    return taken;
}

void JetConnectionPool::Release(const std::string& key, std::unique_ptr<JetOpenDatabase> open)
{
    // A handle that is missing, or that leaves a transaction or running statement behind, is not
    // parked; returning destroys it.
    if (!open || !open->db || !IsClean(open->db))
        return;
    // The handler points at the connection that is closing.
    sqlite3_busy_handler(open->db, nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        const auto found = g_databases.find(key);
        // Without a Hold for this key, or with kMaxParked already parked, the handle is closed
        // instead.
        if (found != g_databases.end() && found->second.parked.size() < kMaxParked)
        {
            found->second.parked.push_back(std::move(open));
            return;
        }
    }
    // Closed outside the lock: the last connection of a database checkpoints as it closes.
    open.reset();
}

std::size_t JetConnectionPool::ParkedCount(const std::string& key)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = g_databases.find(key);
    return found == g_databases.end() ? 0 : found->second.parked.size();
}
