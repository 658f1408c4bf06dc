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

// One screen of 1280 x 800 below a taller one to its right, their tops not level.
const CWindowRect kFirst{0, 30, 1280, 800};
const CWindowRect kSecond{1280, 0, 1920, 1080};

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
        // Nothing stored: the desktop places the window, shown normally whatever the mode says.
        {{0, 0, 0, 0}, 1, {kFirst}, "unplaced"},
        {{100, 100, 0, 600}, 1, {kFirst}, "unplaced"},
        {{100, 100, 800, 0}, 0, {kFirst}, "unplaced"},
        // Stored: taken as it stands; mode 1 alone starts minimised.
        {{100, 120, 800, 600}, 0, {kFirst}, "100,120 800x600"},
        {{100, 120, 800, 600}, 1, {kFirst}, "100,120 800x600 minimised"},
        {{100, 120, 800, 600}, 2, {kFirst}, "100,120 800x600"},
        // Partly off a screen, or on the second one, with its top band to grab: kept.
        {{-700, 200, 800, 600}, 0, {kFirst}, "-700,200 800x600"},
        {{1240, 500, 800, 600}, 0, {kFirst}, "1240,500 800x600"},
        {{2000, 100, 800, 600}, 1, {kFirst, kSecond}, "2000,100 800x600 minimised"},
        {{1000, 10, 800, 600}, 0, {kFirst, kSecond}, "1000,10 800x600"},
        {{100, 790, 800, 600}, 0, {kFirst}, "100,790 800x600"},
        // Off every screen, or its top band out of reach: back on the first screen, centred.
        {{2000, 100, 800, 600}, 0, {kFirst}, "240,130 800x600"},
        {{1250, 500, 800, 600}, 0, {kFirst}, "240,130 800x600"},
        {{100, 10, 800, 600}, 1, {kFirst}, "240,130 800x600 minimised"},
        {{100, -400, 800, 600}, 0, {kFirst}, "240,130 800x600"},
        {{100, 800, 800, 600}, 0, {kFirst}, "240,130 800x600"},
        {{5000, 5000, 3000, 2000}, 0, {kFirst, kSecond}, "0,30 1280x800"},
        // No screen known: kept.
        {{5000, 5000, 800, 600}, 0, {}, "5000,5000 800x600"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(row.placement, Describe(CStartPlacement::Choose(row.stored, row.startupMode, row.screens)))
            << row.stored.left << "," << row.stored.top << " " << row.stored.width << "x"
            << row.stored.height;
}
