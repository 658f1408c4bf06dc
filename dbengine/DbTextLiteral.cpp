#include "dbengine/DbTextLiteral.h"

#include <cstdio>

CUtf8String dbTextLiteral(const char* text)
{
    const CUtf8String value(text ? text : "");
    if (value.IsEmpty())
        return CUtf8String("''");
    const char16_t* wide = value.GetWide();
    // Out of memory: an empty result makes the statement fail instead of storing a wrong value.
    if (!wide)
        return CUtf8String();
    CUtf8String literal("0x");
    for (const char16_t* unit = wide; *unit; ++unit)
    {
        char pair[8];
        std::snprintf(pair, sizeof pair, "%02X%02X", static_cast<unsigned>(*unit & 0xFF),
                      static_cast<unsigned>((*unit >> 8) & 0xFF));
        literal.Append(pair);
    }
    return literal;
}
