/*
 * Checks the desktop helpers against the running process and its environment. The application
 * folder is matched to the running executable by file identity. The temp folder and the language
 * code are read under environment variables that a ScopedEnv sets for one loop pass only, so every
 * case starts from exactly the variables it names. The timestamp is bracketed by two clock reads,
 * and WideToDouble is given fixed strings, including an empty one and a null one.
 */
#include "foundation/desktop/DesktopUtilities.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <string>

namespace
{

using quenlark::test::ScopedEnv;

TEST(DesktopUtilitiesTest, AppFolderHoldsTheRunningProgramWithoutTrailingSeparator)
{
    const CUtf8String folder = GetAppFolder();
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_FALSE(folder.EndsWith("/"));
    // This relies on the test executable being named test_foundation_desktop_DesktopUtilitiesTest
    // and sitting directly in the reported folder.
    const std::string program =
        std::string(folder.GetString()) + "/test_foundation_desktop_DesktopUtilitiesTest";
    struct stat expected
    {
    };
    struct stat running
    {
    };
    ASSERT_EQ(stat(program.c_str(), &expected), 0) << program;
    ASSERT_EQ(stat("/proc/self/exe", &running), 0);
    // Comparing inode and device instead of path text accepts any spelling of the folder, such as
    // one reached through a link, as long as it names the same file as /proc/self/exe.
    EXPECT_EQ(expected.st_ino, running.st_ino);
    EXPECT_EQ(expected.st_dev, running.st_dev);
}

TEST(DesktopUtilitiesTest, TempFolderEndsWithOneSeparator)
{
    // An unset TMPDIR and an empty one both fall back to /tmp/, and a TMPDIR given with or without
    // its trailing slash ends with exactly one.
    const std::pair<std::optional<std::string>, const char*> cases[] = {{std::nullopt, "/tmp/"},
                                                                        {"", "/tmp/"},
                                                                        {"/var/scratch", "/var/scratch/"},
                                                                        {"/var/scratch/", "/var/scratch/"}};
    for (const auto& [tmpdir, expected] : cases)
    {
        ScopedEnv env("TMPDIR", tmpdir);
        EXPECT_STREQ(GetTempFolder().GetString(), expected) << tmpdir.value_or("(unset)");
    }
}

TEST(DesktopUtilitiesTest, LanguageCodeFollowsTheMessageLocale)
{
    struct Case
    {
        std::optional<std::string> all;
        std::optional<std::string> messages;
        std::optional<std::string> lang;
        const char* expected;
    };
    // The rows show the lookup order: LC_ALL, then LC_MESSAGES, then LANG. For example, fr_CA,
    // sv_SE, de_DE gives "FRC", and an unset LC_ALL with sv_SE over en_US gives "SVE". Empty
    // values are passed over like absent ones, so "", "", it_IT gives "ITA". The territory picks a
    // variant ("en_GB" gives "ENG", "de_CH" gives "DES"), while the codeset and "@" suffix are
    // ignored. "C" and unknown locales fall back to "ENU".
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "ENU"},
        {std::nullopt, std::nullopt, "en_US.UTF-8", "ENU"},
        {std::nullopt, std::nullopt, "en_GB.UTF-8", "ENG"},
        {std::nullopt, std::nullopt, "de_DE", "DEU"},
        {std::nullopt, std::nullopt, "de_CH.UTF-8", "DES"},
        {std::nullopt, std::nullopt, "pt_BR.UTF-8", "PTB"},
        {std::nullopt, std::nullopt, "zh_TW.Big5", "CHT"},
        {std::nullopt, std::nullopt, "fr", "FRA"},
        {std::nullopt, std::nullopt, "ca_ES@valencia", "CAT"},
        {std::nullopt, std::nullopt, "C.UTF-8", "ENU"},
        {std::nullopt, std::nullopt, "xx_YY", "ENU"},
        {std::nullopt, "sv_SE.UTF-8", "en_US.UTF-8", "SVE"},
        {"fr_CA.UTF-8", "sv_SE.UTF-8", "de_DE.UTF-8", "FRC"},
        {"", "", "it_IT.UTF-8", "ITA"},
    };
    for (const Case& c : cases)
    {
        ScopedEnv all("LC_ALL", c.all);
        ScopedEnv messages("LC_MESSAGES", c.messages);
        ScopedEnv lang("LANG", c.lang);
        // The failure message shows only LANG, so a failing row with LC_ALL or LC_MESSAGES set has
        // to be found from its expected code.
        EXPECT_STREQ(GetDefaultLanguageCode().GetString(), c.expected) << c.lang.value_or("(unset)");
    }
}

TEST(DesktopUtilitiesTest, TimeStampIsTheLocalTimeAsFourteenDigits)
{
    // The clock is read before and after the call, so a second boundary crossed during
    // FormatTimeStamp still matches one of the two formatted times.
    const std::time_t before = std::time(nullptr);
    const std::string stamp = FormatTimeStamp().GetString();
    const std::time_t after = std::time(nullptr);
    auto format = [](std::time_t when) {
        std::tm local{};
        localtime_r(&when, &local);
        char text[32];
        std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", &local);
        return std::string(text);
    };
    EXPECT_EQ(stamp.size(), 14u);
    EXPECT_TRUE(stamp == format(before) || stamp == format(after)) << stamp;
}

TEST(DesktopUtilitiesTest, WideToDoubleReadsTheLeadingNumber)
{
    // Only the leading number is parsed: leading spaces are skipped, parsing stops at the first
    // character that cannot continue a number, and text with no number, an empty string or a null
    // pointer all give 0.
    const std::pair<const char16_t*, double> cases[] = {{u"3.25", 3.25},  {u"  -1e3 rest", -1000.0},
                                                        {u"42abc", 42.0}, {u"abc", 0.0},
                                                        {u"", 0.0},       {nullptr, 0.0}};
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(WideToDouble(text), expected);
}

} // namespace
