/*
 * Tests CMimeAppsList, which holds the text of a mimeapps.list. SetText or Load sets the text, and
 * GetDefault reads the first entry for a type under [Default Applications]. SetDefault and
 * RemoveDefault edit that group only, and GetText gives the text back with all other lines as they
 * were.
 */
#include "platform/desktop/CMimeAppsList.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace
{

using quenlark::test::TempDir;

// The same type appears in two groups, and in the default group it has spaces around '='.
constexpr const char* kUserFile = "# the user's choices\n"
                                  "[Added Associations]\n"
                                  "application/rss+xml=reader.desktop;\n"
                                  "\n"
                                  "[Default Applications]\n"
                                  "text/html=browser.desktop\n"
                                  "application/rss+xml = reader.desktop;other.desktop;\n"
                                  "\n"
                                  "[Removed Associations]\n"
                                  "audio/mpeg=gone.desktop;\n";

TEST(CMimeAppsListTest, ReadsTheFirstChoiceOfTheDefaultGroupOnly)
{
    CMimeAppsList list;
    list.SetText(kUserFile);
    // Spaces around '=' are ignored, and only the first entry of the list counts.
    EXPECT_STREQ(list.GetDefault("application/rss+xml").GetString(), "reader.desktop");
    EXPECT_STREQ(list.GetDefault("text/html").GetString(), "browser.desktop");
    EXPECT_STREQ(list.GetDefault("audio/mpeg").GetString(), "") << "another group's key";
    EXPECT_STREQ(list.GetDefault("application/x-bittorrent").GetString(), "");
    EXPECT_EQ(list.GetText(), kUserFile) << "an unchanged list gives back the same text";

    // A later key wins, as readers let it.
    list.SetText("[Default Applications]\ntext/plain=a.desktop\ntext/plain=b.desktop\n");
    EXPECT_STREQ(list.GetDefault("text/plain").GetString(), "b.desktop");
}

TEST(CMimeAppsListTest, EditsTouchOnlyTheirOwnLines)
{
    CMimeAppsList list;
    list.SetText(kUserFile);
    // SetDefault puts the program first and keeps the others, writing the line without spaces. A
    // new type goes at the end of the group, before its blank line. RemoveDefault deletes the
    // whole line.
    list.SetDefault("application/rss+xml", "quenlark.desktop");
    list.SetDefault("application/x-bittorrent", "quenlark.desktop");
    list.RemoveDefault("text/html");
    EXPECT_EQ(list.GetText(), "# the user's choices\n"
                              "[Added Associations]\n"
                              "application/rss+xml=reader.desktop;\n"
                              "\n"
                              "[Default Applications]\n"
                              "application/rss+xml=quenlark.desktop;reader.desktop;other.desktop;\n"
                              "application/x-bittorrent=quenlark.desktop;\n"
                              "\n"
                              "[Removed Associations]\n"
                              "audio/mpeg=gone.desktop;\n");

    // Setting it again changes nothing; the program already listed later moves to the front.
    const std::string once = list.GetText();
    list.SetDefault("application/rss+xml", "quenlark.desktop");
    EXPECT_EQ(list.GetText(), once);
    // other.desktop was already listed, so it moves to the front rather than appearing twice.
    list.SetDefault("application/rss+xml", "other.desktop");
    EXPECT_STREQ(list.GetDefault("application/rss+xml").GetString(), "other.desktop");
    EXPECT_NE(list.GetText().find("application/rss+xml=other.desktop;quenlark.desktop;reader.desktop;\n"),
              std::string::npos);
}

TEST(CMimeAppsListTest, MissingGroupOrFileIsCreated)
{
    CMimeAppsList list;
    // The text has no final newline, so creating the group adds one, then a blank line before the
    // header.
    list.SetText("[Added Associations]\ntext/plain=a.desktop;");
    list.SetDefault("text/x-opml+xml", "quenlark.desktop");
    EXPECT_EQ(list.GetText(), "[Added Associations]\ntext/plain=a.desktop;\n\n"
                              "[Default Applications]\ntext/x-opml+xml=quenlark.desktop;\n");

    TempDir dir;
    CMimeAppsList missing;
    // A missing file loads as empty text, and the group is then written with no blank line before
    // it.
    ASSERT_TRUE(missing.Load(dir.File("none.list").c_str()));
    EXPECT_EQ(missing.GetText(), "");
    missing.SetDefault("text/x-opml+xml", "quenlark.desktop");
    EXPECT_EQ(missing.GetText(), "[Default Applications]\ntext/x-opml+xml=quenlark.desktop;\n");

    CMimeAppsList loaded;
    ASSERT_TRUE(loaded.Load(dir.Write("mimeapps.list", kUserFile).c_str()));
    EXPECT_EQ(loaded.GetText(), kUserFile);
}

} // namespace
