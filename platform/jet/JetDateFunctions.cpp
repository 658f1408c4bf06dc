/*
 * Registers DateDiff with SQLite. Each date argument is turned into whole seconds since
 * 1970-01-01, and the result compares how many interval units each count floors to. Numbers are
 * read as Jet day counts, and texts go through ParseDateText, whose date part ValidDate checks
 * before DaysFromCivil turns it into days.
 */
#include "platform/jet/JetDateFunctions.h"

#include "platform/jet/JetSqliteErrors.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <strings.h>

namespace
{

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // January and February count to the previous year and March is month 0. Worked example:
    // 1970-01-01 becomes year 1969, era 4, year-of-era 369, day-of-year 306, day-of-era 135080,
    // and 4 * 146097 + 135080 - 719468 gives 0.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

bool ValidDate(int year, int month, int day)
{
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February may have 29 days here, and the leap test below cuts it to 28 in other years. Years
    // below 100 are refused, so a two-digit year such as "3/4/21" is no date.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

// Seconds since 1970-01-01 00:00:00 of a date text; nullopt when it is no date.
std::optional<std::int64_t> ParseDateText(const std::string& text)
{
    int a = 0, b = 0, c = 0, consumed = 0;
    char separator1 = 0, separator2 = 0;
    if (std::sscanf(text.c_str(), " %d%c%d%c%d%n", &a, &separator1, &b, &separator2, &c, &consumed) != 5 ||
        separator1 != separator2 || (separator1 != '-' && separator1 != '/'))
        return std::nullopt;
    int year = a, month = b, day = c;
    // A '/' text whose first number fits a month and whose last is a full year is read as
    // M/D/YYYY. "3/4/2021" gives March 4, 2021, while "2021/03/04" keeps year, month, day.
    if (separator1 == '/' && a <= 12 && c >= 100)
    {
        month = a;
        day = b;
        year = c;
    }
    if (!ValidDate(year, month, day))
        return std::nullopt;
    std::int64_t seconds =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400;

    const char* rest = text.c_str() + consumed;
    // Text after the date that is not "H:MM", with an optional ":SS", makes the whole text no
    // date.
    if (*rest == 'T' || *rest == 't')
        ++rest;
    while (*rest == ' ')
        ++rest;
    if (*rest)
    {
        int hour = 0, minute = 0, used = 0;
        double second = 0;
        if (std::sscanf(rest, "%d:%d%n", &hour, &minute, &used) != 2)
            return std::nullopt;
        rest += used;
        if (*rest == ':')
        {
            int usedSeconds = 0;
            if (std::sscanf(rest + 1, "%lf%n", &second, &usedSeconds) != 1)
                return std::nullopt;
            rest += 1 + usedSeconds;
        }
        while (*rest == ' ')
            ++rest;
        // Seconds up to but below 61 pass and fractions are cut off, so "12:30:15.7" adds 45015
        // seconds.
        if (*rest || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second >= 61)
            return std::nullopt;
        seconds += hour * 3600 + minute * 60 + static_cast<std::int64_t>(second);
    }
    return seconds;
}

std::optional<std::int64_t> DateArgument(sqlite3_value* value)
{
    switch (sqlite3_value_type(value))
    {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
    {
        // Days from 1899-12-30, the zero of Jet's date numbers.
        const double days = sqlite3_value_double(value);
        // Rounds to the nearest second. For example, 1.5 days is 129600 seconds after the
        // 1899-12-30 base, which is noon of 1899-12-31.
        return static_cast<std::int64_t>(std::floor(days * 86400.0 + 0.5)) +
               DaysFromCivil(1899, 12, 30) * 86400;
    }
    case SQLITE_TEXT:
        return ParseDateText(reinterpret_cast<const char*>(sqlite3_value_text(value)));
    default:
        return std::nullopt;
    }
}

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor)
{
    // Rounds toward minus infinity where '/' rounds toward zero, so dates before 1970 still count
    // boundaries right: FloorDiv(-1, 86400) is -1, not 0.
    return value / divisor - (value % divisor != 0 && (value < 0) != (divisor < 0));
}

void DateDiff(sqlite3_context* context, int, sqlite3_value** arguments)
{
    // A Null in any argument, the interval included, gives Null before the interval is checked.
    for (int i = 0; i < 3; ++i)
    {
        if (sqlite3_value_type(arguments[i]) == SQLITE_NULL)
        {
            sqlite3_result_null(context);
            return;
        }
    }
    const char* interval = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    std::int64_t unit = 0;
    if (strcasecmp(interval, "d") == 0)
        unit = 86400;
    else if (strcasecmp(interval, "h") == 0)
        unit = 3600;
    else if (strcasecmp(interval, "n") == 0)
        unit = 60;
    else if (strcasecmp(interval, "s") == 0)
        unit = 1;
    else
    {
        sqlite3_result_error(context,
                             (std::string("DateDiff: unsupported interval '") + interval + "'.").c_str(), -1);
        return;
    }
    // Worked example for 'h': 10:59 to 11:00 floors to consecutive hour counts and gives 1, while
    // 10:00 to 10:59 gives 0.
    const std::optional<std::int64_t> from = DateArgument(arguments[1]);
    const std::optional<std::int64_t> to = DateArgument(arguments[2]);
    if (!from || !to)
    {
        // Both the message and SQLITE_MISMATCH are set, so the error code names a type mismatch
        // rather than SQLITE_ERROR.
        sqlite3_result_error(context, "Data type mismatch in criteria expression.", -1);
        sqlite3_result_error_code(context, SQLITE_MISMATCH);
        return;
    }
    // Boundaries crossed, not whole periods elapsed: 23:59 to 00:01 is one day.
    sqlite3_result_int64(context, FloorDiv(*to, unit) - FloorDiv(*from, unit));
}

} // namespace

void JetRegisterDateFunctions(sqlite3* db)
{
    // Registered for exactly three arguments, so a DateDiff call with any other count does not
    // reach this function.
    JetCheckSqlite(
        db, sqlite3_create_function(db, "DateDiff", 3, SQLITE_UTF8, nullptr, DateDiff, nullptr, nullptr));
}
