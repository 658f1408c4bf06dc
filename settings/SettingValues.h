#pragma once

// Number and time-of-day values of the settings, read one way by the preferences file and the
// preferences pages.

#include <ctime>
#include <string_view>

// A whole decimal number with blanks (spaces, tabs) around it and nothing else; an optional sign.
// False for anything else, and for a number beyond 32 bits.
bool ParseWholeNumber(std::string_view text, int& out);

// The same local day and seconds as `base`, at the given hour and minute (the platform decides
// daylight saving for the new time); `base` itself when it cannot be converted.
std::time_t AtTimeOfDay(std::time_t base, int hour, int minute);

// The local hour and minute of a time; false when it cannot be converted.
bool LocalTimeOfDay(std::time_t when, int& hour, int& minute);
