#pragma once

// A running-key byte scrambler (obfuscation, not encryption) with hex and form-escaping helpers.

#include "foundation/text/CUtf8String.h"

#include <cstdint>

// One byte through the cipher; the key advances with the cipher byte.
unsigned char ScrambleByte(unsigned char plain, std::uint16_t& key);
unsigned char UnscrambleByte(unsigned char cipher, std::uint16_t& key);

// Scrambles `text` from `startKey` (kept running in out.EncodeKey()) and writes it as hex pairs.
bool ScrambleToHex(const char* text, CUtf8String& out, std::uint16_t startKey);
// Decodes hex pairs and unscrambles them from `startKey` (out.DecodeKey()); false on a bad digit
// or an odd count.
bool UnscrambleFromHex(const char* hex, CUtf8String& out, std::uint16_t startKey);

// Two upper-case hex digits per byte into `out`, which holds 2 * count + 1 bytes.
void HexEncode(const unsigned char* bytes, char* out, unsigned count);
// `count` bytes from 2 * count hex digits; false on a bad or missing digit.
bool HexDecode(const char* hex, unsigned char* out, unsigned count);

// Value of one hexadecimal digit of either case; -1 for any other byte. A table, inline: the SQL
// layer decodes every text literal through it.
namespace TextScramblerDetail
{
struct HexDigitTable
{
    signed char values[256];
    constexpr HexDigitTable() : values()
    {
        for (int i = 0; i < 256; ++i)
            values[i] = -1;
        for (int i = 0; i < 10; ++i)
            values['0' + i] = static_cast<signed char>(i);
        for (int i = 0; i < 6; ++i)
        {
            values['A' + i] = static_cast<signed char>(10 + i);
            values['a' + i] = static_cast<signed char>(10 + i);
        }
    }
};
inline constexpr HexDigitTable kHexDigits;
} // namespace TextScramblerDetail

inline int HexDigitValue(char c)
{
    return TextScramblerDetail::kHexDigits.values[static_cast<unsigned char>(c)];
}

// Form escaping: blank to "+", "/" to "%2F", bytes from 0x80 to "%XX"; the rest copied.
bool UrlEncodeForm(const char* in, CUtf8String& out);
