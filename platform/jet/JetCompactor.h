#pragma once

// Jet's compaction, in the manner of JRO: a compacted copy of a database written to a new file.
// The source is opened read-only and never changed; the destination must not exist. Putting the
// copy in place of the source is the caller's work. Errors throw JetError.

#include <string>

class JetCompactor
{
public:
    static void CompactDatabase(const std::string& sourceConnection,
                                const std::string& destinationConnection);
    // Pages of the database that hold nothing (what a compaction would give back), read without
    // taking the database's lock file.
    static long long FreePages(const std::string& connection);
};
