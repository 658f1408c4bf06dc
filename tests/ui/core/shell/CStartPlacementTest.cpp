#include "ui/core/shell/CStartPlacement.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Describe(const CStartPlacement& placement)
{
    std::string out = placement.placed
                          ? std::to_string(placement.rect.left) + "," + std::to_string(placement.rect.top) +
                                " " + std::to_string(placement.rect.width) + "x" +
                                std::to_string(placement.rect.height)
                          : "unplaced";
    return out + (placement.minimised ? " minimised" : "");
}

// The work areas of one screen of 1280 x 800 beside a taller one to its right, their tops not level,
// and of a small screen.
const CWindowRect kFirst{0, 30, 1280, 800};
const CWindowRect kSecond{1280, 0, 1920, 1080};
const CWindowRect kSmall{0, 0, 800, 600};

} // namespace

TEST(CStartPlacementTest, TheStoredRectangleAndTheStartupModeDecideHowTheWindowAppears)
{
    struct Case
    {
        CWindowRect stored;
        int startupMode;
        std::vector<CWindowRect> screens;
        const char* placement;
    };
    const Case cases[] = {
        // Nothing stored: the default size, centred on the first screen, shown normally whatever the
        // mode says; no larger than the screen leaves room for; the desktop's choice when no screen
        // is known.
        {{0, 0, 0, 0}, 1, {kFirst}, "128,70 1024x720"},
        {{100, 100, 0, 600}, 1, {kFirst, kSecond}, "128,70 1024x720"},
        {{100, 100, 800, 0}, 0, {kSmall}, "40,30 720x540"},
        {{0, 0, 0, 0}, 0, {}, "unplaced"},
        // Stored and within a screen: taken as it stands; mode 1 alone starts minimised.
        {{100, 120, 800, 600}, 0, {kFirst}, "100,120 800x600"},
        {{100, 120, 800, 600}, 1, {kFirst}, "100,120 800x600 minimised"},
        {{100, 120, 800, 600}, 2, {kFirst}, "100,120 800x600"},
        {{0, 30, 1280, 800}, 0, {kFirst}, "0,30 1280x800"},
        {{2000, 100, 800, 600}, 1, {kFirst, kSecond}, "2000,100 800x600 minimised"},
        // Running off its screen: moved just far enough to be wholly on it, the size kept.
        {{100, 790, 800, 600}, 0, {kFirst}, "100,230 800x600"},
        {{100, 800, 800, 600}, 0, {kFirst}, "100,230 800x600"},
        {{1240, 100, 800, 600}, 0, {kFirst}, "480,100 800x600"},
        {{1250, 500, 800, 600}, 0, {kFirst}, "480,230 800x600"},
        {{-700, 200, 800, 600}, 0, {kFirst}, "0,200 800x600"},
        {{100, 10, 800, 600}, 1, {kFirst}, "100,30 800x600 minimised"},
        {{100, -400, 800, 600}, 0, {kFirst}, "100,30 800x600"},
        // Across two screens: onto the one it overlaps most.
        {{1000, 10, 800, 600}, 0, {kFirst, kSecond}, "1280,10 800x600"},
        {{700, 300, 800, 600}, 0, {kFirst, kSecond}, "480,230 800x600"},
        {{3000, 900, 800, 600}, 0, {kFirst, kSecond}, "2400,480 800x600"},
        // Larger than its screen: shrunk to it, and only the way it is larger.
        {{-100, 0, 1500, 1000}, 0, {kFirst}, "0,30 1280x800"},
        {{1300, 100, 2000, 600}, 0, {kFirst, kSecond}, "1280,100 1920x600"},
        // On no screen: back on the first screen, centred, no larger than it.
        {{2000, 100, 800, 600}, 0, {kFirst}, "240,130 800x600"},
        {{5000, 5000, 3000, 2000}, 0, {kFirst, kSecond}, "0,30 1280x800"},
        // No screen known: kept.
        {{5000, 5000, 800, 600}, 0, {}, "5000,5000 800x600"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(row.placement, Describe(CStartPlacement::Choose(row.stored, row.startupMode, row.screens)))
            << row.stored.left << "," << row.stored.top << " " << row.stored.width << "x"
            << row.stored.height;
}
