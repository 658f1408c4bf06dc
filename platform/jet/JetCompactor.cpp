/*
 * Writes a compacted copy of one database file to a new file with VACUUM INTO, and counts a
 * database's free pages. CompactDatabase checks that the source is a regular file, claims the
 * destination with an exclusive create, has a read-only handle vacuum into it, and syncs the
 * result to disk. On any failure after the claim it removes the file it created. FreePages opens
 * the source read-only the same way and reads its freelist count.
 */
#include "platform/jet/JetCompactor.h"

#include "platform/jet/JetConnectionString.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetSqliteErrors.h"
#include "platform/jet/JetSqliteStatement.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char kSource[] = "JetCompactor";

// Lets unique_ptr close a handle; sqlite3_close_v2 defers the close while statements on it are
// still unfinalized.
struct DatabaseCloser
{
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

std::unique_ptr<sqlite3, DatabaseCloser> OpenReadOnly(const std::string& source)
{
    JetPrepareSqliteLibrary();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(JetSqlitePath(source).c_str(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before rc is checked: sqlite3_open_v2 can give a handle even when it fails, and the
    // wrapper closes it when the throw unwinds.
    std::unique_ptr<sqlite3, DatabaseCloser> db(raw);
    if (rc != SQLITE_OK)
        throw JetError(kJetErrFail, kSource, "Could not open '" + source + "': " + sqlite3_errstr(rc));
    // A read that meets a writer's lock waits up to 8000 ms before it fails.
    sqlite3_busy_timeout(db.get(), 8000);
    return db;
}

void WriteCompactedCopy(const std::string& source, const std::string& destination)
{
    const std::unique_ptr<sqlite3, DatabaseCloser> db = OpenReadOnly(source);
    // The destination path is bound as a parameter, so the file name needs no quoting inside the
    // SQL text.
    JetSqliteStatement vacuum(db.get(), "VACUUM INTO ?1");
    vacuum.BindText(1, JetSqlitePath(destination));
    vacuum.Step();
}

} // namespace

void JetCompactor::CompactDatabase(const std::string& sourceConnection,
                                   const std::string& destinationConnection)
{
    const std::string source = JetConnectionString::Parse(sourceConnection).DataSource();
    const std::string destination = JetConnectionString::Parse(destinationConnection).DataSource();
    struct stat info = {};
    // A directory or other non-regular file is reported the same as a missing one.
    if (stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw JetError(kJetErrFail, kSource, "Could not find file '" + source + "'.");

    // Claim the destination name first: nobody else's file may be overwritten or, on failure,
    // removed. VACUUM INTO accepts an empty file.
    int fd = open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST)
        throw JetError(kJetErrFail, kSource, "Database '" + destination + "' already exists.");
    if (fd < 0)
        throw JetError(kJetErrFail, kSource,
                       "Could not create '" + destination + "': " + std::strerror(errno));
    // Only the claim is needed here; the file stays empty for VACUUM INTO to fill.
    close(fd);
    try
    {
        WriteCompactedCopy(source, destination);
        // The copy replaces the source next: it must be on disk before that.
        fd = open(destination.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fsync(fd) != 0)
        {
            const int error = errno;
            if (fd >= 0)
                close(fd);
            throw JetError(kJetErrFail, kSource,
                           "Could not write '" + destination + "': " + std::strerror(error));
        }
        close(fd);
    }
    catch (...)
    {
        // Only a file this call created can be removed here, since an existing destination makes
        // the exclusive open fail before the try is entered.
        unlink(destination.c_str());
        throw;
    }
}

long long JetCompactor::FreePages(const std::string& connection)
{
    const std::string source = JetConnectionString::Parse(connection).DataSource();
    struct stat info = {};
    if (stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw JetError(kJetErrFail, kSource, "Could not find file '" + source + "'.");
    const std::unique_ptr<sqlite3, DatabaseCloser> db = OpenReadOnly(source);
    JetSqliteStatement count(db.get(), "PRAGMA freelist_count");
    return count.Step() ? count.Integer(0) : 0;
}
