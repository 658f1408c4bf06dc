#pragma once

// Where and how the main window first appears, always wholly inside the work area of a screen (the
// screen less its panels). With a stored rectangle (width and height both non-zero) the window
// takes it, and starts minimised when nStartupMode says so; without one it opens normally at a
// default size centred on the first screen, whatever nStartupMode says.
//
// A stored rectangle that lies within a work area is used as it is. One that runs off goes to the
// screen it overlaps most and is moved just far enough to lie wholly inside that work area, shrunk
// only where it is larger than the area. One that overlaps no screen any more (a screen unplugged,
// a smaller desktop) comes back centred on the first screen.

#include "settings/CConfig.h"

#include <vector>

struct CStartPlacement
{
    // nStartupMode: the window starts minimised (to the tray when there is one).
    static constexpr int kStartupMinimised = 1;
    // The first start's size, where the work area leaves room for it.
    static constexpr int kDefaultWidth = 1024;
    static constexpr int kDefaultHeight = 720;
    // The most of the work area the first start's size takes each way, in percent: the desktop's
    // frame around the window needs room too.
    static constexpr int kDefaultShare = 90;

    // `workAreas`: the screens' work areas, the first screen first; none known keeps the stored
    // rectangle as it is and leaves a first start to the desktop.
    static CStartPlacement Choose(const CWindowRect& stored, int startupMode,
                                  const std::vector<CWindowRect>& workAreas);

    bool placed = false; // the window is put at `rect`
    CWindowRect rect;
    bool minimised = false; // shown, then minimised
};
