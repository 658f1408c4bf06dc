/*
 * Mounts a size-limited tmpfs over a folder inside a private mount namespace of the calling
 * thread; a failure leaves its reason in m_why, and the destructor unmounts only what was mounted.
 */
#include "tests/support/SmallTmpfs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>

namespace quenlark::test
{

namespace
{

// Gives the calling thread a mount namespace of its own, where nothing propagates back; once.
bool OwnMountNamespace(std::string& why)
{
    // thread_local: each thread unshares once, and a failure leaves done false, so the next call
    // tries again.
    thread_local bool done = false;
    if (done)
        return true;
    if (::unshare(CLONE_NEWNS) != 0)
    {
        why = std::string("unshare: ") + std::strerror(errno);
        return false;
    }
    // Without this, the tmpfs mount could propagate back to the namespace the process started in.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    {
        why = std::string("making / private: ") + std::strerror(errno);
        return false;
    }
    done = true;
    return true;
}

} // namespace

SmallTmpfs::SmallTmpfs(const std::string& folder, std::size_t bytes) : m_folder(folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    if (!OwnMountNamespace(m_why))
        return;
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
    {
        m_why = std::string("mount: ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

SmallTmpfs::~SmallTmpfs()
{
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

} // namespace quenlark::test
