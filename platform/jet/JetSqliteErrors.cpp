/*
 * Maps SQLite result codes to the layer's JetError, throws that error for failed calls, makes file
 * paths absolute before SQLite sees them, and sets the library up once per process. JetCheckSqlite
 * builds its error with JetErrorFromSqlite, so each failure goes through the same mapping.
 */
#include "platform/jet/JetSqliteErrors.h"

#include <sqlite3.h>

#include <filesystem>
#include <mutex>

JetError JetErrorFromSqlite(int resultCode, const std::string& message)
{
    JetHresult code = kJetErrFail;
    // Only the primary code in the low byte is compared, so an extended code such as
    // SQLITE_CONSTRAINT_UNIQUE (2067, low byte 19) still lands on the constraint case.
    switch (resultCode & 0xff)
    {
    case SQLITE_CONSTRAINT:
        code = kJetErrIntegrity;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        code = kJetErrLocked;
        break;
    case SQLITE_NOMEM:
        code = kJetErrOutOfMemory;
        break;
    case SQLITE_MISMATCH:
        code = kJetErrTypeMismatch;
        break;
    case SQLITE_ERROR:
        // rfind at position 0 is a prefix test: "no such table: t" gives kJetErrNoTable, "table t
        // already exists" gives kJetErrTableExists, and any other generic error is a command
        // error.
        code = message.rfind("no such table", 0) == 0 ? kJetErrNoTable
               : message.rfind("table ", 0) == 0 && message.find("already exists") != std::string::npos
                   ? kJetErrTableExists
                   : kJetErrCommand;
        break;
    default:
        break;
    }
    return JetError(code, kJetProviderSource, message);
}

void JetCheckSqlite(sqlite3* db, int resultCode)
{
    if (resultCode == SQLITE_OK || resultCode == SQLITE_ROW || resultCode == SQLITE_DONE)
        return;
    // Without a connection the message comes from the result code alone.
    throw JetErrorFromSqlite(resultCode, db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode));
}

std::string JetSqlitePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // When the path cannot be made absolute, it is handed on unchanged.
    return error ? path : absolute.string();
}

void JetPrepareSqliteLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Refused (harmlessly) when something else in the process initialised the
        // library first.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_initialize();
    });
}
