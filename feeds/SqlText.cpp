/*
 * Builds text for the feed store's SQL and for the values it stores. Literals go through the
 * engine's hex literal or have their quotes doubled. NormalizeFeedDate upper-cases a feed date,
 * rewrites an ISO timestamp into the plain form, splits it into at most six tokens and picks year,
 * month, day and time out of them by their shape, keeping the text when they make no real day.
 * NormalizeMediaType maps an enclosure URL's extension to a media type.
 */
#include "feeds/SqlText.h"

#include "dbengine/DbTextLiteral.h"

#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace
{

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsNoCaseAscii(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
    {
        return false;
    }
    for (size_t i = 0; i < left.size(); ++i)
    {
        if (AsciiUpper(left[i]) != AsciiUpper(right[i]))
        {
            return false;
        }
    }
    return true;
}

// This is a prefix test, so MONDAY counts as MON.
bool StartsWithAny(std::string_view token, std::initializer_list<std::string_view> prefixes)
{
    for (std::string_view prefix : prefixes)
    {
        if (token.substr(0, prefix.size()) == prefix)
        {
            return true;
        }
    }
    return false;
}

bool IsAllDigits(std::string_view token)
{
    for (char c : token)
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
    }
    return !token.empty();
}

// Saturates instead of overflowing: anything this large is rejected as a date part anyway.
long ParseDigits(std::string_view token)
{
    constexpr long kCap = 1000000;
    long value = 0;
    for (char c : token)
    {
        value = value * 10 + (c - '0');
        if (value > kCap)
        {
            return kCap;
        }
    }
    return value;
}

// Compares only the first three letters of an already upper-cased token, so MARCH gives 3.
int MonthFromName(std::string_view token)
{
    static constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int i = 0; i < 12; ++i)
    {
        if (token.substr(0, 3) == kMonths[i])
        {
            return i + 1;
        }
    }
    return 0;
}

int DaysInMonth(long year, long month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return (month == 2 && leap) ? 29 : kDays[month - 1];
}

bool IsTokenBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsTokenEnd(char c)
{
    return IsTokenBlank(c) || c == '/' || c == '-' || c == ',';
}

// Up to six tokens; an empty token (two separators in a row, or a '-' opening a zone offset)
// ends the split.
std::vector<std::string_view> SplitDateTokens(std::string_view text)
{
    // Example: MON, 02 JAN 2006 15:04:05 -0700 splits into MON, 02, JAN, 2006 and 15:04:05. The
    // '-' then ends a token at once, and the split stops.
    std::vector<std::string_view> tokens;
    size_t pos = 0;
    while (tokens.size() < 6)
    {
        while (pos < text.size() && IsTokenBlank(text[pos]))
        {
            ++pos;
        }
        const size_t start = pos;
        while (pos < text.size() && !IsTokenEnd(text[pos]))
        {
            ++pos;
        }
        if (pos == start)
        {
            break;
        }
        tokens.push_back(text.substr(start, pos - start));
        if (pos < text.size())
        {
            ++pos; // the separator itself
        }
    }
    return tokens;
}

// An ISO 8601 date and time (as Atom and Dublin Core write them, "2006-01-02T15:04:05.25+02:00")
// with a blank for its "T" and without its fraction and zone, which the other forms lose too.
std::string WithoutIsoTimeMarks(std::string_view text)
{
    const auto digitsAt = [text](std::size_t from, std::size_t count) {
        return text.size() >= from + count && IsAllDigits(text.substr(from, count));
    };
    if (!(digitsAt(0, 4) && text.size() > 10 && text[4] == '-' && digitsAt(5, 2) && text[7] == '-' &&
          digitsAt(8, 2) && text[10] == 'T'))
    {
        return std::string(text);
    }
    // Digits and colons after the T are kept, and a '.', '+', '-' or 'Z' ends the time, so
    // 2006-01-02T15:04:05.25+02:00 becomes 2006-01-02 15:04:05.
    std::size_t end = 11;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ':'))
    {
        ++end;
    }
    return std::string(text.substr(0, 10)) + " " + std::string(text.substr(11, end - 11));
}

} // namespace

CUtf8String SqlTextLiteral(const CUtf8String& text)
{
    return dbTextLiteral(text.GetString());
}

