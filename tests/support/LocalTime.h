#pragma once

#include <ctime>
#include <string>

namespace quenlark::test
{

// Local time `seconds` ago, as the list databases write it (or in `format`).
inline std::string LocalTimeAgo(long seconds, const char* format = "%Y-%m-%d %H:%M:%S")
{
    const std::time_t then = std::time(nullptr) - seconds;
    std::tm local{};
    localtime_r(&then, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// The local date `days` ago, "YYYY-MM-DD".
inline std::string DaysAgo(int days)
{
    return LocalTimeAgo(days * 86400L, "%Y-%m-%d");
}

} // namespace quenlark::test
