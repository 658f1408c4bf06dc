/*
 * Turns text into hex pairs of scrambled bytes and back, and escapes text for forms. Each byte is
 * XORed with the high byte of a 16-bit running key, and AdvanceKey then mixes the cipher byte into
 * that key. Scrambling and unscrambling therefore stay in step when both start from the same key
 * and see the same cipher bytes. While they run, ScrambleToHex and UnscrambleFromHex keep the key
 * in the output string's EncodeKey or DecodeKey.
 */
#include "foundation/text/TextScrambler.h"

namespace
{

// Full-period constants for a 16-bit linear congruential step (multiplier = 1 mod 4, odd addend).
constexpr std::uint16_t kScrambleMultiplier = 28493;
constexpr std::uint16_t kScrambleAddend = 14939;
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AdvanceKey(unsigned char cipher, std::uint16_t& key)
{
    // Both directions feed in the cipher byte, not the plain one, so a changed cipher byte alters
    // the key for every later byte.
    key = static_cast<std::uint16_t>((cipher + key) * kScrambleMultiplier + kScrambleAddend);
}

} // namespace

unsigned char ScrambleByte(unsigned char plain, std::uint16_t& key)
{
    // With key 0x1234 and plain 'A' (0x41), 0x41 ^ 0x12 = 0x53, which ScrambleToHex writes as
    // "53".
    const auto cipher = static_cast<unsigned char>(plain ^ (key >> 8));
    AdvanceKey(cipher, key);
    return cipher;
}

unsigned char UnscrambleByte(unsigned char cipher, std::uint16_t& key)
{
    const auto plain = static_cast<unsigned char>(cipher ^ (key >> 8));
    AdvanceKey(cipher, key);
    return plain;
}

bool ScrambleToHex(const char* text, CUtf8String& out, std::uint16_t startKey)
{
    out.Empty();
    if (text == nullptr)
        return false;
    out.EncodeKey() = startKey;
    for (const char* p = text; *p != '\0'; ++p)
    {
        const unsigned char cipher = ScrambleByte(static_cast<unsigned char>(*p), out.EncodeKey());
        const char pair[2] = {kHexDigits[cipher >> 4], kHexDigits[cipher & 0x0F]};
        // When an append fails, the function returns false and out keeps the pairs written so far.
        if (!out.Append(pair, 0, 2))
            return false;
    }
    return true;
}

bool UnscrambleFromHex(const char* hex, CUtf8String& out, std::uint16_t startKey)
{
    out.Empty();
    if (hex == nullptr)
        return false;
    out.DecodeKey() = startKey;
    for (const char* p = hex; *p != '\0'; p += 2)
    {
        unsigned char cipher = 0;
        // Each step takes two digits; text of odd length fails here, because the low digit read is
        // the terminating NUL.
        if (!HexDecode(p, &cipher, 1))
            return false;
        const char plain = static_cast<char>(UnscrambleByte(cipher, out.DecodeKey()));
        if (!out.Append(&plain, 0, 1))
            return false;
    }
    return true;
}

void HexEncode(const unsigned char* bytes, char* out, unsigned count)
{
    if (out == nullptr)
        return;
    for (unsigned i = 0; bytes != nullptr && i < count; ++i)
    {
        *out++ = kHexDigits[bytes[i] >> 4];
        *out++ = kHexDigits[bytes[i] & 0x0F];
    }
    *out = '\0';
}

bool HexDecode(const char* hex, unsigned char* out, unsigned count)
{
    if (hex == nullptr || out == nullptr)
        return false;
    for (unsigned i = 0; i < count; ++i)
    {
        // The high digit is checked first, so a NUL there stops before the low one is read.
        const int high = HexDigitValue(hex[2 * i]);
        if (high < 0)
            return false;
        const int low = HexDigitValue(hex[2 * i + 1]);
        if (low < 0)
            return false;
        out[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

bool UrlEncodeForm(const char* in, CUtf8String& out)
{
    out.Empty();
    if (in == nullptr)
        return false;
    for (const char* p = in; *p != '\0'; ++p)
    {
        const auto byte = static_cast<unsigned char>(*p);
        bool ok = true;
        if (byte == ' ')
        {
            ok = out.Append("+");
        }
        else if (byte == '/' || byte >= 0x80)
        {
            const char escape[3] = {'%', kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
            ok = out.Append(escape, 0, 3);
        }
        else
        {
            // Other bytes below 0x80, '+', '&', '=' and '%' among them, are copied unchanged.
            ok = out.Append(p, 0, 1);
        }
        if (!ok)
            return false;
    }
    return true;
}