// Example: O'Brien becomes O''Brien.
CUtf8String SqlQuotedText(const CUtf8String& text)
{
    std::string quoted;
    quoted.reserve(text.GetLength());
    for (const char* p = text.GetString(); *p != 0; ++p)
    {
        quoted += *p;
        if (*p == '\'')
        {
            quoted += '\'';
        }
    }
    return CUtf8String(quoted.c_str());
}

CUtf8String NowAsSqlDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills this local struct rather than a shared one, so concurrent callers keep
    // their own result. A failed strftime gives an empty text.
    localtime_r(&now, &local);
    char buffer[64];
    if (std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local) == 0)
    {
        return CUtf8String();
    }
    return CUtf8String(buffer);
}

CUtf8String NormalizeFeedDate(const CUtf8String& text)
{
    CUtf8String normalized(text);
    normalized.Trim();
    // Upper-casing first lets the month and weekday names match, and turns an ISO lower-case t
    // into the T that WithoutIsoTimeMarks looks for.
    for (char* p = normalized.GetBuffer(); *p != 0; ++p)
    {
        *p = AsciiUpper(*p);
    }

    const std::string plain = WithoutIsoTimeMarks(normalized.GetString());
    const std::vector<std::string_view> tokens = SplitDateTokens(plain);
    long year = 0;
    long month = 0;
    long day = 0;
    bool haveDay = false;
    std::string_view time;
    int parts = 0;
    // Example: for MON, 02 JAN 2006 15:04:05 GMT, MON and GMT are skipped, 02 is the day, JAN
    // gives month 1, 2006 is the year, and the time is kept, giving 2006-01-02 15:04:05.
    for (std::string_view token : tokens)
    {
        if (StartsWithAny(token, {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"}))
        {
            continue;
        }
        // A colon at index 1 or later marks a time, and the last time seen wins.
        if (token.find(':', 1) != std::string_view::npos)
        {
            time = token;
            continue;
        }
        if ((token[0] == '+' && token.size() == 5) ||
            StartsWithAny(token, {"GMT", "PST", "PDT", "CST", "EDT", "EST"}))
        {
            continue;
        }
        // Once year, month and day are known, only a time can still follow (RFC 822 puts it last).
        if (parts >= 3)
        {
            continue;
        }
        if (IsAllDigits(token))
        {
            const long value = ParseDigits(token);
            // Four digits, or a value over 2000, make a year, so a two-digit year such as 06 is
            // taken as a day.
            if (token.size() == 4 || value > 2000)
            {
                year = value;
                ++parts;
            }
            else if (value >= 1)
            {
                // Day first; a second number shows the first was the month.
                if (haveDay)
                {
                    // Example: for 01/02/2006, 01 becomes the day, then 02 moves it to month 1 and
                    // becomes day 2, giving 2006-01-02.
                    month = day;
                }
                day = value;
                haveDay = true;
                ++parts;
            }
            continue;
        }
        if (const int monthNumber = MonthFromName(token); monthNumber != 0)
        {
            month = monthNumber;
            ++parts;
        }
    }

    // A text whose parts do not make a real date stays as the feed wrote it (upper-cased), rather
    // than being stored as an impossible date such as 2006-13-45.
    if (parts != 3 || year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
    {
        return normalized;
    }
    char date[32];
    // The date always ends with a blank, which is followed by an empty time when the feed gave
    // none.
    std::snprintf(date, sizeof date, "%04ld-%02ld-%02ld ", year, month, day);
    CUtf8String result(date);
    result.Append(std::string(time).c_str());
    return result;
}

CUtf8String NormalizeMediaType(const CUtf8String& url)
{
    // dot <= 0 means there is no dot or only a leading one, and the URL is then returned whole.
    const int dot = url.ReverseFind('.');
    if (dot <= 0)
    {
        return url;
    }
    const std::string_view extension(url.GetString() + dot + 1, url.GetLength() - dot - 1);
    for (std::string_view video : {"mov", "mp4", "wmv"})
    {
        if (EqualsNoCaseAscii(extension, video))
        {
            return CUtf8String("video/mpeg");
        }
    }
    if (EqualsNoCaseAscii(extension, "mp3"))
    {
        return CUtf8String("audio/mpeg");
    }
    // The extension runs to the end of the URL, so x.ogg gives ogg, and anything after the last
    // dot, a query included, comes back as it stands.
    return CUtf8String(std::string(extension).c_str());
}
