#pragma once

// What an open connection holds of its database: the SQLite handle, the prepared statements of
// that handle and the ".ldb" lock file, closed in that order (the lock file last, so that its
// absence always means nobody has the database open). A connection owns one while open; the
// connection pool keeps one between connections.

#include <sys/types.h>

#include <memory>

struct sqlite3;
class JetLockFile;
class JetStatementCache;

struct JetOpenDatabase
{
    JetOpenDatabase();
    ~JetOpenDatabase();
    JetOpenDatabase(const JetOpenDatabase&) = delete;
    JetOpenDatabase& operator=(const JetOpenDatabase&) = delete;

    std::unique_ptr<JetLockFile> lockFile;
    sqlite3* db = nullptr;
    std::unique_ptr<JetStatementCache> cache;
    // The file opened, so that a handle is never taken over for another file now at its path.
    dev_t device = 0;
    ino_t inode = 0;
};
