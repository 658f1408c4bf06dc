/*
 * Tests how CFeedStore writes a parsed feed into a list file and reads it back, plus the smaller
 * channel, item and enclosure queries. Hold puts a feed into a store the way the parsers leave it,
 * StoreChannel writes it, ListFile checks the raw tables, and LoadChannel reads everything back
 * into a store. Across the tests, links and feed keys compare without regard to case, text that
 * looks like SQL is stored as given, and numbers taken from a feed are written only when they are
 * whole numbers. Refreshing a feed updates its single image and icon rows, its items and its
 * enclosures instead of adding duplicates.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/uActiveXDataObjectExt.h"
#include "feeds/CDbConnectString.h"
#include "feeds/CFeedStore.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "settings/CConfig.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/LocalTime.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using quenlark::test::ListDatabaseTest;
using quenlark::test::ListFile;
using quenlark::test::LocalTimeAgo;

namespace
{

// Length and type are set only when an enclosure URL is given, so an item without one has no
// enclosure fields at all.
CFeedItem Item(const char* title, const char* link, const char* enclosure = "")
{
    CFeedItem item;
    item.title = title;
    item.link = link;
    item.description = CUtf8String("About ") + title;
    item.pubDate = "2006-01-02 15:04:05";
    item.enclosureUrl = enclosure;
    // Checks for an empty string through its first character.
    if (*enclosure)
    {
        item.enclosureLength = "1234";
        item.enclosureType = "audio/mpeg";
    }
    return item;
}

// Titles in the store's current order, which after LoadChannel is newest insert first.
std::vector<std::string> Titles(const CFeedStore& store)
{
    std::vector<std::string> titles;
    for (const CFeedItem& item : store.GetItems())
    {
        titles.emplace_back(item.title.GetString());
    }
    return titles;
}

std::vector<std::string> Texts(const std::list<CUtf8String>& list)
{
    std::vector<std::string> out;
    for (const CUtf8String& text : list)
    {
        out.emplace_back(text.GetString());
    }
    return out;
}

class CFeedStoreTest : public ListDatabaseTest
{
protected:
    // A store holding a feed as the parsers leave it.
    static void Hold(CFeedStore& store, const char* feed, std::vector<CFeedItem> items)
    {
        store.Reset();
        store.GetChannel().link = feed;
        store.GetChannel().title = "A channel";
        for (const CFeedItem& item : items)
        {
            store.AddItem(item);
        }
    }
};

TEST_F(CFeedStoreTest, StoringAParsedFeedTwiceInsertsItsItemsOnceAndLoadsThemNewestFirst)
{
    // The file's <link> differs from the key set below, so the feed is stored under the URL it is
    // fetched from, not the one it names.
    const std::string path = m_dir.Write("feed.xml", R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>News: today?</title><link>http://127.0.0.1:1/</link><ttl>30</ttl>
<item><title>First</title><link>http://127.0.0.1:1/1</link><description>one</description></item>
<item><title>Second</title><link>http://127.0.0.1:1/2</link></item>
<item><title>Third</title><link>http://127.0.0.1:1/3</link>
  <enclosure url="http://127.0.0.1:1/3.mp3" length="99" type="audio/mpeg"/></item>
</channel></rss>)");
    {
        CFeedStore store;
        CDiskFile file(path.c_str());
        ASSERT_TRUE(store.ParseFile(file, false));
        store.GetChannel().link = "http://127.0.0.1:1/feed.xml";
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
        // A first store inserts the channel row once and reports every item title as new, in feed
        // order.
        EXPECT_EQ(1, store.GetChannelInserted());
        EXPECT_EQ((std::vector<std::string>{"First", "Second", "Third"}), Texts(store.GetNewTitles()));
        EXPECT_STREQ("News: today?", store.GetChannel().title.GetString()) << "kept as the feed gives it";
    }
    {
        // The same feed again, its links now in other letter cases: every insert is refused.
        CFeedStore store;
        CDiskFile file(path.c_str());
        ASSERT_TRUE(store.ParseFile(file, false));
        for (CFeedItem& item : store.GetItems())
        {
            item.link.MakeUpper();
        }
        store.GetChannel().link = "http://127.0.0.1:1/feed.xml";
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, false, false, false));
        EXPECT_TRUE(store.GetNewTitles().empty());
        // The refused inserts leave the statement-failed status, yet StoreChannel still returns
        // true.
        EXPECT_EQ(CFeedStore::kStatusStatementFailed, store.GetStatus());
    }
    ListFile list;
    EXPECT_EQ(3, list.Count("SELECT * FROM item"));
    EXPECT_EQ(1, list.Count("SELECT * FROM channel"));
    // The ttl read from the feed is stored with the channel.
    EXPECT_EQ("30", list.Text("channel", "ttl", "feed = 'http://127.0.0.1:1/feed.xml'"));

    CFeedStore store;
    ASSERT_TRUE(store.LoadChannel("http://127.0.0.1:1/feed.xml", "default.mdb"));
    // Loading returns the newest insert first, the reverse of the feed order.
    EXPECT_EQ((std::vector<std::string>{"Third", "Second", "First"}), Titles(store));
    const CFeedItem& third = store.GetItems()[0];
    EXPECT_STREQ("http://127.0.0.1:1/3", third.link.GetString());
    EXPECT_STREQ("http://127.0.0.1:1/3.mp3", third.enclosureUrl.GetString());
    EXPECT_STREQ("99", third.enclosureLength.GetString());
    EXPECT_STREQ("audio/mpeg", third.enclosureType.GetString());
    EXPECT_STREQ("one", store.GetItems()[2].description.GetString());
    // A never-read item loads with status "0" and read false.
    EXPECT_STREQ("0", store.GetItems()[2].status.GetString());
    EXPECT_FALSE(store.GetItems()[2].read);
    EXPECT_STREQ("News: today?", store.GetChannel().title.GetString());
    EXPECT_STREQ("30", store.GetChannel().ttl.GetString());
    EXPECT_STREQ("http://127.0.0.1:1/feed.xml", store.GetChannel().link.GetString());
}

TEST_F(CFeedStoreTest, EveryItemWithAnEnclosureKeepsItWhenTheChannelIsLoaded)
{
    // The enclosures are read for the whole feed at once; each item gets its own, in every field.
    CFeedStore store;
    Hold(store, "http://127.0.0.1:1/feed",
         {Item("a", "http://127.0.0.1:1/a", "http://127.0.0.1:1/a.mp3"), Item("b", "http://127.0.0.1:1/b"),
          Item("c", "http://127.0.0.1:1/c", "http://127.0.0.1:1/c.mp3"),
          Item("d", "http://127.0.0.1:1/d", "http://127.0.0.1:1/d.mp3")});
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
    // Only c gets a file, length 777 and type, overriding the 1234 and audio/mpeg it was stored
    // with.
    ASSERT_TRUE(store.SetEnclosureFile("http://127.0.0.1:1/c", "c.mp3", 777, "audio/x-test"));

    ASSERT_TRUE(store.LoadChannel("http://127.0.0.1:1/feed", "default.mdb"));
    ASSERT_EQ((std::vector<std::string>{"d", "c", "b", "a"}), Titles(store));
    EXPECT_STREQ("http://127.0.0.1:1/d.mp3", store.GetItems()[0].enclosureUrl.GetString());
    EXPECT_STREQ("http://127.0.0.1:1/c.mp3", store.GetItems()[1].enclosureUrl.GetString());
    EXPECT_STREQ("", store.GetItems()[2].enclosureUrl.GetString());
    EXPECT_STREQ("http://127.0.0.1:1/a.mp3", store.GetItems()[3].enclosureUrl.GetString());
    const CFeedItem& c = store.GetItems()[1];
    EXPECT_EQ((std::vector<std::string>{"777", "audio/x-test", "c.mp3"}),
              (std::vector<std::string>{c.enclosureLength.GetString(), c.enclosureType.GetString(),
                                        c.enclosureFile.GetString()}));
    const CFeedItem& d = store.GetItems()[0];
    // d keeps what it was stored with and has no file.
    EXPECT_EQ((std::vector<std::string>{"1234", "audio/mpeg", ""}),
              (std::vector<std::string>{d.enclosureLength.GetString(), d.enclosureType.GetString(),
                                        d.enclosureFile.GetString()}));
}

TEST_F(CFeedStoreTest, ANewEnclosureUnderAStoredLinkBecomesAnItemOfItsOwn)
{
    CFeedStore store;
    Hold(store, "http://127.0.0.1:1/feed",
         {Item("Show", "http://127.0.0.1:1/show", "http://127.0.0.1:1/A.mp3")});
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));

    // Same item link with another enclosure URL: the new enclosure is stored as an item whose link
    // is the enclosure URL.
    Hold(store, "http://127.0.0.1:1/feed",
         {Item("Show", "http://127.0.0.1:1/show", "http://127.0.0.1:1/B.mp3")});
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, false, false, false));
    EXPECT_EQ((std::vector<std::string>{"Show"}), Texts(store.GetNewTitles()));

    ListFile list;
    EXPECT_EQ(1, list.Count("SELECT * FROM item WHERE link = 'http://127.0.0.1:1/B.mp3'"));
    // The enclosure row for it uses the enclosure URL as both feed and link.
    EXPECT_EQ(1, list.Count("SELECT * FROM enclosure WHERE feed = 'http://127.0.0.1:1/B.mp3' and "
                            "link = 'http://127.0.0.1:1/B.mp3'"));
    // The same enclosure again changes nothing.
    Hold(store, "http://127.0.0.1:1/feed",
         {Item("Show", "http://127.0.0.1:1/show", "http://127.0.0.1:1/A.mp3")});
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, false, false, false));
    EXPECT_TRUE(store.GetNewTitles().empty());
    EXPECT_EQ(2, list.Count("SELECT * FROM item"));
    EXPECT_EQ(2, list.Count("SELECT * FROM enclosure"));
}

TEST_F(CFeedStoreTest, ItemsWithoutTitleOrLinkOrFromBlockedSitesAreNotStored)
{
    CFeedStore store;
    // An item without a title is skipped, and so is one from a blocked site.
    Hold(store, "http://127.0.0.1:1/feed",
         {Item("", "http://127.0.0.1:1/untitled", "http://127.0.0.1:1/untitled.mp3"),
          Item("Blocked", "http://www.Blocked-News-Two.example/story"),
          Item("Kept", "http://127.0.0.1:1/kept")});
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
    EXPECT_EQ((std::vector<std::string>{"Kept"}), Texts(store.GetNewTitles()));
    // The blocked item's link is emptied in the store's own list.
    EXPECT_TRUE(store.GetItems()[1].link.IsEmpty());

    ListFile list;
    EXPECT_EQ(1, list.Count("SELECT * FROM item"));
    // The untitled item's enclosure is still recorded.
    EXPECT_EQ(1, list.Count("SELECT * FROM enclosure WHERE link = 'http://127.0.0.1:1/untitled.mp3'"));
}

// Both aggregator links carry the same url= target, so the second store updates the first story's
// row with the new link and text.
TEST_F(CFeedStoreTest, AnAggregatorRedirectUpdatesTheStoredStoryInsteadOfAddingIt)
{
    const char* oldLink = "http://news.aggregator.example/news/r?cid=1&url=http://paper.example/a_b%20c&ei=1";
    const char* newLink = "http://news.aggregator.example/news/r?cid=2&url=http://paper.example/a_b%20c&ei=2";
    // Matches the target only if '_' or '%' acted as wildcards.
    const char* lookAlike =
        "http://news.aggregator.example/news/r?cid=3&url=http://paper.example/aXbYYY20c&ei=3";
    CFeedStore store;
    Hold(store, "http://127.0.0.1:1/feed", {Item("Story", oldLink), Item("Story", lookAlike)});
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));

    CFeedItem repaired = Item("Story", newLink);
    repaired.description = "Updated text";
    Hold(store, "http://127.0.0.1:1/feed", {repaired});
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, false, false, false));
    EXPECT_TRUE(store.GetNewTitles().empty());
    // The in-memory item keeps the new link, so a purge run with this store afterwards still sees
    // the stored story as carried.
    EXPECT_STREQ(newLink, store.GetItems()[0].link.GetString()) << "the purge must still see the story";

    ListFile list;
    EXPECT_EQ(2, list.Count("SELECT * FROM item"));
    EXPECT_EQ("Updated text", list.Text("item", "description", std::string("link = '") + newLink + "'"));
    // The look-alike row is still there and unchanged, so the repair touched exactly one row.
    EXPECT_EQ(1, list.Count(std::string("SELECT * FROM item WHERE link = '") + lookAlike + "'"));
}

TEST_F(CFeedStoreTest, FeedTextsThatLookLikeSqlAreStoredAndFoundAsTheyStand)
{
    // Feed keys with quotes, a statement, '%', '_' and brackets must each be stored and found
    // exactly as written.
    const char* feeds[] = {"http://127.0.0.1:1/it's.xml", "http://127.0.0.1:1/\"quoted\"?a=1&b=2",
                           "http://127.0.0.1:1/'; DELETE * FROM item; --", "http://127.0.0.1:1/0x4100",
                           "http://127.0.0.1:1/%_[x]"};
    for (const char* feed : feeds)
    {
        SCOPED_TRACE(feed);
        CFeedStore store;
        Hold(store, feed, {Item("It's \"here\"", (std::string(feed) + "/item").c_str())});
        // Quotes and "--" in the channel text must come back unchanged.
        store.GetChannel().description = "O'Neil's -- feed";
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
        ASSERT_EQ(1u, store.GetNewTitles().size());

        CFeedStore loaded;
        ASSERT_TRUE(loaded.LoadChannel(feed, "default.mdb"));
        ASSERT_EQ(1u, loaded.GetItems().size());
        EXPECT_STREQ("It's \"here\"", loaded.GetItems()[0].title.GetString());
        EXPECT_STREQ("O'Neil's -- feed", loaded.GetChannel().description.GetString());
        // CountUnreadItems also finds its feed under such a key.
        EXPECT_EQ(1, loaded.CountUnreadItems(feed));
    }
    // One item per feed, and the text that looks like a DELETE removed nothing.
    EXPECT_EQ(5, ListFile().Count("SELECT * FROM item"));
}

TEST_F(CFeedStoreTest, NumbersFromTheFeedAreWrittenOnlyWhenTheyAreWholeNumbers)
{
    struct Case
    {
        const char* text;
        const char* stored;
    };
    // After trimming, only digits pass: " 45 " gives 45, while empty, a fraction, letters,
    // trailing words or statement text all give 0.
    const Case cases[] = {{"90", "90"},
                          {" 45 ", "45"},
                          {"", "0"},
                          {"1.5", "0"},
                          {"abc", "0"},
                          {"60 minutes", "0"},
                          {"1);DROP TABLE item", "0"}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Each case uses its own feed key (feed1, feed2, ...), so its rows can be read apart from
        // those of the other cases.
        const std::string feed = "http://127.0.0.1:1/feed" + std::to_string(++n);
        CFeedStore store;
        CFeedItem item = Item("Item", (feed + "/item").c_str(), (feed + "/file.mp3").c_str());
        item.enclosureLength = c.text;
        Hold(store, feed.c_str(), {item});
        store.GetChannel().ttl = c.text;
        store.GetChannel().imageUrl = "http://127.0.0.1:1/logo.png";
        // Ttl, image width and enclosure length all go through the same rule.
        store.GetChannel().imageWidth = c.text;
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
        ListFile list;
        const std::string where = "feed = '" + feed + "'";
        EXPECT_EQ(c.stored, list.Text("channel", "ttl", where));
        EXPECT_EQ(c.stored, list.Text("[image]", "width", where));
        EXPECT_EQ(c.stored, list.Text("enclosure", "length", "feed = '" + feed + "/item'"));
    }
}

TEST_F(CFeedStoreTest, EveryRefreshKeepsOneImageRowAndOneIconRowPerChannel)
{
    // Rows left by an earlier subscription of the same feed give way too.
    ListFile list;
    ASSERT_TRUE(list.Run("INSERT INTO [image] (feed, url) VALUES('http://127.0.0.1:1/feed', 'old')"));
    ASSERT_TRUE(list.Run("INSERT INTO [image] (feed, url) VALUES('http://127.0.0.1:1/feed', 'older')"));
    ASSERT_TRUE(list.Run("INSERT INTO icon (feed, localfile) VALUES('http://127.0.0.1:1/feed', 'old.ico')"));
    CFeedStore store;
    Hold(store, "http://127.0.0.1:1/feed", {});
    store.GetChannel().imageUrl = "http://127.0.0.1:1/logo1.png";
    store.GetChannel().iconUrl = "http://127.0.0.1:1/favicon.ico";
    store.GetChannel().iconFile = "0123.ico";
    // The first store sets the icon; the refreshes below set no icon, yet the icon row must
    // survive them.
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
    for (const char* url : {"http://127.0.0.1:1/logo1.png", "http://127.0.0.1:1/logo2.png"})
    {
        Hold(store, "http://127.0.0.1:1/feed", {});
        store.GetChannel().imageUrl = url;
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, false, false, false));
    }
    // Three stores and three stale rows end with one image row and one icon row.
    EXPECT_EQ(1, list.Count("SELECT * FROM [image]"));
    EXPECT_EQ(1, list.Count("SELECT * FROM icon"));

    ASSERT_TRUE(store.LoadChannel("http://127.0.0.1:1/feed", "default.mdb"));
    // The image row carries the latest URL, while the icon keeps its values from the first store.
    EXPECT_STREQ("http://127.0.0.1:1/logo2.png", store.GetChannel().imageUrl.GetString());
    EXPECT_STREQ("0123.ico", store.GetChannel().iconFile.GetString());
    EXPECT_STREQ("http://127.0.0.1:1/favicon.ico", store.GetChannel().iconUrl.GetString());
}

TEST_F(CFeedStoreTest, AFeedIsDueWhenNeverRefreshedOrItsTtlHasPassed)
{
    CFeedStore store;
    Hold(store, "http://127.0.0.1:1/feed", {});
    store.GetChannel().ttl = "60";
    // The last two arguments true give the channel both attributes, as the next lines check.
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, true, true));

    int attributes = -1;
    // A feed that has never been refreshed is due, and the call also returns the channel's
    // attributes.
    EXPECT_TRUE(store.IsRefreshDue("http://127.0.0.1:1/feed", attributes)) << "a new subscription";
    EXPECT_EQ(CFeedStore::kChannelArchivePages | CFeedStore::kChannelDownloadEnclosures, attributes);

    // Storing again is a refresh: it sets lastupdate, so the feed is no longer due.
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, false, false, false));
    EXPECT_FALSE(store.IsRefreshDue("http://127.0.0.1:1/feed", attributes)) << "just refreshed";

    ListFile list;
    // With ttl 60 minutes, 59 minutes since the last update is not due and 62 minutes is.
    ASSERT_TRUE(list.Run("UPDATE channel SET lastupdate='" + LocalTimeAgo(59 * 60) + "'"));
    EXPECT_FALSE(store.IsRefreshDue("http://127.0.0.1:1/feed", attributes));
    ASSERT_TRUE(list.Run("UPDATE channel SET lastupdate='" + LocalTimeAgo(62 * 60) + "'"));
    EXPECT_TRUE(store.IsRefreshDue("http://127.0.0.1:1/feed", attributes));

    // An unknown feed is never due, and its attributes come back as 0.
    EXPECT_FALSE(store.IsRefreshDue("http://127.0.0.1:1/unknown", attributes));
    EXPECT_EQ(0, attributes);
}

TEST_F(CFeedStoreTest, AnExistingSubscriptionIsReportedAndItsNewItemsStillStored)
{
    CFeedStore store;
    Hold(store, "http://127.0.0.1:1/feed", {Item("One", "http://127.0.0.1:1/1")});
    // A true first argument reports a feed that is already stored; the first store has nothing to
    // report.
    ASSERT_TRUE(store.StoreChannel("default.mdb", true, true, false, false));
    EXPECT_TRUE(m_messages.Texts().empty());

    Hold(store, "http://127.0.0.1:1/feed",
         {Item("One", "http://127.0.0.1:1/1"), Item("Two", "http://127.0.0.1:1/2")});
    ASSERT_TRUE(store.StoreChannel("default.mdb", true, true, false, false));
    // The second store inserts no channel and shows one message, but still inserts the new item
    // "Two".
    EXPECT_EQ(0, store.GetChannelInserted());
    ASSERT_EQ(1u, m_messages.Texts().size());
    EXPECT_NE(std::string::npos, m_messages.Texts()[0].find("already in subcription collection"));
    EXPECT_EQ((std::vector<std::string>{"Two"}), Texts(store.GetNewTitles()));
    EXPECT_EQ(1, ListFile().Count("SELECT * FROM channel"));
}

TEST_F(CFeedStoreTest, AMissingListFileIsAConnectionFailure)
{
    CFeedStore store;
    Hold(store, "http://127.0.0.1:1/feed", {Item("One", "http://127.0.0.1:1/1")});
    // A list file that does not exist fails to connect and is not created.
    EXPECT_FALSE(store.StoreChannel("missing.mdb", false, true, false, false));
    EXPECT_EQ(CFeedStore::kStatusConnectionFailed, store.GetStatus());
    EXPECT_FALSE(store.GetErrorText().IsEmpty());
    EXPECT_FALSE(fs::exists(m_subscription + "/missing.mdb"));

    // Across both failures only one message is shown, and CountUnreadItems reports the failure as
    // -1.
    EXPECT_FALSE(store.Connect(true));
    EXPECT_EQ(1u, m_messages.Texts().size());
    EXPECT_EQ(-1, store.CountUnreadItems("http://127.0.0.1:1/feed"));
}

TEST_F(CFeedStoreTest, ChannelQueriesReadAndChangeWhatWasStored)
{
    CFeedStore store;
    Hold(store, "http://127.0.0.1:1/b",
         {Item("b1", "http://127.0.0.1:1/b1"), Item("b2", "http://127.0.0.1:1/b2")});
    store.GetChannel().title = "Beta";
    // Only the fifth argument is true here, which gives "b" the download-enclosures attribute
    // without archive pages.
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, true));
    Hold(store, "http://127.0.0.1:1/a", {Item("a1", "http://127.0.0.1:1/a1", "http://127.0.0.1:1/a1.mp3")});
    store.GetChannel().title = "Alpha";
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));

    std::list<CUtf8String> titles;
    std::list<CUtf8String> feeds;
    ASSERT_TRUE(store.ListChannels(titles, feeds));
    // Channels are listed by title, each followed by its unread count in parentheses.
    EXPECT_EQ((std::vector<std::string>{"Alpha (1)", "Beta (2)"}), Texts(titles));
    EXPECT_EQ((std::vector<std::string>{"http://127.0.0.1:1/a", "http://127.0.0.1:1/b"}), Texts(feeds));
    ASSERT_TRUE(store.ListFeeds(feeds));
    EXPECT_EQ(2u, feeds.size());

    // Item links compare without regard to case, so "B1" marks "b1".
    ASSERT_TRUE(store.MarkItemRead("http://127.0.0.1:1/B1"));
    EXPECT_EQ(1, store.CountUnreadItems("http://127.0.0.1:1/b"));
    ASSERT_TRUE(store.MarkFeedRead("http://127.0.0.1:1/b"));
    EXPECT_EQ(0, store.CountUnreadItems("http://127.0.0.1:1/b"));
    ASSERT_TRUE(store.ListChannels(titles, feeds));
    // The count is left out once a channel has no unread items.
    EXPECT_EQ((std::vector<std::string>{"Alpha (1)", "Beta"}), Texts(titles));

    EXPECT_TRUE(store.HasChannelAttribute("http://127.0.0.1:1/b", CFeedStore::kChannelDownloadEnclosures));
    EXPECT_FALSE(store.HasChannelAttribute("http://127.0.0.1:1/b", CFeedStore::kChannelArchivePages));
    ASSERT_TRUE(store.SetChannelTtl("http://127.0.0.1:1/b", 45));
    EXPECT_EQ(45, store.GetChannelTtl("http://127.0.0.1:1/b"));
    // RowExists also ignores case and returns a count of matching rows.
    EXPECT_EQ(1, store.RowExists("channel", "feed", "HTTP://127.0.0.1:1/B"));
    EXPECT_EQ(0, store.RowExists("channel", "feed", "http://127.0.0.1:1/c"));

    CUtf8String text;
    ASSERT_TRUE(store.GetItemFeed("http://127.0.0.1:1/a1", text));
    EXPECT_STREQ("http://127.0.0.1:1/a", text.GetString());
    EXPECT_FALSE(store.GetItemFeed("http://127.0.0.1:1/none", text));
    // An unknown link leaves the statement-failed status.
    EXPECT_EQ(CFeedStore::kStatusStatementFailed, store.GetStatus());

    // Enclosure file: set, typed, read back, cleared.
    ASSERT_TRUE(
        store.SetEnclosureFile("http://127.0.0.1:1/a1", "a1's file.mp3", 5000000000LL, "audio/x-'odd'"));
    ASSERT_TRUE(store.GetEnclosureFile("http://127.0.0.1:1/a1", text));
    EXPECT_STREQ("a1's file.mp3", text.GetString());
    CFeedItem a1 = Item("", "http://127.0.0.1:1/a1");
    ASSERT_TRUE(store.LoadEnclosure(a1));
    EXPECT_STREQ("5000000000", a1.enclosureLength.GetString());
    EXPECT_STREQ("audio/x-'odd'", a1.enclosureType.GetString());
    // Clearing the file sets the name empty and the length to 0.
    ASSERT_TRUE(store.SetEnclosureFile("http://127.0.0.1:1/a1", "", 0));
    ASSERT_TRUE(store.LoadEnclosure(a1));
    EXPECT_STREQ("", a1.enclosureFile.GetString());
    EXPECT_STREQ("0", a1.enclosureLength.GetString());

    // LoadItemText fills title and description from the item's link.
    ASSERT_TRUE(store.LoadItemText(a1));
    EXPECT_STREQ("a1", a1.title.GetString());
    EXPECT_STREQ("About a1", a1.description.GetString());
    // Content is not written by StoreChannel here, so the test puts it in directly.
    ASSERT_TRUE(ListFile().Run("UPDATE item SET content='<p>Body</p>' WHERE link='http://127.0.0.1:1/a1'"));
    ASSERT_TRUE(store.GetItemContent("http://127.0.0.1:1/a1", text));
    EXPECT_STREQ("<p>Body</p>", text.GetString());
}

TEST_F(CFeedStoreTest, HiddenAndDeletedItemsAreNoLongerLoaded)
{
    CFeedStore store;
    Hold(store, "http://127.0.0.1:1/feed",
         {Item("one", "http://127.0.0.1:1/1"), Item("two", "http://127.0.0.1:1/2"),
          Item("three", "http://127.0.0.1:1/3")});
    store.GetChannel().imageUrl = "http://127.0.0.1:1/logo.png";
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));

    // "two" is hidden; "three" is marked to keep, which loads as status "1".
    ASSERT_TRUE(store.SetItemAttributes("http://127.0.0.1:1/2", CFeedStore::kItemHidden));
    ASSERT_TRUE(store.SetItemAttributes("http://127.0.0.1:1/3", CFeedStore::kItemKeep));
    ASSERT_TRUE(store.LoadChannel("http://127.0.0.1:1/feed", "default.mdb"));
    EXPECT_EQ((std::vector<std::string>{"three", "one"}), Titles(store));
    EXPECT_STREQ("1", store.GetItems()[0].status.GetString());

    // Hiding all of a channel's items leaves nothing to load, yet the rows still exist for the
    // deletes below.
    ASSERT_TRUE(store.HideChannelItems("http://127.0.0.1:1/feed"));
    ASSERT_TRUE(store.LoadChannel("http://127.0.0.1:1/feed", "default.mdb"));
    EXPECT_TRUE(store.GetItems().empty());

    ASSERT_TRUE(store.DeleteChannelItems("http://127.0.0.1:1/feed"));
    ASSERT_TRUE(store.DeleteChannelImages("http://127.0.0.1:1/feed"));
    ASSERT_TRUE(store.DeleteChannelIcons("http://127.0.0.1:1/feed"));
    ASSERT_TRUE(store.DeleteChannel("http://127.0.0.1:1/feed"));
    ListFile list;
    // The four deletes together empty every table the channel used.
    for (const char* table : {"item", "[image]", "icon", "channel"})
    {
        EXPECT_EQ(0, list.Count(std::string("SELECT * FROM ") + table)) << table;
    }
}

TEST_F(CFeedStoreTest, ARenamedFeedKeepsItsItemsAndFlags)
{
    CFeedStore store;
    Hold(store, "http://127.0.0.1:1/old", {Item("one", "http://127.0.0.1:1/1")});
    store.GetChannel().imageUrl = "http://127.0.0.1:1/logo.png";
    // Started with only the download-enclosures attribute; the raw update below then sets the
    // value to 4.
    ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, true));
    ASSERT_TRUE(ListFile().Run("UPDATE channel SET attributes=4"));

    // Renaming moves the channel, its items and its image to the new key under the new title, and
    // the booleans replace the two low attribute bits.
    ASSERT_TRUE(
        store.UpdateChannel("http://127.0.0.1:1/old", "http://127.0.0.1:1/new", "Renamed", true, false));
    ASSERT_TRUE(store.LoadChannel("http://127.0.0.1:1/new", "default.mdb"));
    EXPECT_STREQ("Renamed", store.GetChannel().title.GetString());
    EXPECT_EQ((std::vector<std::string>{"one"}), Titles(store));
    EXPECT_STREQ("http://127.0.0.1:1/logo.png", store.GetChannel().imageUrl.GetString());
    // The attributes come back in managingEditor: 4 with true and false gives 4 | 1 = 5.
    EXPECT_STREQ("5", store.GetChannel().managingEditor.GetString()) << "bit 2 kept, bits 0 and 1 replaced";
    // No item is left under the old key.
    EXPECT_EQ(0, store.RowExists("item", "feed", "http://127.0.0.1:1/old"));
}

} // namespace
