/*
 * Exports the two entry points a host finds by name: GetInfo describes the SQLite engine and its
 * capability bits, and InitByPath builds the engine object that the host then drives through
 * CDbEngineBase.
 */
#include "dbengine/DbEnginePlugin.h"

#include "dbengine/uActiveXDataObjectExt.h"
#include "foundation/files/CDiskFile.h"

#include <cstdio>
#include <new>
#include <sqlite3.h>

#define DBKESTREL_EXPORT __attribute__((visibility("default")))

namespace
{

const char kInfoFormat[] = "SQLite database (Jet SQL layer 1.0 & SQLite %s Engine);\n"
                           "SQLite is a public-domain database engine, see https://sqlite.org.\n"
                           "Available on Linux with the SQLite 3 library installed.";

} // namespace

extern "C" DBKESTREL_EXPORT const char* GetInfo(int* flags)
{
    // Built once: every call returns the same text.
    static char info[sizeof kInfoFormat + 32];
    // A function-local static initialiser runs once. The 32 spare bytes hold the version text, and
    // snprintf cuts off anything longer.
    static const bool filled = (std::snprintf(info, sizeof info, kInfoFormat, sqlite3_libversion()), true);
    (void)filled;
    // Sets only bit 1: the engine takes a password but no user name.
    if (flags)
        *flags = 2;
    return info;
}

extern "C" DBKESTREL_EXPORT CDbEngineBase* InitByPath(const CDiskFile* location, const char* databaseFile,
                                                      const char* user, const char* password)
{
    try
    {
        return new uActiveXDataObjectExt(location, databaseFile, user, password);
    }
    catch (const std::bad_alloc&)
    {
        // Only an allocation failure becomes null, as the PfnInitByPath contract states.
        return nullptr;
    }
}

static_assert(sizeof(&GetInfo) == sizeof(PfnGetInfo));
