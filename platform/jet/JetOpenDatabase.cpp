#include "platform/jet/JetOpenDatabase.h"

#include "platform/jet/JetLockFile.h"
#include "platform/jet/JetStatementCache.h"

#include <sqlite3.h>

JetOpenDatabase::JetOpenDatabase() = default;

JetOpenDatabase::~JetOpenDatabase()
{
    cache.reset();
    if (db)
        sqlite3_close_v2(db);
    // Only after the database is really closed: the lock file's absence says nobody uses it.
    lockFile.reset();
}
