#include "feeds/SqlText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// The literal as the text's own UTF-16 form gives it, unit by unit.
std::string LiteralFromWide(const CUtf8String& text)
{
    std::string literal = "0x";
    for (const char16_t* unit = text.GetWide(); *unit != 0; ++unit)
    {
        char digits[5];
        std::snprintf(digits, sizeof digits, "%02X%02X", *unit & 0xFF, (*unit >> 8) & 0xFF);
        literal += digits;
    }
    return literal;
}

// Whatever the bytes, the literal holds exactly the UTF-16 units the string itself converts to:
// the conversion's handling of broken input is not for the literal to second-guess.
TEST(SqlTextLiteralTest, MatchesTheStringsOwnWideForm)
{
    const std::string longText = std::string(5000, 'a') + "\xe2\x82\xac" + std::string(3000, 'b');
    const std::string withNul = std::string("ab\0cd", 5);
    const std::string cases[] = {
        "plain ASCII, with 'quotes' and \"doubles\"",
        "mixed \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 end",
        "\xf0\x9f\x98\x80\xf0\x9f\x98\x80",
        "cut at the end \xe2\x82",
        "lone continuation \x80 in the middle",
        "encoded surrogate \xed\xa0\x80 here",
        "overlong \xc0\xaf slash",
        "\xff first byte invalid",
        longText,
        withNul,
    };
    for (const std::string& bytes : cases)
    {
        SCOPED_TRACE(bytes.substr(0, 40));
        CUtf8String text;
        ASSERT_TRUE(text.Assign(bytes.data(), 0, static_cast<unsigned>(bytes.size())));
        EXPECT_EQ(std::string(SqlTextLiteral(text).GetString()), LiteralFromWide(text));
    }
}

// A wide pointer the caller took from the text stays valid (the sanitizer build reads it after).
TEST(SqlTextLiteralTest, LeavesTheCallersWideCopyAlone)
{
    const CUtf8String text("\xc3\xa9t\xc3\xa9");
    const char16_t* wide = text.GetWide();
    EXPECT_STREQ(SqlTextLiteral(text).GetString(), "0xE9007400E900");
    EXPECT_EQ(std::u16string(wide), u"\u00e9t\u00e9");
}

} // namespace
