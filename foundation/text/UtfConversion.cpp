/*
 * Converts text between UTF-8, UTF-16 and UTF-32 and checks UTF-8 for legality. Each Convert
 * function loops over the source, reading one code point with ReadUtf8 or ReadUtf16 (or taking one
 * UTF-32 unit) and writing it with WriteUtf8 or WriteUtf16. It stops on an exhausted source, a
 * full target or illegal input, leaving the cursors at the first unconverted unit and the end of
 * the output, so a caller can grow the target and call again. The flags decide only whether
 * surrogates and values past U+10FFFF fail, become U+FFFD or pass through. ReadUtf8Replacing and
 * Utf8ToUtf16Replacing never fail: each bad sequence becomes one U+FFFD.
 */
#include "foundation/text/UtfConversion.h"

#include <atomic>
#include <cstddef>

namespace
{

constexpr char32_t kReplacementChar = 0xFFFD;
constexpr char32_t kMaxBmp = 0xFFFF;
constexpr char32_t kMaxUtf16 = 0x10FFFF;
constexpr char32_t kHighSurrogateStart = 0xD800;
constexpr char32_t kHighSurrogateEnd = 0xDBFF;
constexpr char32_t kLowSurrogateStart = 0xDC00;
constexpr char32_t kLowSurrogateEnd = 0xDFFF;
constexpr int kHalfShift = 10;
constexpr char32_t kHalfBase = 0x10000;
constexpr char32_t kHalfMask = 0x3FF;

// Trailing bytes announced by a lead byte. 0xF8..0xFF announce 4 or 5 (the old 5- and 6-byte
// forms); such sequences then fail the legality test.
int TrailingBytes(unsigned char lead)
{
    // Bytes below 0xC0, ASCII and stray continuation bytes alike, announce none; a continuation
    // byte used as a lead is then rejected by IsLegalUtf8.
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    return lead < 0xFC ? 4 : 5;
}

// What the lead byte's marker bits add to the accumulated value, by trailing-byte count.
constexpr char32_t kOffsetsFromUtf8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                          0x03C82080UL, 0xFA082080UL, 0x82082080UL};
// The index is the sequence size, not the trailing count; sizes 0 and 1 add no marker.
constexpr unsigned char kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

bool IsHighSurrogate(char32_t ch)
{
    return ch >= kHighSurrogateStart && ch <= kHighSurrogateEnd;
}

bool IsLowSurrogate(char32_t ch)
{
    return ch >= kLowSurrogateStart && ch <= kLowSurrogateEnd;
}

bool IsSurrogate(char32_t ch)
{
    return ch >= kHighSurrogateStart && ch <= kLowSurrogateEnd;
}

int Utf8Size(char32_t ch)
{
    if (ch < 0x80)
        return 1;
    if (ch < 0x800)
        return 2;
    if (ch < 0x10000)
        return 3;
    return 4;
}

// Writes ch (at most U+10FFFF) as `size` bytes.
void WriteUtf8(char32_t ch, int size, char* out)
{
    // Fills from the last byte backwards, six bits at a time, and the leftover high bits go into
    // the lead with its marker: U+00E9 at size 2 gives 0xA9, then 3 | 0xC0 = 0xC3.
    for (int i = size - 1; i > 0; --i)
    {
        out[i] = static_cast<char>((ch & 0x3F) | 0x80);
        ch >>= 6;
    }
    out[0] = static_cast<char>(ch | kFirstByteMark[size]);
}

// Writes one code point as UTF-16. A surrogate value or one past U+10FFFF is refused in strict
// mode and written as U+FFFD otherwise.
UtfConversionResult WriteUtf16(char32_t ch, char16_t*& target, char16_t* targetEnd, int flags)
{
    if (target >= targetEnd)
        return UtfTargetExhausted;
    if (IsSurrogate(ch) || ch > kMaxUtf16)
    {
        if (flags == UtfStrictConversion)
            return UtfSourceIllegal;
        ch = kReplacementChar;
    }
    if (ch <= kMaxBmp)
    {
        *target++ = static_cast<char16_t>(ch);
        return UtfConversionOk;
    }
    // Checked before anything is written, so on a full target a pair is never split and the same
    // code point is tried again on the next call.
    if (targetEnd - target < 2)
        return UtfTargetExhausted;
    // For U+1F600, 0x1F600 - 0x10000 = 0xF600; its top ten bits 0x3D give 0xD83D and its low ten
    // bits 0x200 give 0xDE00.
    ch -= kHalfBase;
    *target++ = static_cast<char16_t>((ch >> kHalfShift) + kHighSurrogateStart);
    *target++ = static_cast<char16_t>((ch & kHalfMask) + kLowSurrogateStart);
    return UtfConversionOk;
}

