/*
 * Helpers for setting values: a strict whole-number parser, and conversions between a time and a
 * local hour and minute.
 */
#include "settings/SettingValues.h"

#include <charconv>

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

// Trims blanks and one plus sign, then requires from_chars to use every remaining character. " +42
// " gives 42, while "4x", "" and values out of int range give false.
bool ParseWholeNumber(std::string_view text, int& out)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // from_chars takes a minus but no plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

std::time_t AtTimeOfDay(std::time_t base, int hour, int minute)
{
    std::tm local = {};
    if (::localtime_r(&base, &local) == nullptr)
        return base;
    local.tm_hour = hour;
    local.tm_min = minute;
    // -1 lets mktime decide daylight saving for the new time. mktime also normalises fields, so
    // hour 25 lands on the next day.
    local.tm_isdst = -1;
    const std::time_t result = std::mktime(&local);
    return result == static_cast<std::time_t>(-1) ? base : result;
}

bool LocalTimeOfDay(std::time_t when, int& hour, int& minute)
{
    std::tm local = {};
    if (::localtime_r(&when, &local) == nullptr)
        return false;
    hour = local.tm_hour;
    minute = local.tm_min;
    return true;
}
