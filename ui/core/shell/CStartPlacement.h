#pragma once

// Where and how the main window first appears. With a stored rectangle (width and height both
// non-zero) the window takes it, and starts minimised when nStartupMode says so; without one it
// opens normally wherever the desktop puts it, whatever nStartupMode says.
//
// A stored rectangle may lie where no screen is any more (a screen unplugged, a smaller desktop).
// The window keeps its place while a band along its top, where the user grabs it, lies on a screen
// far enough to be grabbed; otherwise it comes back centred on the first screen, no larger than
// that screen.

#include "settings/CConfig.h"

#include <vector>

struct CStartPlacement
{
    // nStartupMode: the window starts minimised (to the tray when there is one).
    static constexpr int kStartupMinimised = 1;
    // The part of the top band that must lie on one screen, in pixels each way.
    static constexpr int kGrip = 40;

    // `screens`: the screens' rectangles, the first screen first; none known keeps the stored
    // rectangle as it is.
    static CStartPlacement Choose(const CWindowRect& stored, int startupMode,
                                  const std::vector<CWindowRect>& screens);

    bool placed = false; // the window is put at `rect`
    CWindowRect rect;
    bool minimised = false; // shown, then minimised
};
