#pragma once

// The engine with the operations that need more than SQL: creating a database file, compacting
// one, creating a table shaped like another and deleting a table (the Jet layer's catalog and
// compactor). This is the class the plug-in hands out and the feed store embeds.

#include "dbengine/uActiveXDataObject.h"

class CDiskFile;

class uActiveXDataObjectExt : public uActiveXDataObject
{
public:
    uActiveXDataObjectExt();
    // Opens the database at `location` (a folder, to which `databaseFile` is appended, or the file
    // itself). A path that is no existing file leaves the object unconnected with error 2.
    uActiveXDataObjectExt(const CDiskFile* location, const char* databaseFile, const char* user,
                          const char* password);
    ~uActiveXDataObjectExt() override;

    // A new, empty database file at the connection string's Data Source (refused when it exists).
    bool createDatabase(const char* connection) override;
    // Compacts the source into the destination (which must not exist) and puts the copy in the
    // source's place with an atomic rename. Refused, with the source untouched and no destination
    // left behind, while the source's ".ldb" lock file exists (another connection has it open;
    // this object's own connection to it is closed first).
    bool compactDatabase(const char* sourceConnection, const char* destinationConnection) override;
    bool createTable(const char* newTable, const char* templateTable) override;
    bool deleteTable(const char* table) override;

    // Pages of the database at the connection string's Data Source that hold nothing, which a
    // compaction would give back; -1 when the file cannot be read.
    static long long freePageCount(const char* connection);

    // "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;" and, with a non-empty password,
    // "Jet OLEDB:Database Password=<password>;".
    static CUtf8String connectionStringFor(const char* path, const char* password);
};
