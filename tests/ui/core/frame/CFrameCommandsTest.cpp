/*
 * Checks how CFrameCommands enables and runs command ids. An unregistered id is greyed and will
 * not run, and a registration without a state callback is enabled. One with a callback is enabled
 * and checked as the callback says, and registering an id again replaces the earlier registration.
 */
#include "ui/core/frame/CFrameCommands.h"

#include <gtest/gtest.h>

TEST(CFrameCommandsTest, UnregisteredCommandsAreGreyedAndRunOnlyWhenEnabled)
{
    CFrameCommands commands;
    EXPECT_FALSE(commands.GetState(32776).enabled);
    EXPECT_FALSE(commands.Run(32776));

    int refreshes = 0;
    commands.Register(32776, [&refreshes]() { ++refreshes; });
    EXPECT_TRUE(commands.GetState(32776).enabled);
    EXPECT_TRUE(commands.Run(32776));

    bool available = false;
    int downloads = 0;
    commands.Register(
        32791, [&downloads]() { ++downloads; },
        [&available]() {
            return CCommandState{available, available};
        });
    EXPECT_FALSE(commands.Run(32791));
    available = true;
    EXPECT_TRUE(commands.Run(32791));
    EXPECT_TRUE(commands.GetState(32791).checked);

    // A later registration replaces the earlier one.
    commands.Register(32776, [&refreshes]() { refreshes += 10; });
    commands.Run(32776);
    // The result 11 is 1 from the first handler plus 10 from its replacement.
    EXPECT_EQ(refreshes, 11);
    EXPECT_EQ(downloads, 1);
}
