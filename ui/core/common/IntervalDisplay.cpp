/*
 * Converts stored intervals in minutes to a number and unit for display and back again, choosing a
 * larger unit only when it divides the value exactly. Unit texts come from the string table, and
 * reading back parses a whole number and multiplies it by the unit's minutes.
 */
#include "ui/core/common/IntervalDisplay.h"

#include "settings/SettingValues.h"
#include "settings/StringTable.h"

#include <limits>

namespace
{

constexpr int kMinutesPerHour = 60;
constexpr int kMinutesPerDay = 1440;

int MinutesPerUnit(IntervalUnit unit)
{
    switch (unit)
    {
    case IntervalUnit::Hours:
        return kMinutesPerHour;
    case IntervalUnit::Days:
        return kMinutesPerDay;
    case IntervalUnit::Minutes:
        break;
    }
    // Minutes, and any value outside the enum, count as one minute per unit.
    return 1;
}

} // namespace

CIntervalShown ShowInterval(int minutes, IntervalChoices choices)
{
    const bool wholeHours = minutes % kMinutesPerHour == 0;
    if (choices == IntervalChoices::MinutesOrHours)
    {
        // Strictly above an hour: 60 stays 60 minutes here, while 120 shows as 2 hours.
        if (minutes > kMinutesPerHour && wholeHours)
            return {minutes / kMinutesPerHour, IntervalUnit::Hours};
        return {minutes, IntervalUnit::Minutes};
    }
    // Hours only below a day, so 1440 reaches the day test and shows as 1 day, while 1500 (25
    // whole hours) is no whole day and stays 1500 minutes.
    if (minutes >= kMinutesPerHour && minutes < kMinutesPerDay && wholeHours)
        return {minutes / kMinutesPerHour, IntervalUnit::Hours};
    if (minutes >= kMinutesPerDay && minutes % kMinutesPerDay == 0)
        return {minutes / kMinutesPerDay, IntervalUnit::Days};
    return {minutes, IntervalUnit::Minutes};
}

int IntervalUnitCount(IntervalChoices choices)
{
    return choices == IntervalChoices::MinutesOrHours ? 2 : 3;
}

CUtf8String IntervalUnitText(IntervalUnit unit)
{
    switch (unit)
    {
    case IntervalUnit::Hours:
        return LoadResourceString(kIdsUnitHour);
    case IntervalUnit::Days:
        return LoadResourceString(kIdsUnitDays);
    case IntervalUnit::Minutes:
        break;
    }
    return LoadResourceString(kIdsUnitMinute);
}

bool ReadInterval(const CUtf8String& text, IntervalUnit unit, int& minutes)
{
    int number = 0;
    if (!ParseWholeNumber(text.GetString(), number))
        return false;
    // Multiplying in 64 bits lets the range test catch overflow: 2,000,000 days is 2,880,000,000
    // minutes, above the int maximum.
    const long long value = static_cast<long long>(number) * MinutesPerUnit(unit);
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return false;
    minutes = static_cast<int>(value);
    return true;
}
