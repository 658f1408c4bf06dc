/*
 * Checks that a stored refresh rate below 1 minute becomes 5 and that any rate is capped at 35791
 * minutes, the largest whose period, 35791 × 60000 = 2147460000 ms, stays under INT_MAX (35792
 * would give 2147520000).
 */
#include "ui/core/frame/RefreshPeriod.h"

#include <gtest/gtest.h>

#include <climits>

TEST(RefreshPeriodTest, RatesBelowOneMinuteBecomeFiveAndLargeOnesNeverOverflow)
{
    struct Case
    {
        int stored;
        int minutes;
        unsigned long milliseconds;
    };
    const Case cases[] = {
        {-3, 5, 300000},
        {0, 5, 300000},
        {1, 1, 60000},
        {30, 30, 1800000},
        {35791, 35791, 2147460000},
        {35792, 35791, 2147460000},
        {INT_MAX, 35791, 2147460000},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ClampRefreshMinutes(c.stored), c.minutes) << c.stored;
        EXPECT_EQ(RefreshPeriodMilliseconds(c.stored), c.milliseconds) << c.stored;
    }
}
