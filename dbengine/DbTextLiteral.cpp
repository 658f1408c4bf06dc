#include "dbengine/DbTextLiteral.h"

#include "foundation/text/UtfConversion.h"

#include <cstdlib>
#include <cstring>

CUtf8String dbTextLiteral(const char* text)
{
    if (text == nullptr || *text == 0)
        return CUtf8String("''");
    // Statements carry several of these: one allocation, ASCII written straight through, and
    // never the whole text cut short, so an ill-formed sequence is stored as U+FFFD.
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char* source = text;
    const char* const end = text + std::strlen(text);
    // A UTF-8 byte never yields more than one UTF-16 unit, each written as four digits.
    const std::size_t capacity = 2 + 4 * static_cast<std::size_t>(end - source) + 1;
    char* const literal = static_cast<char*>(std::malloc(capacity));
    // Out of memory: an empty result makes the statement fail instead of storing a wrong value.
    if (literal == nullptr)
        return CUtf8String();
    char* out = literal;
    *out++ = '0';
    *out++ = 'x';
    const auto put = [&out](char16_t unit) {
        out[0] = kHex[(unit >> 4) & 0xF];
        out[1] = kHex[unit & 0xF];
        out[2] = kHex[(unit >> 12) & 0xF];
        out[3] = kHex[(unit >> 8) & 0xF];
        out += 4;
    };
    while (source < end)
    {
        const unsigned char byte = static_cast<unsigned char>(*source);
        if (byte < 0x80)
        {
            put(byte);
            ++source;
            continue;
        }
        const char32_t ch = ReadUtf8Replacing(&source, end);
        const char32_t* character = &ch;
        char16_t units[2];
        char16_t* target = units;
        ConvertUtf32ToUtf16(&character, character + 1, &target, units + 2, UtfStrictConversion);
        for (const char16_t* unit = units; unit < target; ++unit)
            put(*unit);
    }
    *out = 0;
    CUtf8String result;
    result.Attach(literal, static_cast<unsigned>(out - literal), static_cast<unsigned>(capacity));
    return result;
}
