#include "ui/wx/common/WxText.h"

#include <gtest/gtest.h>

// Runs in the C locale, as the program does under wxGTK: non-ASCII text must survive both ways.
TEST(WxTextTest, NonAsciiTextCrossesBothWaysInTheCLocale)
{
    const char* samples[] = {"", "plain",
                             "Gr\xC3\xBC\xC3\x9F"
                             "e",
                             "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x93\xBB radio"};
    for (const char* sample : samples)
    {
        const wxString wide = ToWx(CUtf8String(sample));
        EXPECT_FALSE(!std::string(sample).empty() && wide.empty()) << sample;
        EXPECT_STREQ(ToUtf8(wide).GetString(), sample);
        EXPECT_EQ(ToStdUtf8(ToWx(std::string(sample))), sample);
    }
    EXPECT_TRUE(ToWx(static_cast<const char*>(nullptr)).empty());
}