// Reads one UTF-16 character at *source; a surrogate pair becomes one code point. Stops with
// source exhausted on a high surrogate as the last unit; in strict mode unpaired surrogates are
// illegal. On a stop the cursor is left on the offending unit.
UtfConversionResult ReadUtf16(const char16_t** source, const char16_t* sourceEnd, int flags, char32_t& ch)
{
    const char16_t* cursor = *source;
    // This needs *source before sourceEnd, which the loops of both callers keep, so the first unit
    // is always there.
    ch = *cursor++;
    if (IsHighSurrogate(ch))
    {
        if (cursor >= sourceEnd)
            return UtfSourceExhausted;
        const char32_t low = *cursor;
        // In lenient mode an unpaired high surrogate comes back as its own value, and only that
        // one unit is consumed.
        if (IsLowSurrogate(low))
        {
            // For 0xD83D 0xDE00, (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
            ch = ((ch - kHighSurrogateStart) << kHalfShift) + (low - kLowSurrogateStart) + kHalfBase;
            ++cursor;
        }
        else if (flags == UtfStrictConversion)
            return UtfSourceIllegal;
    }
    else if (flags == UtfStrictConversion && IsLowSurrogate(ch))
        return UtfSourceIllegal;
    *source = cursor;
    return UtfConversionOk;
}

// Reads one legal UTF-8 sequence at *source. On a stop the cursor stays on the sequence.
UtfConversionResult ReadUtf8(const char** source, const char* sourceEnd, char32_t& ch)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(*source);
    const int extra = TrailingBytes(bytes[0]);
    // The sequence needs extra + 1 bytes; with fewer left the source counts as exhausted, so a
    // sequence cut at the buffer end is not called illegal.
    if (extra >= sourceEnd - *source)
        return UtfSourceExhausted;
    // This rejects overlong forms, surrogates, values past U+10FFFF and the 5- and 6-byte leads
    // (length above 4), so the value built below is always a valid code point.
    if (!IsLegalUtf8(*source, extra + 1))
        return UtfSourceIllegal;
    ch = 0;
    for (int i = 0; i <= extra; ++i)
    {
        // The raw bytes, marker bits included, are summed in six-bit steps; subtracting the table
        // entry for this length then removes all the markers at once.
        ch = (ch << 6) + bytes[i];
    }
    ch -= kOffsetsFromUtf8[extra];
    *source += extra + 1;
    return UtfConversionOk;
}

} // namespace

bool IsLegalUtf8(const char* bytes, int length)
{
    if (bytes == nullptr)
        return false;
    const auto* source = reinterpret_cast<const unsigned char*>(bytes);
    // The length is not checked against the lead byte; ReadUtf8 and IsLegalUtf8Sequence derive it
    // from TrailingBytes.
    if (length < 1 || length > 4)
        return false;
    // Trailing bytes beyond the second must be continuation bytes.
    for (int i = length - 1; i >= 2; --i)
    {
        if (source[i] < 0x80 || source[i] > 0xBF)
            return false;
    }
    if (length >= 2)
    {
        // The second byte's range depends on the lead: this rules out overlong forms, surrogates
        // and values above U+10FFFF.
        const unsigned char second = source[1];
        if (second > 0xBF)
            return false;
        // ED A0 80 (U+D800) fails at ED, E0 9F BF (an overlong U+07FF) fails at E0, and F4 90 80
        // 80 (past U+10FFFF) fails at F4.
        switch (source[0])
        {
        case 0xE0:
            if (second < 0xA0)
                return false;
            break;
        case 0xED:
            if (second > 0x9F || second < 0x80)
                return false;
            break;
        case 0xF0:
            if (second < 0x90)
                return false;
            break;
        case 0xF4:
            if (second > 0x8F || second < 0x80)
                return false;
            break;
        default:
            if (second < 0x80)
                return false;
            break;
        }
    }
    // C0 and C1 could only start overlong 2-byte forms, and 0x80..0xBF are not leads; beyond 0xF4
    // a lead either encodes a value past U+10FFFF or is no lead at all.
    if (source[0] >= 0x80 && source[0] < 0xC2)
        return false;
    return source[0] <= 0xF4;
}

