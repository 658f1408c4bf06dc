#include "foundation/text/Utf8Locale.h"

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <optional>
#include <string>

namespace
{

using quenlark::test::ScopedEnv;

std::string CharacterType()
{
    return std::setlocale(LC_CTYPE, nullptr);
}

// What a library that converts names through the C library makes of "ñ".
wchar_t DecodedEnye()
{
    std::mbstate_t state{};
    wchar_t decoded = 0;
    return std::mbrtowc(&decoded, "\xC3\xB1", 2, &state) == 2 ? decoded : 0;
}

class Utf8LocaleTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(Utf8LocaleTest, TakesTheEnvironmentsUtf8CharacterTypeElseCUtf8)
{
    // Debian's one UTF-8 locale that is always there is spelt "C.utf8" by the system, which tells
    // an adopted environment apart from the fall-back "C.UTF-8".
    const struct
    {
        const char* name;
        std::optional<std::string> lcAll, lcCtype, lang;
        const char* expected;
    } cases[] = {
        {"no locale variables", std::nullopt, std::nullopt, std::nullopt, "C.UTF-8"},
        {"LANG is UTF-8", std::nullopt, std::nullopt, "C.utf8", "C.utf8"},
        {"LC_CTYPE is UTF-8", std::nullopt, "C.utf8", "C", "C.utf8"},
        {"LC_ALL wins over LANG", "POSIX", std::nullopt, "C.utf8", "C.UTF-8"},
        {"LANG names a locale that is not installed", std::nullopt, std::nullopt, "xx_YY.UTF-8", "C.UTF-8"},
        {"LANG is not UTF-8", std::nullopt, std::nullopt, "C", "C.UTF-8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedEnv lcAll("LC_ALL", c.lcAll);
        ScopedEnv lcCtype("LC_CTYPE", c.lcCtype);
        ScopedEnv lang("LANG", c.lang);
        ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
        ASSERT_FALSE(IsUtf8CharacterType());

        EXPECT_TRUE(UseUtf8CharacterType());
        EXPECT_EQ(CharacterType(), c.expected);
        EXPECT_TRUE(IsUtf8CharacterType());
        EXPECT_EQ(DecodedEnye(), L'\u00F1');
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C") << "numbers stay in the C locale";
    }
}

TEST_F(Utf8LocaleTest, AUtf8CharacterTypeAlreadySetIsKept)
{
    ScopedEnv lcAll("LC_ALL", std::nullopt);
    ScopedEnv lang("LANG", "C");
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.utf8"), nullptr);
    EXPECT_TRUE(UseUtf8CharacterType());
    EXPECT_EQ(CharacterType(), "C.utf8");
}

// A thread's own locale answers for that thread only: the process's character type is what
// libraries' threads use.
TEST_F(Utf8LocaleTest, AThreadsOwnLocaleIsNotTheProcesss)
{
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_NE(utf8, static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(utf8);
    EXPECT_FALSE(IsUtf8CharacterType());
    uselocale(previous);
    freelocale(utf8);
}

} // namespace
