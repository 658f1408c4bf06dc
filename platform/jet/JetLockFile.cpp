#include "platform/jet/JetLockFile.h"

#include "platform/jet/JetError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct Holder
{
    int fd = -1;
    int references = 0;
    std::string lockPath;
};

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, Holder>& Registry()
{
    static std::map<std::string, Holder> holders;
    return holders;
}

// Opens the lock file with a shared lock on the file that is really at the path: another
// process may have removed it between our open and our lock, and then we try again.
int JoinLockFile(const std::string& lockPath)
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            throw JetError(kJetErrFail, "JetLockFile",
                           "Could not create the lock file '" + lockPath + "': " + std::strerror(errno));
        int rc;
        do
            rc = flock(fd, LOCK_SH);
        while (rc != 0 && errno == EINTR);
        struct stat opened = {};
        struct stat named = {};
        if (rc == 0 && fstat(fd, &opened) == 0 && stat(lockPath.c_str(), &named) == 0 &&
            opened.st_ino == named.st_ino && opened.st_dev == named.st_dev)
            return fd;
        close(fd);
    }
    throw JetError(kJetErrFail, "JetLockFile", "Could not hold the lock file '" + lockPath + "'.");
}

} // namespace

std::string JetLockFile::PathFor(const std::string& databasePath)
{
    const std::size_t slash = databasePath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = databasePath.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return databasePath + ".ldb";
    return databasePath.substr(0, dot) + ".ldb";
}

std::string JetLockFile::KeyFor(const std::string& databasePath)
{
    char resolved[PATH_MAX];
    return realpath(databasePath.c_str(), resolved) ? std::string(resolved) : databasePath;
}

JetLockFile::JetLockFile(const std::string& databasePath) : m_key(KeyFor(databasePath))
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    Holder& holder = Registry()[m_key];
    if (holder.references == 0)
    {
        try
        {
            // Beside the file as it was named (a linked database keeps its lock file where
            // the compaction looks for it); the canonical path only identifies the database.
            std::error_code error;
            const std::string named = std::filesystem::absolute(databasePath, error).string();
            holder.lockPath = PathFor(error ? databasePath : named);
            holder.fd = JoinLockFile(holder.lockPath);
        }
        catch (...)
        {
            Registry().erase(m_key);
            throw;
        }
    }
    ++holder.references;
    m_lockPath = holder.lockPath;
}

JetLockFile::~JetLockFile()
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    auto found = Registry().find(m_key);
    if (found == Registry().end() || --found->second.references > 0)
        return;
    Holder& holder = found->second;
    // Only the last holder anywhere gets the exclusive lock; it removes the file while holding it.
    if (flock(holder.fd, LOCK_EX | LOCK_NB) == 0)
        unlink(holder.lockPath.c_str());
    close(holder.fd);
    Registry().erase(found);
}
