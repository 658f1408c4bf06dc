/*
 * Adds the operations the engine does through the Jet layer's catalog and compactor rather than
 * through SQL: creating a database file, compacting one and swapping the copy into place, creating
 * a table shaped like another, and deleting a table. Each instance method clears the error first,
 * turns a JetError into the stored code and text through setJetError, prints a line for any other
 * exception, and then returns false. The path constructor builds a connection string with
 * connectionStringFor and opens it through setConnection. compactDatabase needs uDatabaseSwap's
 * claim before the compactor runs and its replace afterwards.
 */
#include "dbengine/uActiveXDataObjectExt.h"

#include "dbengine/uDatabaseSwap.h"
#include "foundation/files/CDiskFile.h"
#include "platform/jet/JetCatalog.h"
#include "platform/jet/JetCompactor.h"
#include "platform/jet/JetConnection.h"
#include "platform/jet/JetConnectionString.h"
#include "platform/jet/JetError.h"

#include <cstdio>
#include <filesystem>

namespace
{

void ReportUnexpected(const char* operation)
{
    // Prints the operation's name only and stores no error code or text, so the caller sees just
    // the false result.
    std::printf("Error occured in uActiveXDataObjectExt::%s....\n", operation);
    std::fflush(stdout);
}

// Whether two paths name one file (the second need not exist).
bool SameFile(const std::string& left, const std::string& right)
{
    std::error_code error;
    // The error_code overload reports failure instead of throwing, so an unreadable or missing
    // path gives false here rather than an exception.
    return std::filesystem::equivalent(left, right, error) && !error;
}

} // namespace

uActiveXDataObjectExt::uActiveXDataObjectExt() = default;

uActiveXDataObjectExt::uActiveXDataObjectExt(const CDiskFile* location, const char* databaseFile,
                                             const char* user, const char* password)
{
    CDiskFile path;
    if (location)
        path = *location;
    // A folder gets databaseFile appended (a null databaseFile appends ""), and a file path is
    // used as given.
    if (path.IsDirectory())
        path.AppendPathPart(databaseFile ? databaseFile : "");
    // A null location leaves path default-built, but this check still refuses it with the same
    // error as a missing file.
    if (!location || !path.IsFile())
    {
        setError(DbErrFileNotExist);
        return;
    }
    const CUtf8String connection = connectionStringFor(path.GetPath().GetString(), password);
    // m_connected records whether setConnection succeeded, and compactDatabase later reads it.
    m_connected = setConnection(connection.GetString(), databaseFile, user, password);
}

uActiveXDataObjectExt::~uActiveXDataObjectExt() = default;

CUtf8String uActiveXDataObjectExt::connectionStringFor(const char* path, const char* password)
{
    CUtf8String text;
    // For example, path "a.mdb" and password "pw" end the text with "Data Source=a.mdb;Jet
    // OLEDB:Database Password=pw;". A null or empty password leaves the password part out, and a
    // null path gives an empty Data Source.
    if (password && *password)
        text.Format("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Jet OLEDB:Database Password=%s;",
                    path ? path : "", password);
    else
        text.Format("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;", path ? path : "");
    return text;
}

bool uActiveXDataObjectExt::createDatabase(const char* connection)
{
    clearError();
    try
    {
        JetCatalog catalog;
        catalog.Create(connection ? connection : "");
        return true;
    }
    catch (const JetError& error)
    {
        setJetError(error);
    }
    catch (...)
    {
        ReportUnexpected("createDatabase");
    }
    return false;
}

bool uActiveXDataObjectExt::compactDatabase(const char* sourceConnection, const char* destinationConnection)
{
    clearError();
    try
    {
        const std::string source =
            JetConnectionString::Parse(sourceConnection ? sourceConnection : "").DataSource();
        const std::string destination =
            JetConnectionString::Parse(destinationConnection ? destinationConnection : "").DataSource();
        // Our own connection would hold the lock file and keep the swap away.
        if (m_connected && SameFile(dataSourcePath().GetString(), source))
            close();
        uDatabaseSwap swap(source, destination);
        // When claim fails, inUse picks the code: DbErrLocked for a held source, otherwise
        // DbErrQueryFailed, both with the swap's own error text.
        if (!swap.claim())
        {
            setError(swap.inUse() ? DbErrLocked : DbErrQueryFailed, swap.errorText().c_str());
            return false;
        }
        // The compactor gets the original connection strings, not the parsed paths, so passwords
        // and other options reach it.
        JetCompactor::CompactDatabase(sourceConnection, destinationConnection);
        // The compaction has already run when replace fails, and the swap's text explains why.
        if (!swap.replace())
        {
            setError(DbErrQueryFailed, swap.errorText().c_str());
            return false;
        }
        return true;
    }
    catch (const JetError& error)
    {
        setJetError(error);
    }
    catch (...)
    {
        ReportUnexpected("compactDatabase");
    }
    return false;
}

long long uActiveXDataObjectExt::freePageCount(const char* connection)
{
    try
    {
        // Any exception, JetError included, becomes -1 and no error is stored, since the method is
        // static and has no object.
        return JetCompactor::FreePages(connection ? connection : "");
    }
    catch (...)
    {
        return -1;
    }
}

bool uActiveXDataObjectExt::createTable(const char* newTable, const char* templateTable)
{
    clearError();
    JetConnection* connection = requireConnection();
    if (!connection)
        return false;
    try
    {
        JetCatalog catalog(*connection);
        catalog.CreateTableLike(newTable ? newTable : "", templateTable ? templateTable : "");
        return true;
    }
    catch (const JetError& error)
    {
        setJetError(error);
    }
    catch (...)
    {
        ReportUnexpected("createTable");
    }
    return false;
}

bool uActiveXDataObjectExt::deleteTable(const char* table)
{
    clearError();
    std::list<CUtf8String> names;
    // Listing the tables first opens the connection on demand, and a failed listing keeps its own
    // error.
    if (!getTableNames(names))
        return false;
    bool found = false;
    for (const CUtf8String& name : names)
        found = found || name.EqualsNoCase(table);
    if (!found)
    {
        // An unknown table is refused before the catalog is touched.
        setError(DbErrCanNotDeleteTable);
        return false;
    }
    JetConnection* connection = requireConnection();
    if (!connection)
        return false;
    try
    {
        JetCatalog catalog(*connection);
        catalog.DeleteTable(table ? table : "");
        return true;
    }
    catch (const JetError& error)
    {
        setJetError(error);
    }
    catch (...)
    {
        ReportUnexpected("deleteTable");
    }
    return false;
}
