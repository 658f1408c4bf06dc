/*
 * Checks how a stored interval in minutes is shown as a number and a unit, and how typed text is
 * read back into minutes. A larger unit is chosen only when it holds the value exactly, under
 * rules that differ between the two choice sets, and reading accepts only whole numbers whose
 * minutes fit an int.
 */
#include "ui/core/common/IntervalDisplay.h"

#include <gtest/gtest.h>

namespace
{

// One row: the stored minutes, the units that may be offered, and the number and unit expected on
// screen.
struct Shown
{
    int minutes;
    IntervalChoices choices;
    int number;
    IntervalUnit unit;
};

} // namespace

TEST(IntervalDisplayTest, ALargerUnitIsShownOnlyWhenItHoldsTheValueExactly)
{
    using enum IntervalUnit;
    const IntervalChoices channel = IntervalChoices::MinutesHoursOrDays;
    const IntervalChoices preferences = IntervalChoices::MinutesOrHours;
    // With channel choices, 1500 is whole hours yet a day or more and not whole days, so it stays
    // in minutes; with preference choices days are never offered, so 2880 shows as 48 hours.
    const Shown cases[] = {
        {90, channel, 90, Minutes},
        {120, channel, 2, Hours},
        {2880, channel, 2, Days},
        {1500, channel, 1500, Minutes}, // 25 hours: whole hours, but a day or more
        {60, channel, 1, Hours},
        {1440, channel, 1, Days},
        {59, channel, 59, Minutes},
        {0, channel, 0, Minutes}, // "enter 0 for default"
        {-120, channel, -120, Minutes},
        {90, preferences, 90, Minutes},
        {60, preferences, 60, Minutes}, // the General page shows one hour as 60 minutes
        {120, preferences, 2, Hours},
        {2880, preferences, 48, Hours},
        {0, preferences, 0, Minutes},
    };
    for (const Shown& c : cases)
    {
        const CIntervalShown shown = ShowInterval(c.minutes, c.choices);
        EXPECT_EQ(shown.number, c.number) << c.minutes;
        EXPECT_EQ(shown.unit, c.unit) << c.minutes;
        // What is shown reads back as the stored value.
        int back = 0;
        // Each shown pair is read back as text to prove the display loses nothing: 2 Days turns
        // back into 2880.
        ASSERT_TRUE(ReadInterval(CUtf8String(std::to_string(shown.number).c_str()), shown.unit, back));
        EXPECT_EQ(back, c.minutes);
    }
}

TEST(IntervalDisplayTest, ReadingTakesWholeNumbersThatFitAndRefusesTheRest)
{
    int minutes = 7;
    // Blanks around the number are allowed and the unit multiplies: 3 days is 3 × 1440 = 4320
    // minutes.
    EXPECT_TRUE(ReadInterval(" 3 ", IntervalUnit::Days, minutes));
    EXPECT_EQ(minutes, 4320);
    EXPECT_TRUE(ReadInterval("+2", IntervalUnit::Hours, minutes));
    EXPECT_EQ(minutes, 120);
    // Each refused text leaves the output at 7; 2147483648 is one above the largest int.
    for (const char* text : {"", "abc", "1.5", "12x", "2147483648"})
    {
        minutes = 7;
        EXPECT_FALSE(ReadInterval(text, IntervalUnit::Minutes, minutes)) << text;
        EXPECT_EQ(minutes, 7) << text;
    }
    // 2000000 days is 2,880,000,000 minutes, above the largest int, so the text is refused even
    // though the number itself fits.
    EXPECT_FALSE(ReadInterval("2000000", IntervalUnit::Days, minutes)) << "minutes beyond 32 bits";
    EXPECT_STREQ(IntervalUnitText(IntervalUnit::Minutes).GetString(), "minute");
    EXPECT_STREQ(IntervalUnitText(IntervalUnit::Days).GetString(), "days");
    EXPECT_EQ(IntervalUnitCount(IntervalChoices::MinutesOrHours), 2);
}
