/*
 * Runs scripted layouts through CPaneDivider: Place gets where the divider stood and the
 * splitter's length and returns the new position, and Placed reports where the splitter really put
 * it. The scenarios cover the default quarter, the user's share after a move, tiny and zero
 * lengths, and splitters that adjust the position themselves.
 */
#include "ui/core/frame/CPaneDivider.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// One layout: where the divider stood, the splitter's new length, where the layout puts it, and
// where the splitter then puts it (-1: there).
struct Step
{
    int shown;
    int size;
    int placed;
    // -1 means the splitter kept the position that Place returned.
    int splitterPut = -1;
};

struct Scenario
{
    const char* name;
    std::vector<Step> steps;
};

} // namespace

// Untouched, 1000 gives 250 and 1001 gives 250. After a move to 400 of 1000, 2000 gives 800. 960
// of a 500 length gives 460, and 10 of 1000 gives 40.
TEST(CPaneDividerTest, TheDefaultShareHoldsUntilTheUserMovesTheDividerAndThenTheUsersShareHolds)
{
    const Scenario scenarios[] = {
        {"untouched: a quarter at the first layout and at every resize",
         {{123, 1000, 250}, {250, 2000, 500}, {500, 400, 100}, {100, 1001, 250}}},
        {"moved: the user's share at every resize, and back where it was",
         {{0, 1000, 250}, {400, 2000, 800}, {800, 1000, 400}, {400, 1000, 400}, {400, 1500, 600}}},
        {"moved again: the newest move counts", {{0, 1000, 250}, {400, 1000, 400}, {100, 2000, 200}}},
        {"no pane vanishes, and the user's share comes back once there is room",
         {{0, 1000, 250}, {960, 500, 460}, {460, 1000, 960}, {10, 1000, 40}, {40, 60, 30}}},
        {"a splitter that keeps its panes' own sizes moves nothing of the user's",
         {{0, 1000, 250, 230}, {230, 1000, 250, 230}, {230, 2000, 500}}},
        {"a splitter without a length keeps the divider", {{0, 1000, 250}, {250, 0, 250}, {250, 800, 200}}},
        {"moved, then minimised and restored", {{0, 1000, 250}, {300, 0, 300}, {300, 2000, 600}}},
    };
    for (const Scenario& scenario : scenarios)
    {
        CPaneDivider divider;
        for (std::size_t n = 0; n < scenario.steps.size(); ++n)
        {
            const Step& step = scenario.steps[n];
            EXPECT_EQ(step.placed, divider.Place(step.shown, step.size)) << scenario.name << ", step " << n;
            // Reports the splitter's own position when it differs, so a shown value equal to it
            // (230 after 230) is not taken as a user move.
            divider.Placed(step.splitterPut >= 0 ? step.splitterPut : step.placed);
        }
    }
}
