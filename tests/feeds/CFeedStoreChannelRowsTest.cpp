// The channel rows a list keeps beside its items: the favicon rows read for the subscription tree,
// and the enclosure rows that go when a channel leaves a list.

#include "feeds/CFeedStore.h"
#include "tests/support/ListDatabaseFixture.h"

#include <gtest/gtest.h>

using quenlark::test::ListDatabaseTest;
using quenlark::test::ListFile;
using quenlark::test::Quoted;

namespace
{

// Works on the list database that ListDatabaseTest prepares, and ListFile opens that list directly
// to set up rows and read them back.
class CFeedStoreChannelRowsTest : public ListDatabaseTest
{
protected:
    // The enclosure row's feed column holds the item's link, not the channel's, so it reaches its
    // channel only through the item row. The item is marked with enclosure = 1.
    void AddItemWithEnclosure(const std::string& feed, const std::string& link, const std::string& enclosure)
    {
        ListFile list;
        ASSERT_TRUE(list.Run("INSERT INTO item (title, link, feed, enclosure) VALUES ('t', " + Quoted(link) +
                             ", " + Quoted(feed) + ", 1)"));
        ASSERT_TRUE(list.Run("INSERT INTO enclosure (feed, link, type, localfile) VALUES (" + Quoted(link) +
                             ", " + Quoted(enclosure) + ", 'audio/mpeg', 'kept.mp3')"));
    }
};

} // namespace

// The braces end the ListFile's lifetime before the store and the later rows use the list.
TEST_F(CFeedStoreChannelRowsTest, IconsAreListedByFeedAndEnclosuresGoOnlyWithTheirChannel)
{
    {
        ListFile list;
        ASSERT_TRUE(list.Run(
            "INSERT INTO icon (feed, link, localfile) VALUES ('http://a/feed', 'http://a/favicon.ico', "
            "'0cc175b9c0f1b6a831c399e269772661.ico')"));
        // The second feed has an icon row whose local file is empty.
        ASSERT_TRUE(list.Run(
            "INSERT INTO icon (feed, link, localfile) VALUES ('http://b/feed', 'http://b/x.ico', '')"));
    }
    AddItemWithEnclosure("http://a/feed", "http://a/1", "http://a/1.mp3");
    AddItemWithEnclosure("http://a/feed", "http://a/2", "http://a/2.mp3");
    AddItemWithEnclosure("http://b/feed", "http://b/1", "http://b/1.mp3");

    CFeedStore store;
    std::unordered_map<std::string, CUtf8String> icons;
    ASSERT_TRUE(store.ListChannelIcons(icons));
    ASSERT_EQ(icons.size(), 1u) << "a row without a file names no icon";
    EXPECT_STREQ(icons["http://a/feed"].GetString(), "0cc175b9c0f1b6a831c399e269772661.ico");

    ASSERT_TRUE(store.DeleteChannelEnclosures("http://a/feed"));
    ListFile list;
    EXPECT_EQ(list.Count("SELECT link FROM enclosure"), 1);
    EXPECT_EQ(list.Text("enclosure", "link", "feed = 'http://b/1'"), "http://b/1.mp3");
    EXPECT_EQ(list.Count("SELECT link FROM item"), 3) << "the items themselves are another statement's work";
}