bool IsLegalUtf8Sequence(const char* start, const char* end)
{
    if (start == nullptr || end == nullptr || start >= end)
        return false;
    const int length = TrailingBytes(static_cast<unsigned char>(*start)) + 1;
    if (length > end - start)
        return false;
    return IsLegalUtf8(start, length);
}

bool IsWellFormedUtf8(std::string_view bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end)
    {
        // Empty input is well formed, and ASCII bytes skip the sequence check.
        if (static_cast<unsigned char>(*p) < 0x80)
        {
            ++p;
            continue;
        }
        if (!IsLegalUtf8Sequence(p, end))
            return false;
        // The announced length was just checked to fit before end, so p never passes it.
        p += TrailingBytes(static_cast<unsigned char>(*p)) + 1;
    }
    return true;
}

UtfConversionResult ConvertUtf16ToUtf8(const char16_t** sourceStart, const char16_t* sourceEnd,
                                       char** targetStart, char* targetEnd, int flags)
{
    UtfConversionResult result = UtfConversionOk;
    const char16_t* source = *sourceStart;
    char* target = *targetStart;
    while (source < sourceEnd)
    {
        // ASCII, the bulk of most texts, goes one unit to one byte.
        if (*source < 0x80)
        {
            if (target == targetEnd)
            {
                result = UtfTargetExhausted;
                break;
            }
            *target++ = static_cast<char>(*source++);
            continue;
        }
        char32_t ch = 0;
        const char16_t* next = source;
        result = ReadUtf16(&next, sourceEnd, flags, ch);
        if (result != UtfConversionOk)
            break;
        // Lenient mode passes unpaired surrogates through as 3-byte sequences of their own value.
        const int size = Utf8Size(ch);
        if (targetEnd - target < size)
        {
            result = UtfTargetExhausted;
            break;
        }
        WriteUtf8(ch, size, target);
        target += size;
        // source moves only after the write, so on a stop it still points at the unit that did not
        // fit.
        source = next;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

UtfConversionResult ConvertUtf8ToUtf16(const char** sourceStart, const char* sourceEnd,
                                       char16_t** targetStart, char16_t* targetEnd, int flags)
{
    UtfConversionResult result = UtfConversionOk;
    const char* source = *sourceStart;
    char16_t* target = *targetStart;
    while (source < sourceEnd)
    {
        char32_t ch = 0;
        const char* next = source;
        result = ReadUtf8(&next, sourceEnd, ch);
        if (result != UtfConversionOk)
            break;
        // ReadUtf8 stops on illegal bytes whatever the flags; a 4-byte sequence turns into a
        // surrogate pair here.
        result = WriteUtf16(ch, target, targetEnd, flags);
        if (result != UtfConversionOk)
            break;
        source = next;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

UtfConversionResult ConvertUtf32ToUtf16(const char32_t** sourceStart, const char32_t* sourceEnd,
                                        char16_t** targetStart, char16_t* targetEnd, int flags)
{
    UtfConversionResult result = UtfConversionOk;
    const char32_t* source = *sourceStart;
    char16_t* target = *targetStart;
    while (source < sourceEnd)
    {
        // UTF-32 units need no reading; each is written directly, and WriteUtf16 treats surrogate
        // values and values past U+10FFFF according to the flags.
        result = WriteUtf16(*source, target, targetEnd, flags);
        if (result != UtfConversionOk)
            break;
        ++source;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

UtfConversionResult ConvertUtf16ToUtf32(const char16_t** sourceStart, const char16_t* sourceEnd,
                                        char32_t** targetStart, char32_t* targetEnd, int flags)
{
    UtfConversionResult result = UtfConversionOk;
    const char16_t* source = *sourceStart;
    char32_t* target = *targetStart;
    while (source < sourceEnd)
    {
        char32_t ch = 0;
        const char16_t* next = source;
        result = ReadUtf16(&next, sourceEnd, flags, ch);
        if (result != UtfConversionOk)
            break;
        // The target is checked only after reading, and source advances only after the write, so a
        // full target leaves source on the unread character.
        if (target >= targetEnd)
        {
            result = UtfTargetExhausted;
            break;
        }
        *target++ = ch;
        source = next;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

UtfConversionResult ConvertUtf32ToUtf8(const char32_t** sourceStart, const char32_t* sourceEnd,
                                       char** targetStart, char* targetEnd, int flags)
{
    UtfConversionResult result = UtfConversionOk;
    const char32_t* source = *sourceStart;
    char* target = *targetStart;
    while (source < sourceEnd)
    {
        char32_t ch = *source;
        bool tooLarge = false;
        // Strict mode refuses a surrogate value; lenient mode writes it as a 3-byte sequence.
        if (flags == UtfStrictConversion && IsSurrogate(ch))
        {
            result = UtfSourceIllegal;
            break;
        }
        if (ch > kMaxUtf16)
        {
            if (flags == UtfStrictConversion)
            {
                result = UtfSourceIllegal;
                break;
            }
            // Lenient: the replacement character is written, then the run ends.
            ch = kReplacementChar;
            tooLarge = true;
        }
        const int size = Utf8Size(ch);
        if (targetEnd - target < size)
        {
            result = UtfTargetExhausted;
            break;
        }
        WriteUtf8(ch, size, target);
        target += size;
        ++source;
        if (tooLarge)
        {
            result = UtfSourceIllegal;
            break;
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

UtfConversionResult ConvertUtf8ToUtf32(const char** sourceStart, const char* sourceEnd,
                                       char32_t** targetStart, char32_t* targetEnd, int flags)
{
    UtfConversionResult result = UtfConversionOk;
    const char* source = *sourceStart;
    char32_t* target = *targetStart;
    while (source < sourceEnd)
    {
        char32_t ch = 0;
        const char* next = source;
        result = ReadUtf8(&next, sourceEnd, ch);
        if (result != UtfConversionOk)
            break;
        if (target >= targetEnd)
        {
            result = UtfTargetExhausted;
            break;
        }
        if (IsSurrogate(ch) || ch > kMaxUtf16)
        {
            if (flags == UtfStrictConversion)
            {
                result = UtfSourceIllegal;
                break;
            }
            ch = kReplacementChar;
        }
        *target++ = ch;
        source = next;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

char32_t ReadUtf8Replacing(const char** source, const char* end)
{
    const auto* cursor = reinterpret_cast<const unsigned char*>(*source);
    const auto* const stop = reinterpret_cast<const unsigned char*>(end);
    const unsigned char lead = *cursor++;
    int extra = 0;
    char32_t ch = lead;
    // Each lead range sets the trailing count and keeps the lead's payload bits, so E2 gives 2
    // trailing bytes and the value 2. Leads C0, C1 and F5..FF, as well as lone continuation bytes,
    // fall to U+FFFD with no trailing bytes.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        extra = 1;
        ch = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        extra = 2;
        ch = lead & 0x0F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        extra = 3;
        ch = lead & 0x07;
    }
    else if (lead >= 0x80)
    {
        ch = kReplacementChar;
    }
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (int i = 0; i < extra; ++i, ++cursor)
    {
        // The offending byte is not consumed: for E2 82 41 the result is U+FFFD and the cursor
        // stays on 0x41, which the next call reads as 'A'.
        if (cursor >= stop || *cursor < low || *cursor > high)
        {
            ch = kReplacementChar;
            break;
        }
        ch = (ch << 6) | (*cursor & 0x3F);
        // After the second byte, every trailing byte takes the full 0x80..0xBF range.
        low = 0x80;
        high = 0xBF;
    }
    *source = reinterpret_cast<const char*>(cursor);
    return ch;
}

std::u16string Utf8ToUtf16Replacing(std::string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    const char* source = text.data();
    const char* const end = source + text.size();
    while (source < end)
    {
        char16_t units[2];
        char16_t* target = units;
        // ReadUtf8Replacing yields only scalar values, so a strict WriteUtf16 into two units never
        // fails, and each character adds one or two units.
        WriteUtf16(ReadUtf8Replacing(&source, end), target, units + 2, UtfStrictConversion);
        result.append(units, target);
    }
    return result;
}

namespace
{
std::atomic<std::int16_t> g_strictUtfConversion{-1};
}

std::int16_t GetStrictUtfConversion()
{
    // Fixed at "lenient" on the first query; nothing sets it otherwise.
    std::int16_t unset = -1;
    // Only one caller can replace -1; every later or concurrent one finds 0 and leaves it.
    g_strictUtfConversion.compare_exchange_strong(unset, 0);
    return g_strictUtfConversion.load();
}

bool IsLenientUtfConversion()
{
    // The value is 0 after the first query, so this returns true.
    return !GetStrictUtfConversion();
}
