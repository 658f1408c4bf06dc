/*
 * Checks that ExportRss writes the rows of an item list to an RSS file that CFeedStore parses back
 * into the stored items, in row order. The fixture sets up two list databases and stores feeds in
 * them through CFeedStore, as a subscription would. A loopback HTTP server answers 404 for any
 * path the test does not set up. Rows built by Row carry only a title, a link and a list name, so
 * every other field in the export must come from the list each row names.
 */
#include "ui/core/items/RssExport.h"

#include "feeds/CFeedStore.h"
#include "tests/support/FramePortFakes.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ListDatabaseFixture.h"
#include "ui/core/frame/ProductSite.h"

#include <gtest/gtest.h>

using namespace quenlark::test;

namespace
{

// Joins the eight compared fields with "|", so a single EXPECT_EQ reports every differing field at
// once.
std::string Fields(const CFeedItem& item)
{
    return std::string(item.title.GetString()) + "|" + item.link.GetString() + "|" + item.author.GetString() +
           "|" + item.description.GetString() + "|" + item.pubDate.GetString() + "|" +
           item.enclosureUrl.GetString() + "|" + item.enclosureLength.GetString() + "|" +
           item.enclosureType.GetString();
}

// Every row is titled "shown", which matches no stored title. Matching titles after parsing
// therefore prove the export read each item from its list, not from the row.
CItemRow Row(const CUtf8String& link, const char* list)
{
    CItemRow row;
    row.title = "shown";
    row.link = link.GetString();
    row.listFile = std::make_shared<const std::string>(list);
    return row;
}

class RssExportTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        SetUpLists({"default.mdb", "user0.mdb"});
        m_server.SetFallback(
            [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    }

    // Stores the feed into the list as a subscription does: parsed (which normalises its dates),
    // then stored.
    void Store(const char* list, const std::string& feed, const std::string& items)
    {
        // The feed is parsed from a written file, and its channel link is then set to the server
        // URL for the feed path before StoreChannel runs.
        const std::string path = m_dir.Write(
            "feed.xml", "<rss version=\"2.0\"><channel><title>Stored</title>" + items + "</channel></rss>");
        CFeedStore store;
        CDiskFile file(path.c_str());
        ASSERT_TRUE(store.ParseFile(file, false));
        store.GetChannel().link = m_server.Url(feed).c_str();
        ASSERT_TRUE(store.StoreChannel(list, false, /*checkExisting=*/true, false, false));
    }

    std::string Item(const std::string& name, const std::string& description,
                     const char* enclosure = nullptr) const
    {
        // Every item gets the same author and date, and a link on the loopback server named after
        // it. The description is inserted as given, so callers pass it already escaped for XML.
        // The optional enclosure has a fixed length and type.
        std::string xml = "<item><title>Title of " + name + "</title><link>" + m_server.Url("/" + name) +
                          "</link><author>writer@example.org</author><description>" + description +
                          "</description><pubDate>Tue, 10 Jun 2003 09:41:01 GMT</pubDate>";
        if (enclosure != nullptr)
            xml +=
                "<enclosure url=\"" + m_server.Url(enclosure) + "\" length=\"12345\" type=\"audio/mpeg\"/>";
        return xml + "</item>";
    }

    HttpTestServer m_server;
    FakeItemList m_rows;
};

} // namespace

TEST_F(RssExportTest, TheRowsOfTheItemListParseBackIntoTheSameItemsInRowOrder)
{
    Store("default.mdb", "/news.xml",
          Item("one", "&lt;p&gt;First &amp;amp; best&lt;/p&gt;", "/one.mp3") + Item("two", "Second"));
    Store("user0.mdb", "/radio.xml", Item("three", ""));
    const CUtf8String one(m_server.Url("/one").c_str());
    const CUtf8String two(m_server.Url("/two").c_str());
    const CUtf8String three(m_server.Url("/three").c_str());
    // An item whose body is all it has (the store keeps no content of its own).
    ListFile("user0.mdb")
        .Run("UPDATE item SET content = 'Only a body' WHERE link = " + Quoted(three.GetString()));

    // A search result spans lists; rows without their item's link or list, and rows whose item is
    // gone, are left out.
    m_rows.rows = {Row(two, "default.mdb"),
                   Row(CUtf8String(), "default.mdb"),
                   Row(three, "user0.mdb"),
                   Row(m_server.Url("/gone").c_str(), "default.mdb"),
                   Row(one, ""),
                   Row(one, "default.mdb")};
    const std::string path = m_dir.File("items.rss");
    ASSERT_TRUE(ExportRss(m_rows, path.c_str()));

    CFeedStore parsed;
    CDiskFile file(path.c_str());
    ASSERT_TRUE(parsed.ParseFile(file, false));
    const CFeedChannel& channel = parsed.GetChannel();
    EXPECT_STREQ(channel.title.GetString(), "Quenlark Subscription");
    EXPECT_STREQ(channel.description.GetString(), "Quenlark News Feed Export");
    EXPECT_STREQ(channel.generator.GetString(), "Quenlark RSS reader/Podcast client");
    EXPECT_EQ(std::string(channel.link.GetString()), std::string(GetProductHost().GetString()) + "/");
    EXPECT_STREQ(channel.copyright.GetString(), channel.link.GetString());

    // The items as the list stores them (dates normalised), the body standing in for the description.
    std::vector<CFeedItem> expected;
    // The expected items are loaded from the lists the rows name. An empty description falls back
    // to the content, which is how "three" gets "Only a body".
    for (const auto& [link, list] : {std::make_pair(two, "default.mdb"), std::make_pair(three, "user0.mdb"),
                                     std::make_pair(one, "default.mdb")})
    {
        CFeedStore stored;
        stored.SetDatabaseFile(list);
        CFeedItem item;
        item.link = link;
        ASSERT_TRUE(stored.LoadItemText(item));
        stored.LoadEnclosure(item);
        if (item.description.IsEmpty())
            item.description = item.content;
        expected.push_back(item);
    }
    EXPECT_STREQ(expected[1].description.GetString(), "Only a body");
    EXPECT_STREQ(expected[2].description.GetString(), "<p>First &amp; best</p>");
    EXPECT_STREQ(expected[2].enclosureType.GetString(), "audio/mpeg");
    ASSERT_EQ(parsed.GetItems().size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n)
        EXPECT_EQ(Fields(parsed.GetItems()[n]), Fields(expected[n])) << n;
    // Empty fields are left out, not written empty.
    EXPECT_EQ(ReadFileText(path).find("length=\"\""), std::string::npos);
    // The first and last "<enclosure" are at the same place, so at most one item, "one", carries
    // an enclosure element.
    EXPECT_EQ(ReadFileText(path).find("<enclosure"), ReadFileText(path).rfind("<enclosure"));
}
