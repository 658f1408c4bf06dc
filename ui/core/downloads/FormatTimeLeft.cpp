/*
 * Turns seconds and byte counts into the BitTorrent window's texts. FormatTimeLeft picks a pair of
 * units by the size of the value. The torrent time and the share ratio fall back to kInfinityText
 * when the rate or the downloaded count leaves nothing to divide by.
 */
#include "ui/core/downloads/FormatTimeLeft.h"

#include <cmath>

namespace
{

constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kDay = 86400;

} // namespace

CUtf8String FormatTimeLeft(double seconds)
{
    // Negative values and NaN both fail this test and show as "0.00 s".
    if (!(seconds > 0))
        seconds = 0;
    CUtf8String text;
    if (seconds <= kMinute)
    {
        text.Format("%.2f s", seconds);
    }
    else if (seconds <= kHour)
    {
        const long long whole = static_cast<long long>(seconds);
        // Example: 125 s gives whole 125, so 125 / 60 = 2 and 125 % 60 = 5, shown as "2m 5s".
        text.Format("%lldm %llds", whole / 60, whole % 60);
    }
    else if (seconds <= kDay)
    {
        const long long minutes = static_cast<long long>(seconds / kMinute);
        text.Format("%lldh %lldm", minutes / 60, minutes % 60);
    }
    else
    {
        // A stalled torrent's estimate runs to billions of seconds: whole hours still fit.
        const long long hours = static_cast<long long>(std::fmin(seconds / kHour, 1e15));
        text.Format("%lldd %lldh", hours / 24, hours % 24);
    }
    return text;
}

CUtf8String FormatTorrentTimeLeft(double remaining, double bytesPerSecond)
{
    if (remaining > 0 && !(bytesPerSecond > 0))
        return kInfinityText;
    // The added 1 keeps the divisor above zero. Example: 1000 bytes at 99 bytes/s gives 1000 / 100
    // = 10, shown as "10.00 s".
    return FormatTimeLeft(remaining / (bytesPerSecond + 1.0));
}

CUtf8String FormatShareRatio(std::uint32_t uploaded, std::uint32_t downloaded)
{
    if (downloaded == 0)
        return kInfinityText;
    CUtf8String text;
    text.Format("%.2f", static_cast<double>(uploaded) / static_cast<double>(downloaded));
    return text;
}
