#include "ui/core/shell/CStartPlacement.h"

#include <algorithm>

namespace
{

// Whether enough of the band along the window's top lies on the screen to grab it.
bool CanBeGrabbedOn(const CWindowRect& window, const CWindowRect& screen)
{
    const int grip = std::min({CStartPlacement::kGrip, window.width, window.height});
    const int left = std::max(window.left, screen.left);
    const int right = std::min(window.left + window.width, screen.left + screen.width);
    const bool bandOnScreen = window.top >= screen.top && window.top + grip <= screen.top + screen.height;
    return bandOnScreen && right - left >= grip;
}

CWindowRect CentredOn(const CWindowRect& window, const CWindowRect& screen)
{
    CWindowRect rect;
    rect.width = std::min(window.width, screen.width);
    rect.height = std::min(window.height, screen.height);
    rect.left = screen.left + (screen.width - rect.width) / 2;
    rect.top = screen.top + (screen.height - rect.height) / 2;
    return rect;
}

} // namespace

CStartPlacement CStartPlacement::Choose(const CWindowRect& stored, int startupMode,
                                        const std::vector<CWindowRect>& screens)
{
    CStartPlacement placement;
    if (stored.width == 0 || stored.height == 0)
        return placement;
    placement.placed = true;
    placement.minimised = startupMode == kStartupMinimised;
    placement.rect = stored;
    const bool reachable =
        screens.empty() || std::any_of(screens.begin(), screens.end(), [&](const CWindowRect& screen) {
            return CanBeGrabbedOn(stored, screen);
        });
    if (!reachable)
        placement.rect = CentredOn(stored, screens.front());
    return placement;
}
