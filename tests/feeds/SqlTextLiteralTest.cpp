#include "feeds/SqlText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// The literal of the given UTF-16 units.
std::string LiteralOf(const std::u16string& units)
{
    std::string literal = "0x";
    for (const char16_t unit : units)
    {
        char digits[5];
        std::snprintf(digits, sizeof digits, "%02X%02X", unit & 0xFF, (unit >> 8) & 0xFF);
        literal += digits;
    }
    return literal;
}

// The literal holds the whole text up to its NUL, each ill-formed sequence stored as U+FFFD: a
// stored title or path is never silently cut short.
TEST(SqlTextLiteralTest, HoldsTheWholeTextWithIllFormedSequencesReplaced)
{
    const std::string longText = std::string(5000, 'a') + "\xe2\x82\xac" + std::string(3000, 'b');
    const struct
    {
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"plain ASCII, with 'quotes' and \"doubles\"", u"plain ASCII, with 'quotes' and \"doubles\""},
        {"mixed \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 end",
         u"mixed \u00e9t\u00e9 \u20ac \U0001F600 end"},
        {"cut at the end \xe2\x82", u"cut at the end \uFFFD"},
        {"lone continuation \x80 in the middle", u"lone continuation \uFFFD in the middle"},
        {"encoded surrogate \xed\xa0\x80 here", u"encoded surrogate \uFFFD\uFFFD\uFFFD here"},
        {"overlong \xc0\xaf slash", u"overlong \uFFFD\uFFFD slash"},
        {"\xff first byte invalid", u"\uFFFD first byte invalid"},
        {"/music/caf\xe9/show.mp3", u"/music/caf\uFFFD/show.mp3"},
        {longText, std::u16string(5000, u'a') + u"\u20ac" + std::u16string(3000, u'b')},
        {std::string("ab\0cd", 5), u"ab"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        CUtf8String text;
        ASSERT_TRUE(text.Assign(c.bytes.data(), 0, static_cast<unsigned>(c.bytes.size())));
        EXPECT_EQ(std::string(SqlTextLiteral(text).GetString()), LiteralOf(c.units));
    }
    EXPECT_STREQ(SqlTextLiteral(CUtf8String("\xff"
                                            "a"))
                     .GetString(),
                 "0xFDFF6100");
    EXPECT_STREQ(SqlTextLiteral(CUtf8String()).GetString(), "''");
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
