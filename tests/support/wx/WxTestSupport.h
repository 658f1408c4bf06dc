#pragma once

// What window tests share: a temporary home for the desktop's folders, running the event loop
// until a condition holds, and reading screenshots by regions.

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <chrono>
#include <functional>
#include <string>

namespace quenlark::test
{

class ProgramUnderTest;

// Points HOME and the XDG folders of this process (and the programs it starts) at a fresh
// temporary folder, and turns WebKit's GPU compositing off.
void UseTemporaryDesktopFolders();
void RemoveTemporaryDesktopFolders();

// Runs the toolkit's event loop until the condition holds or the limit passes; whether it held.
bool PumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(30));

// Pixels of the region (clipped to the image) whose colour passes the test.
int CountPixels(const wxImage& image, const wxRect& region,
                const std::function<bool(unsigned char r, unsigned char g, unsigned char b)>& test);
// Whether a colour is within `tolerance` of (r, g, b) in every channel.
bool NearColour(unsigned char r, unsigned char g, unsigned char b, unsigned char wantR, unsigned char wantG,
                unsigned char wantB, int tolerance = 24);
// Dark pixels, as text draws them on a light background.
bool IsDark(unsigned char r, unsigned char g, unsigned char b);

// Has the program take screenshots of its window into `path` until one passes the test (the
// screen follows the program's state a little later); false when none did within the limit.
bool ShotUntil(ProgramUnderTest& program, const std::string& path,
               const std::function<bool(const wxImage&)>& test, std::chrono::seconds limit);

} // namespace quenlark::test
