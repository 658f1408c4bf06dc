/*
 * Checks that LoadResourceString finds texts by number, returns empty for an unknown number, and
 * that FormatResourceString puts an argument into a text unchanged.
 */
#include "settings/StringTable.h"

#include <gtest/gtest.h>

TEST(StringTableTest, QuotedTextsAreThereByNumberAndArgumentsGoInAsTheyAre)
{
    EXPECT_STREQ(LoadResourceString(kIdsTreeFileUnreadable).GetString(),
                 "Failed to load configuration file.");
    EXPECT_STREQ(LoadResourceString(kIdsIdleMessage).GetString(), "Ready");
    EXPECT_STREQ(LoadResourceString(kIdsDirectoryRoot).GetString(), "Yellow Page");
    EXPECT_STREQ(LoadResourceString(kIdsAddressBand).GetString(), "  Address ");
    // 4999 has no text, so the lookup yields an empty string rather than failing.
    EXPECT_TRUE(LoadResourceString(4999).IsEmpty());
    // Every number the messages use from 3000 on has its text.
    for (unsigned id :
         {3000u, 3001u, 3002u, 3003u, 3004u, 3005u, 3006u, 3007u, 3008u, 3009u, 3010u, 3011u, 3012u,
          3014u, 3015u, 3016u, 3017u, 3018u, 3019u, 3020u, 3021u, 3022u, 3023u, 3024u, 3025u, 3026u,
          3027u, 3029u, 3030u, 3032u, 3033u, 3034u, 3035u, 3045u, 3055u, 3056u, 3057u, 3058u})
        EXPECT_FALSE(LoadResourceString(id).IsEmpty()) << id;

    // The printf-style signs in the argument come out literally; they are not formatted a second
    // time.
    EXPECT_STREQ(FormatResourceString(kIdsConfirmRemove, "News %d %s").GetString(),
                 "Are you sure you want to remove 'News %d %s'?");
    EXPECT_STREQ(FormatResourceString(kIdsSearchNoResult, "linux").GetString(),
                 "Your search for \"linux\" return 0 result.");
    // A text with no place for an argument returns unchanged, and the argument is dropped.
    EXPECT_STREQ(FormatResourceString(kIdsIdleMessage, "x").GetString(), "Ready");
}
