#include "ui/core/frame/RefreshPeriod.h"

#include <climits>

namespace
{
constexpr int kDefaultRefreshMinutes = 5;
constexpr unsigned long kMillisecondsPerMinute = 60000;
// Timers take their period as an int of milliseconds: about 24.8 days is the longest one.
constexpr int kLongestRefreshMinutes = INT_MAX / static_cast<int>(kMillisecondsPerMinute);
} // namespace

int ClampRefreshMinutes(int storedMinutes)
{
    if (storedMinutes < 1)
        return kDefaultRefreshMinutes;
    return storedMinutes > kLongestRefreshMinutes ? kLongestRefreshMinutes : storedMinutes;
}

unsigned long RefreshPeriodMilliseconds(int storedMinutes)
{
    return static_cast<unsigned long>(ClampRefreshMinutes(storedMinutes)) * kMillisecondsPerMinute;
}
