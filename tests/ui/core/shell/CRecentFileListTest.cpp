/*
 * Checks that the recent-file list keeps the four newest distinct paths, newest first, through a
 * save to a profile file and a load back. It also checks that the profile reads an integer only
 * from text that is wholly a number.
 */
#include "ui/core/shell/CRecentFileList.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quenlark::test::TempDir;

TEST(CRecentFileListTest, FourNewestFirstKeptInTheProfile)
{
    TempDir dir;
    CAppProfile profile(dir.File("registry.xml").c_str());
    CRecentFileList recent;
    // Five paths are added six times, with /b.rss given twice. The repeat moves /b.rss to the
    // front instead of adding a second entry, and the oldest path, /a.opml, drops off when /e.rss
    // arrives.
    for (const char* path : {"/a.opml", "/b.rss", "/c.torrent", "/d.opml", "/b.rss", "/e.rss"})
        recent.Add(path);
    ASSERT_TRUE(recent.Save(profile));

    CRecentFileList loaded;
    loaded.Load(profile);
    std::vector<std::string> entries;
    for (const CUtf8String& entry : loaded.GetEntries())
        entries.emplace_back(entry.GetString());
    EXPECT_EQ(entries, (std::vector<std::string>{"/e.rss", "/b.rss", "/d.opml", "/c.torrent"}));
    // The profile keeps the entries under numbered keys, and File2 holds the second newest.
    EXPECT_STREQ(profile.GetString(CRecentFileList::kSection, "File2", "").GetString(), "/b.rss");

    // The profile holds numbers as text; anything else reads as the fallback.
    EXPECT_TRUE(profile.WriteInt("Settings", "LanguageId", 1031));
    EXPECT_EQ(profile.GetInt("Settings", "LanguageId", 0), 1031);
    EXPECT_TRUE(profile.WriteString("Settings", "Broken", "12abc"));
    EXPECT_EQ(profile.GetInt("Settings", "Broken", -1), -1);
    EXPECT_EQ(profile.GetInt("Settings", "Missing", 7), 7);
}
