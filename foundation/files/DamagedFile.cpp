/*
 * Tries up to 100 candidate names beside the file, in order, and renames the file to the first one
 * nothing occupies, reporting either the kept path or a formatted reason.
 */
#include "foundation/files/DamagedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{

constexpr const char* kSuffix = ".bad";
constexpr int kMaxCopies = 100;

} // namespace

bool SetAsideDamagedFile(const char* path, CUtf8String& keptPath, CUtf8String* error)
{
    keptPath.Empty();
    for (int copy = 1; copy <= kMaxCopies; ++copy)
    {
        CUtf8String candidate(path);
        candidate << kSuffix;
        if (copy > 1)
            candidate << "." << copy;
        struct stat existing = {};
        // lstat is used rather than stat, so a dangling link or any other entry at the candidate
        // counts as taken and the next number is tried.
        if (::lstat(candidate.GetString(), &existing) == 0)
            continue;
        if (std::rename(path, candidate.GetString()) != 0)
        {
            if (error != nullptr)
                error->Format("Cannot rename \"%s\" to \"%s\": %s", path, candidate.GetString(),
                              std::strerror(errno));
            return false;
        }
        keptPath = candidate;
        return true;
    }
    if (error != nullptr)
        error->Format("Cannot set \"%s\" aside: too many damaged copies beside it", path);
    return false;
}
