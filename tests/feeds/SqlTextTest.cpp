#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>

#include "feeds/SqlText.h"

namespace
{

TEST(SqlTextTest, TextLiteralIsUtf16LittleEndianHex)
{
    struct Case
    {
        const char* text;
        const char* literal;
    };
    const Case cases[] = {
        {"", "''"},
        {"A", "0x4100"},
        {"it's", "0x6900740027007300"},     // the apostrophe needs no quoting
        {"\xc3\xa9", "0xE900"},             // U+00E9
        {"\xe2\x82\xac", "0xAC20"},         // U+20AC
        {"\xf0\x9f\x98\x80", "0x3DD800DE"}, // U+1F600 as the surrogate pair D83D DE00
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(SqlTextLiteral(c.text).GetString(), c.literal) << c.text;
    }
}

TEST(SqlTextTest, QuotedTextDoublesApostrophes)
{
    EXPECT_STREQ(SqlQuotedText("O'Brien's").GetString(), "O''Brien''s");
    EXPECT_STREQ(SqlQuotedText("''").GetString(), "''''");
    EXPECT_STREQ(SqlQuotedText("").GetString(), "");
}

TEST(SqlTextTest, NowIsTheLocalTimeInSqlForm)
{
    const std::time_t before = std::time(nullptr);
    const std::string now = NowAsSqlDateTime().GetString();
    ASSERT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"))) << now;
    std::tm parsed{};
    ASSERT_NE(strptime(now.c_str(), "%Y-%m-%d %H:%M:%S", &parsed), nullptr);
    parsed.tm_isdst = -1;
    EXPECT_LE(std::difftime(std::mktime(&parsed), before), 2.0);
    EXPECT_GE(std::difftime(std::mktime(&parsed), before), -2.0);
}

TEST(SqlTextTest, NormalizeFeedDate)
{
    struct Case
    {
        std::string text;
        std::string normalized;
    };
    const std::string longDigits(5000, '9');
    const std::string longTime = "1:" + std::string(5000, 'X');
    const Case cases[] = {
        {"Mon, 02 Jan 2006 15:04:05 GMT", "2006-01-02 15:04:05"},
        {"  sat, 7 sep 2002 00:00:01 pdt \r\n", "2002-09-07 00:00:01"},
        {"Tue, 10 Jun 2003 04:00:00 +0200", "2003-06-10 04:00:00"},
        // A negative zone offset ends the split: the time stays, the offset goes.
        {"Tue, 10 Jun 2003 04:00:00 -0500", "2003-06-10 04:00:00"},
        // Day, month and year without a time leave a trailing blank.
        {"02 Jan 2006", "2006-01-02 "},
        {"2006/01/02", "2006-01-02 "},
        // Two numbers: the first was the month.
        {"12/25/2005 10:30", "2005-12-25 10:30"},
        // ISO 8601 (Atom, Dublin Core): the T parts date and time; fraction and zone go.
        {"2006-01-02t15:04:05z", "2006-01-02 15:04:05"},
        {" 2006-01-02T15:04:05.250+02:00", "2006-01-02 15:04:05"},
        {"2006-01-02T15:04-05:00", "2006-01-02 15:04"},
        {"2006-02-30T15:04:05Z", "2006-02-30T15:04:05Z"},
        {"yesterday", "YESTERDAY"},
        {"", ""},
        // Parts that do not make a real date leave the text as it is.
        {"13/45/2006", "13/45/2006"},
        {"31 Feb 2006", "31 FEB 2006"},
        {"Jan Feb 2006", "JAN FEB 2006"},
        {"01/02/03", "01/02/03"},
        // Long tokens are handled whole, never cut into a fixed buffer.
        {longDigits + " Jan 2006", longDigits + " JAN 2006"},
        {"02 Jan 2006 " + longTime, "2006-01-02 " + longTime},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NormalizeFeedDate(c.text.c_str()).GetString(), c.normalized) << c.text.substr(0, 40);
    }
}

TEST(SqlTextTest, NormalizeMediaType)
{
    struct Case
    {
        const char* url;
        const char* type;
    };
    const Case cases[] = {
        {"http://pod.example/show.mp3", "audio/mpeg"},
        {"http://pod.example/show.MP3", "audio/mpeg"},
        {"http://pod.example/clip.Mov", "video/mpeg"},
        {"http://pod.example/clip.mp4", "video/mpeg"},
        {"http://pod.example/clip.WMV", "video/mpeg"},
        {"http://pod.example/show.ogg", "ogg"},
        {"http://pod.example/show.mp3?size=large", "mp3?size=large"},
        {"no-extension", "no-extension"},
        {".mp3", ".mp3"}, // a dot at the very start does not count
        {"", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(NormalizeMediaType(c.url).GetString(), c.type) << c.url;
    }
}

} // namespace
