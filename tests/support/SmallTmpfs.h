#pragma once

#include <cstddef>
#include <string>

namespace quenlark::test
{

// A full disk on demand: a tmpfs of `bytes` mounted over `folder` (created when missing) for the
// life of the object. It is mounted in a mount namespace of the calling thread's own, so nothing
// outside the test sees it and nothing stays mounted when the test dies. Where the test may not
// mount (no CAP_SYS_ADMIN), Mounted() is false and Why() says why: the test skips that case.
class SmallTmpfs
{
public:
    SmallTmpfs(const std::string& folder, std::size_t bytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Why() const { return m_why; }

private:
    std::string m_folder;
    bool m_mounted = false;
    std::string m_why;
};

} // namespace quenlark::test
