/*
 * These tests cover the XDG helpers: base folders read from the environment, the two escaping
 * layers a desktop entry's Exec value needs, entry text validation and the path of the running
 * program. Arguments go first through QuoteExecArgument and then through value escaping, which is
 * why the expected strings show doubled backslashes.
 */
#include "platform/desktop/XdgDesktop.h"

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace
{

using quenlark::test::ScopedEnv;

// Converts the returned folders to std::string so whole lists compare with EXPECT_EQ.
std::vector<std::string> Texts(const std::vector<CUtf8String>& folders)
{
    std::vector<std::string> texts;
    for (const CUtf8String& folder : folders)
        texts.emplace_back(folder.GetString());
    return texts;
}

TEST(XdgDesktopTest, BaseFoldersTakeAbsoluteValuesElseTheDefaults)
{
    ScopedEnv home("HOME", "/home/u");
    {
        ScopedEnv data("XDG_DATA_HOME", "/x/data");
        ScopedEnv config("XDG_CONFIG_HOME", "/x/config");
        // The relative entry and the empty entry between colons are dropped, while the trailing
        // slash on /b/ is kept as written.
        ScopedEnv dataDirs("XDG_DATA_DIRS", "/a:relative::/b/");
        ScopedEnv configDirs("XDG_CONFIG_DIRS", "/etc/site");
        EXPECT_STREQ(GetXdgDataHome().GetString(), "/x/data");
        EXPECT_STREQ(GetXdgConfigHome().GetString(), "/x/config");
        EXPECT_EQ(Texts(GetXdgDataDirs()), (std::vector<std::string>{"/a", "/b/"}));
        EXPECT_EQ(Texts(GetXdgConfigDirs()), (std::vector<std::string>{"/etc/site"}));
    }
    // Relative values are invalid and ignored; unset ones give the defaults.
    ScopedEnv data("XDG_DATA_HOME", "rel");
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv dataDirs("XDG_DATA_DIRS", "rel:also/rel");
    ScopedEnv configDirs("XDG_CONFIG_DIRS", std::nullopt);
    EXPECT_STREQ(GetXdgDataHome().GetString(), "/home/u/.local/share");
    EXPECT_STREQ(GetXdgConfigHome().GetString(), "/home/u/.config");
    // With only relative entries, the list falls back to the defaults, the same as when the
    // variable is unset.
    EXPECT_EQ(Texts(GetXdgDataDirs()), (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
    EXPECT_EQ(Texts(GetXdgConfigDirs()), (std::vector<std::string>{"/etc/xdg"}));
}

// What a launcher must hand the program is the path itself: the file's value escapes are undone
// first, then the Exec quoting, and "%%" is a literal percent sign.
TEST(XdgDesktopTest, ExecArgumentsAreQuotedForTheLauncher)
{
    struct Case
    {
        const char* argument;
        const char* inFile;
    };
    const Case cases[] = {
        {"/usr/bin/quenlark", R"("/usr/bin/quenlark")"},
        {"/opt/My Apps/Quenlark", R"("/opt/My Apps/Quenlark")"},
        {"/opt/it's \"q\"/x", R"("/opt/it's \\"q\\"/x")"},
        {"/opt/$HOME/`id`", R"("/opt/\\$HOME/\\`id\\`")"},
        {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
        {"/opt/100%/%f", R"("/opt/100%%/%%f")"},
        {"/opt/a;b&c|d<e>f~g*h?i#j(k)l", R"("/opt/a;b&c|d<e>f~g*h?i#j(k)l")"},
        {"/opt/Gr\xC3\xBC\xC3\x9F"
         "e/\xE6\x97\xA5",
         "\"/opt/Gr\xC3\xBC\xC3\x9F"
         "e/\xE6\x97\xA5\""},
        {"/opt/line\nbreak\ttab", R"("/opt/line\nbreak\ttab")"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(QuoteExecArgument(c.argument).GetString(), c.inFile) << c.argument;
}

TEST(XdgDesktopTest, ValuesAndEntryTexts)
{
    // Only the leading space becomes \s; the inner space stays. The backslash is doubled, and tab,
    // CR and LF become \t, \r and \n.
    EXPECT_STREQ(EscapeDesktopValue(" lead\\ and\ttab\r\n").GetString(), "\\slead\\\\ and\\ttab\\r\\n");
    // The name is value-escaped here, while the Exec text is inserted as given, so callers quote
    // it beforehand.
    EXPECT_STREQ(DesktopApplicationEntry("Q\nx", "\"/p\"").GetString(),
                 "[Desktop Entry]\nType=Application\nName=Q\\nx\nExec=\"/p\"\n");

    // Tab, newline and well-formed non-ASCII bytes are accepted.
    EXPECT_TRUE(IsDesktopEntryText("/opt/Gr\xC3\xBC\xC3\x9F"
                                   "e\ttab\nline"));
    // Malformed byte sequences and control bytes such as 0x01 and 0x7F are rejected.
    for (const char* bad : {"/opt/\xFF\xFE", "/opt/\xC3", "/opt/\x01x", "/opt/\x7F"})
        EXPECT_FALSE(IsDesktopEntryText(bad)) << bad;
}

TEST(XdgDesktopTest, ProgramPathIsTheRunningFile)
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    ASSERT_GT(length, 0);
    // The expected path comes from the same /proc/self/exe link, built from readlink's length
    // because it adds no terminator.
    EXPECT_EQ(GetProgramFilePath().GetString(), std::string(path, static_cast<std::size_t>(length)));
}

} // namespace
