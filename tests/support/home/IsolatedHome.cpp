// Every test process runs in a home of its own: the program writes desktop files (file
// associations, autostart entries), its registry store and WebKit's caches below HOME and the XDG
// folders, and a test must never touch the account of the person running it. Linked into every
// test executable as an object file, so it runs before main whatever the test does.

#include "tests/support/TempDir.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

struct IsolatedHome
{
    IsolatedHome()
    {
        const std::string& root = m_folder.Path();
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    }

    quenlark::test::TempDir m_folder;
};

const IsolatedHome g_isolatedHome;

} // namespace
