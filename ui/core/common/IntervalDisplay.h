#pragma once

// A refresh interval in minutes as a number field and a unit choice show it, and read back. The one
// conversion of the General preferences page (minutes or hours) and of the channel properties
// dialog (minutes, hours or days). A larger unit is shown only when it holds the value exactly, so
// a value shown and read back unchanged is the stored value again (90 minutes stay 90 minutes, never
// one hour).

#include "foundation/text/CUtf8String.h"

// Also the positions of the unit choice, whose texts are strings 2140 "minute", 2141 "hour" and
// 2142 "days".
enum class IntervalUnit
{
    Minutes = 0,
    Hours = 1,
    Days = 2,
};

enum class IntervalChoices
{
    // The preferences' refresh rate: hours for a whole number of hours above one hour, else minutes.
    MinutesOrHours,
    // A channel's interval: hours for a whole number of hours from one hour to below a day, days for
    // a whole number of days, else minutes.
    MinutesHoursOrDays,
};

struct CIntervalShown
{
    int number = 0;
    IntervalUnit unit = IntervalUnit::Minutes;

    bool operator==(const CIntervalShown& other) const
    {
        return number == other.number && unit == other.unit;
    }
};

CIntervalShown ShowInterval(int minutes, IntervalChoices choices);

// The units the choice offers, in order.
int IntervalUnitCount(IntervalChoices choices);
CUtf8String IntervalUnitText(IntervalUnit unit);

// The minutes that the number field's text stands for in the unit; false when the text is no whole
// number or the minutes do not fit 32 bits.
bool ReadInterval(const CUtf8String& text, IntervalUnit unit, int& minutes);
