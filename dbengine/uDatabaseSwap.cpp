#include "dbengine/uDatabaseSwap.h"

#include "platform/jet/JetLockFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

// Size of a file, -1 when there is none.
long long FileSize(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// A rename is durable only once its folder is written.
void SyncFolderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        fsync(fd);
        close(fd);
    }
}

} // namespace

uDatabaseSwap::uDatabaseSwap(std::string database, std::string copy)
    : m_database(std::move(database)), m_copy(std::move(copy))
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(m_database, error);
    // Where the connections put it: beside the database as it is named.
    m_lockPath = JetLockFile::PathFor(error ? m_database : absolute.string());
}

uDatabaseSwap::~uDatabaseSwap()
{
    if (m_lockFd < 0)
        return;
    // Removed while still locked: a connection waiting for it then finds it gone and makes its own.
    unlink(m_lockPath.c_str());
    close(m_lockFd);
}

bool uDatabaseSwap::fail(const std::string& text)
{
    m_errorText = text;
    return false;
}

bool uDatabaseSwap::claim()
{
    if (m_lockFd >= 0)
        return true;
    std::error_code error;
    if (std::filesystem::equivalent(m_database, m_copy, error))
        return fail("The compacted copy cannot be the database itself.");
    const int fd = open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    m_inUse = fd < 0 && errno == EEXIST;
    if (m_inUse)
        return fail("The database '" + m_database + "' is in use: its lock file '" + m_lockPath +
                    "' exists.");
    if (fd < 0)
        return fail("Could not create the lock file '" + m_lockPath + "': " + std::strerror(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        // A connection joined the file between its creation and our lock: it is theirs now.
        close(fd);
        m_inUse = true;
        return fail("The database '" + m_database + "' is in use: its lock file '" + m_lockPath +
                    "' exists.");
    }
    m_lockFd = fd;
    return true;
}

bool uDatabaseSwap::replace()
{
    if (m_lockFd < 0)
        return fail("The database '" + m_database + "' was not claimed for the swap.");
    auto refuse = [this](const std::string& text) {
        unlink(m_copy.c_str());
        return fail(text);
    };
    if (FileSize(m_copy) <= 0)
        return refuse("The compacted copy '" + m_copy + "' is missing or empty.");
    // Committed pages still in the write-ahead log belong to the old file: put beside the new one
    // they would be applied to it. Nobody has the database open now, so a log with pages is one a
    // crash left; the next connection will fold it in.
    const std::string log = m_database + "-wal";
    if (FileSize(log) > 0)
        return refuse("The database '" + m_database + "' has a write-ahead log to recover first.");
    unlink(log.c_str());
    unlink((m_database + "-shm").c_str());
    if (rename(m_copy.c_str(), m_database.c_str()) != 0)
        return refuse("Could not put '" + m_copy + "' in the place of '" + m_database +
                      "': " + std::strerror(errno));
    SyncFolderOf(m_database);
    return true;
}
