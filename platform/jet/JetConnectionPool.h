#pragma once

// Connections kept open between their users. While a JetConnectionPool::Hold on a database lives,
// a connection to it that closes is parked (its SQLite handle with the prepared statements and
// the lock file) and the next connection opened on that database takes it over: a refresh pass,
// whose feed jobs each open and close a connection of their own, opens the file and prepares its
// statements a few times instead of once per feed. A parked connection serves one connection at a
// time and is handed over clean (no transaction open).
//
// A list database is written all through a pass, so its WAL is not checkpointed while the pass
// runs (connections checkpoint on their own only past JetConnection::kWalCheckpointPages). When
// the last Hold on a database goes, the WAL is checkpointed and truncated on a parked connection
// and every parked connection is closed: the database is then closed as before, and its lock
// file gone, unless a connection still uses it.

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

struct JetOpenDatabase;

class JetConnectionPool
{
public:
    // Connections parked per database at most (a pass runs at most 8 jobs at once); further ones
    // close.
    static constexpr std::size_t kMaxParked = 8;
    // How long the closing checkpoint waits for readers and writers of other connections before
    // it leaves the rest of the work to the next checkpoint.
    static constexpr int kCheckpointWaitMs = 1000;

    class Hold
    {
    public:
        // The database as JetConnection::Open names it (a Jet connection string).
        explicit Hold(const std::string& connectionString);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        std::string m_key;
    };

    // For JetConnection: a parked connection of the database (key as JetLockFile::KeyFor gives
    // it) that opened the file now at the path, or null. Parked ones of another file are closed.
    static std::unique_ptr<JetOpenDatabase> Take(const std::string& key, dev_t device, ino_t inode);
    // For JetConnection::Close: parks the connection while the database is held and room is
    // left, and closes it otherwise. An open transaction is rolled back first.
    static void Release(const std::string& key, std::unique_ptr<JetOpenDatabase> open);
    // Connections parked now for the database (for tests).
    static std::size_t ParkedCount(const std::string& key);
};
