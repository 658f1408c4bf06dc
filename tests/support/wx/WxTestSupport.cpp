/*
 * Holds helpers shared by the window tests: a per-process temporary home for the desktop folders,
 * an event-pumping wait, pixel counting on screenshots, and a screenshot retry loop driven through
 * the program's command channel. The folder's path is kept in a function-local static.
 * RemoveTemporaryDesktopFolders therefore deletes only what UseTemporaryDesktopFolders created,
 * and does nothing when creation failed.
 */
#include "tests/support/wx/WxTestSupport.h"

#include "tests/support/ProgramUnderTest.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace quenlark::test
{

namespace
{
std::string& DesktopFolder()
{
    // Empty until a temporary folder has been made.
    static std::string folder;
    return folder;
}
} // namespace

void UseTemporaryDesktopFolders()
{
    const char* temp = std::getenv("TMPDIR");
    // For example, TMPDIR=/scratch gives /scratch/quenlark-desktop-XXXXXX, and an unset or empty
    // TMPDIR falls back to /tmp. mkdtemp then replaces the six X's in place.
    std::string pattern =
        std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/quenlark-desktop-XXXXXX";
    // When the folder cannot be made, the environment is left untouched and removal later does
    // nothing.
    if (mkdtemp(pattern.data()) == nullptr)
        return;
    DesktopFolder() = pattern;
    for (const char* name : {"home", "config", "data", "cache", "runtime"})
        std::filesystem::create_directories(pattern + "/" + name);
    // The XDG base directory rules require the runtime folder to be owner-only (0700).
    std::filesystem::permissions(pattern + "/runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("HOME", (pattern + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (pattern + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (pattern + "/runtime").c_str(), 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
}

void RemoveTemporaryDesktopFolders()
{
    if (DesktopFolder().empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(DesktopFolder(), ignored);
}

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        // The condition is checked before the deadline, so one that already holds returns true
        // even with a zero limit.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Handles queued events and yields to the loop, then sleeps 5 ms so the wait does not
        // spin.
        wxTheApp->ProcessPendingEvents();
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int CountPixels(const wxImage& image, const wxRect& region,
                const std::function<bool(unsigned char, unsigned char, unsigned char)>& test)
{
    // Clipping first keeps GetRed and the others inside the image. GetRight and GetBottom are
    // inclusive, hence the +1. For example, region (-5,-5,10,10) on a 100x100 image becomes
    // (0,0,5,5), or 25 pixels.
    const wxRect clipped = region.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    int count = 0;
    for (int y = clipped.y; y < clipped.GetBottom() + 1; ++y)
        for (int x = clipped.x; x < clipped.GetRight() + 1; ++x)
            if (test(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)))
                ++count;
    return count;
}

bool NearColour(unsigned char r, unsigned char g, unsigned char b, unsigned char wantR, unsigned char wantG,
                unsigned char wantB, int tolerance)
{
    // The channels are promoted to int before subtracting, so a difference can be negative and abs
    // applies. For example, 200 against a wanted 180 is 20, which passes the default tolerance of
    // 24.
    return std::abs(r - wantR) <= tolerance && std::abs(g - wantG) <= tolerance &&
           std::abs(b - wantB) <= tolerance;
}

bool IsDark(unsigned char r, unsigned char g, unsigned char b)
{
    return r < 96 && g < 96 && b < 96;
}

bool ShotUntil(ProgramUnderTest& program, const std::string& path,
               const std::function<bool(const wxImage&)>& test, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do
    {
        // Each round queues one screenshot command, then waits until the program has handled every
        // command given so far. A failed wait ends the loop at once.
        program.AddCommand("shot frame " + path);
        if (!program.WaitForCommands(program.GetCommandCount(), limit))
            return false;
        wxImage image;
        // A picture that cannot be loaded, or that fails the test, leads to another shot while the
        // deadline allows. The do-while takes at least one shot even with a zero limit.
        if (image.LoadFile(path, wxBITMAP_TYPE_PNG) && test(image))
            return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

} // namespace quenlark::test
