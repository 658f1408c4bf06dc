/*
 * Parses separator-delimited number lists into std::list or malloc'd arrays. ParseList cuts the
 * text at each separator with strchr, and ReadToken copies each piece's run into a fixed stack
 * buffer. ToInteger or ToFloating then converts the run, and the type argument alone decides
 * whether signs, points and exponents belong to it. ParseArray runs ParseList and copies the list
 * into a heap array; the eight public functions only pick the template instance.
 */
#include "foundation/text/NumberList.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <type_traits>

namespace
{

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsFloatExtra(char c)
{
    return c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// Created once on first use and kept for the whole process; it is null when newlocale fails, which
// ToFloating checks.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Integer runs hold digits only, so they never carry a sign: saturate instead of overflowing.
template <typename T> T ToInteger(const char* token)
{
    // errno is cleared first so that an ERANGE left by an earlier call is not taken for overflow
    // here; for int, "99999999999" fits long long but exceeds the int maximum and saturates to it.
    errno = 0;
    const long long value = std::strtoll(token, nullptr, 10);
    if (errno == ERANGE || value > static_cast<long long>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

template <typename T> T ToFloating(const char* token)
{
    // C locale always: a decimal comma from the user's locale must not cut "1.5" to 1.
    const locale_t cLocale = CLocale();
    // Without a C locale the text goes to atof, which parses by the current locale.
    if (cLocale == nullptr)
        return static_cast<T>(std::atof(token));
    if constexpr (std::is_same_v<T, float>)
        return strtof_l(token, nullptr, cLocale);
    else
        return strtod_l(token, nullptr, cLocale);
}

// Reads the number of one piece [begin, end) into `token`; false when the piece holds none.
bool ReadToken(const char* begin, const char* end, bool floating, char (&token)[kMaxNumberToken + 1])
{
    // White space is skipped only at the start of the piece; the run then stops at the first byte
    // outside the allowed set, so "12ab" yields "12".
    while (begin < end && IsSpace(*begin))
        ++begin;
    unsigned length = 0;
    for (; begin < end && (IsDigit(*begin) || (floating && IsFloatExtra(*begin))); ++begin)
    {
        // A run too long for the token buffer is not taken as a number.
        if (length == kMaxNumberToken)
            return false;
        token[length++] = *begin;
    }
    token[length] = '\0';
    return length > 0;
}

template <typename T> bool ParseList(const char* text, char separator, std::list<T>& values)
{
    values.clear();
    if (text == nullptr)
        return false;
    constexpr bool floating = std::is_floating_point_v<T>;
    char token[kMaxNumberToken + 1];
    const char* piece = text;
    for (;;)
    {
        // A NUL separator never splits, so the whole rest of the text is one piece.
        const char* cut = separator != '\0' ? std::strchr(piece, separator) : nullptr;
        const char* pieceEnd = cut != nullptr ? cut : piece + std::strlen(piece);
        if (ReadToken(piece, pieceEnd, floating, token))
        {
            if constexpr (floating)
                values.push_back(ToFloating<T>(token));
            else
                values.push_back(ToInteger<T>(token));
        }
        else if (values.size() == 1)
        {
            // For ParseIntList("1, -2,3", ','), "1" gives [1]. " -2" has no run, since '-' ends an
            // integer run at once, so the single value is dropped. "3" then leaves [3].
            values.clear();
        }
        if (cut == nullptr)
            break;
        piece = cut + 1;
    }
    return !values.empty();
}

template <typename T> T* ParseArray(const char* text, char separator, int* count)
{
    std::list<T> values;
    if (count != nullptr)
        *count = 0;
    // *count is zeroed first so that every failure leaves 0; the INT_MAX bound keeps the size
    // representable in the int count.
    if (!ParseList(text, separator, values) || values.size() > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    T* array = static_cast<T*>(std::malloc(values.size() * sizeof(T)));
    if (array == nullptr)
        return nullptr;
    std::size_t index = 0;
    for (const T value : values)
        array[index++] = value;
    if (count != nullptr)
        *count = static_cast<int>(values.size());
    return array;
}

} // namespace

bool ParseIntList(const char* text, char separator, std::list<int>& values)
{
    return ParseList(text, separator, values);
}

bool ParseLongList(const char* text, char separator, std::list<long>& values)
{
    return ParseList(text, separator, values);
}

bool ParseFloatList(const char* text, char separator, std::list<float>& values)
{
    return ParseList(text, separator, values);
}

bool ParseDoubleList(const char* text, char separator, std::list<double>& values)
{
    return ParseList(text, separator, values);
}

int* ParseIntArray(const char* text, char separator, int* count)
{
    return ParseArray<int>(text, separator, count);
}

long* ParseLongArray(const char* text, char separator, int* count)
{
    return ParseArray<long>(text, separator, count);
}

float* ParseFloatArray(const char* text, char separator, int* count)
{
    return ParseArray<float>(text, separator, count);
}

double* ParseDoubleArray(const char* text, char separator, int* count)
{
    return ParseArray<double>(text, separator, count);
}
