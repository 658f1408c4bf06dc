/*
 * Chooses the main window's first rectangle from a stored one and the screens' work areas. Choose
 * handles the first start itself. Otherwise it picks the work area that Overlap finds the stored
 * rectangle covering most. It then either moves the rectangle into that area or centres it on the
 * first area. Both paths shrink the rectangle first so that it fits.
 */
#include "ui/core/shell/CStartPlacement.h"

#include <algorithm>
#include <cstdint>

namespace
{

// The area two rectangles share, 0 when they do not meet. Wide enough for any pair of screens.
std::int64_t Overlap(const CWindowRect& a, const CWindowRect& b)
{
    // For example, a at (0,0) sized 100×100 and b at (50,50) sized 100×100 share 50×50 = 2500.
    const std::int64_t width =
        std::min<std::int64_t>(std::int64_t{a.left} + a.width, std::int64_t{b.left} + b.width) -
        std::max(a.left, b.left);
    const std::int64_t height =
        std::min<std::int64_t>(std::int64_t{a.top} + a.height, std::int64_t{b.top} + b.height) -
        std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// `rect`'s size within `area`'s, each side no longer than the area's.
CWindowRect ShrunkTo(const CWindowRect& rect, const CWindowRect& area)
{
    CWindowRect shrunk = rect;
    // The position stays as it is; the callers set it.
    shrunk.width = std::min(rect.width, area.width);
    shrunk.height = std::min(rect.height, area.height);
    return shrunk;
}

CWindowRect CentredOn(const CWindowRect& window, const CWindowRect& area)
{
    CWindowRect rect = ShrunkTo(window, area);
    // A 1024×720 window on a 1920×1040 area at (0,0) lands at (448, 160).
    rect.left = area.left + (area.width - rect.width) / 2;
    rect.top = area.top + (area.height - rect.height) / 2;
    return rect;
}

// Moved the least distance that brings all of it inside `area`.
CWindowRect MovedInto(const CWindowRect& window, const CWindowRect& area)
{
    CWindowRect rect = ShrunkTo(window, area);
    // The upper bound is never below the lower one, because the size was shrunk to fit. A
    // rectangle at left 1800 and 400 wide, on a 1920-wide area, moves to 1520.
    rect.left = std::clamp(rect.left, area.left, area.left + area.width - rect.width);
    rect.top = std::clamp(rect.top, area.top, area.top + area.height - rect.height);
    return rect;
}

} // namespace

CStartPlacement CStartPlacement::Choose(const CWindowRect& stored, int startupMode,
                                        const std::vector<CWindowRect>& workAreas)
{
    CStartPlacement placement;
    if (stored.width <= 0 || stored.height <= 0)
    {
        if (workAreas.empty())
            return placement;
        const CWindowRect& area = workAreas.front();
        CWindowRect first;
        // On a 1000×700 area the default becomes 900×630; on larger areas it stays 1024×720.
        // minimised stays false on this path.
        first.width = std::min(kDefaultWidth, area.width * kDefaultShare / 100);
        first.height = std::min(kDefaultHeight, area.height * kDefaultShare / 100);
        placement.placed = true;
        placement.rect = CentredOn(first, area);
        return placement;
    }
    placement.placed = true;
    placement.minimised = startupMode == kStartupMinimised;
    placement.rect = stored;
    if (workAreas.empty())
        return placement;
    // Ties keep the earliest area. When nothing overlaps, max_element returns the first area with
    // an overlap of 0, and the window is centred on the first screen.
    const auto most =
        std::max_element(workAreas.begin(), workAreas.end(), [&](const CWindowRect& a, const CWindowRect& b) {
            return Overlap(stored, a) < Overlap(stored, b);
        });
    placement.rect =
        Overlap(stored, *most) > 0 ? MovedInto(stored, *most) : CentredOn(stored, workAreas.front());
    return placement;
}
