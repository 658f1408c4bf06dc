/*
 * Exercises the directory-list code against a local HTTP server and a scratch list folder: the
 * one-day cache of a directory's document, turning an OPML document into tree items, reading and
 * saving the list XML, adding one directory, and the daily reload. SetUp serves a small set of
 * good and bad documents. It then binds m_node to m_tree at the top level with a callback that
 * records every caption. Each test compares the tree as the text that DescribeTree makes, and the
 * reported messages through m_messages of the base fixture.
 */
#include "ui/core/directory/DirectoryList.h"

#include "tests/support/DirectoryFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ListDatabaseFixture.h"
#include "ui/core/directory/DirectoryCache.h"
#include "ui/core/tree/CTreeModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace quenlark::test;

namespace
{

// Fixture holding the served documents, the tree that fetches fill, and the captions the node
// reports. The list folder and the messages come from ListDatabaseTest.
class DirectoryListTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the configuration, the list path and m_subscription exist
        // before the node is bound to them.
        ListDatabaseTest::SetUp();
        m_server.ServeText("/one.opml", DirectoryOpml("First Directory"), "text/x-opml");
        // A second directory with a different feed title, so the branch of one can be told from
        // the other in the tree text.
        m_server.ServeText("/two.opml", DirectoryOpml("Second Directory", "Weekly"), "text/x-opml");
        // An RSS document served where a directory is expected; it parses as XML but is not OPML.
        m_server.ServeText("/feed.rss",
                           "<rss version=\"2.0\"><channel><title>a feed</title></channel></rss>");
        // Truncated XML, for the case where the download succeeds and the parse fails.
        m_server.ServeText("/broken.opml", "<opml><body><outline text=\"cut");
        // Valid OPML with an outline but no head or title, which adding a new directory refuses.
        m_server.ServeText("/untitled.opml", "<opml><body><outline text=\"x\"/></body></opml>");
        // Binding with kNoTreeItem as the parent puts fetched items at the top of m_tree. Each
        // caption the node reports is appended to m_captions in order.
        m_node.Set(GetDirectoryListPath(), &m_tree, kNoTreeItem,
                   [this](const CUtf8String& caption) { m_captions.emplace_back(caption.GetString()); });
    }

    CUtf8String Url(const char* path) const { return CUtf8String(m_server.Url(path).c_str()); }
    // The cache path that would hold the document served at path; the file need not exist yet.
    std::string CacheFile(const char* path) const
    {
        return GetDirectoryCacheFile(Url(path)).GetPath().GetString();
    }
    // Writes the XML into the subscription folder under that name, replacing any earlier file, and
    // returns the full path.
    std::string WriteList(const char* name, const std::string& xml) const
    {
        const std::string path = m_subscription + "/" + name;
        std::ofstream(path) << xml;
        return path;
    }
    std::string Tree() const { return DescribeTree(m_tree, m_tree.GetRootItem()); }

    HttpTestServer m_server;
    CTreeModel m_tree;
    CDirectoryNode m_node;
    std::vector<std::string> m_captions;
};

} // namespace

TEST_F(DirectoryListTest, TheCacheKeepsADocumentForOneDayUnderTheDigestOfItsAddress)
{
    // The expected cache name is 32 lowercase hex characters directly inside the configured cache
    // folder. Two addresses give two names, and an empty address gives an empty path.
    const std::string cache = CacheFile("/one.opml");
    const std::string folder = GetConfig()->GetCacheFolder().GetPath().GetString();
    const std::string name = std::filesystem::path(cache).filename().string();
    EXPECT_EQ(std::filesystem::path(cache).parent_path().string(), folder);
    EXPECT_EQ(name.size(), 32u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(cache, CacheFile("/two.opml"));
    EXPECT_TRUE(GetDirectoryCacheFile(CUtf8String()).GetPath().IsEmpty());

    std::ofstream(cache) << "cached";
    const std::time_t now = std::time(nullptr);
    // The file is exactly kDirectoryCacheSeconds old at now. Freshness holds at that edge and is
    // lost one second later, so the bound is inclusive.
    SetFileAge(cache, now, kDirectoryCacheSeconds);
    EXPECT_TRUE(IsDirectoryCacheFresh(cache.c_str(), now));
    EXPECT_FALSE(IsDirectoryCacheFresh(cache.c_str(), now + 1));
    EXPECT_FALSE(IsDirectoryCacheFresh((cache + ".missing").c_str(), now));

    CDirectoryFetch fetch;
    // An hour-old file is fresh, so the refresh succeeds from disk: the content stays "cached" and
    // the server sees no request.
    SetFileAge(cache, now, 3600);
    EXPECT_TRUE(RefreshDirectoryCache(Url("/one.opml"), fetch));
    EXPECT_EQ(ReadFileText(cache), "cached");
    EXPECT_EQ(m_server.HitCount("/one.opml"), 0u);
    // At twice the lifetime the file is stale, so the refresh downloads, overwrites the file with
    // the served OPML and counts one hit.
    SetFileAge(cache, now, 2 * kDirectoryCacheSeconds);
    EXPECT_TRUE(RefreshDirectoryCache(Url("/one.opml"), fetch));
    EXPECT_EQ(ReadFileText(cache), DirectoryOpml("First Directory"));
    EXPECT_EQ(m_server.HitCount("/one.opml"), 1u);

    // A failed fetch leaves no file behind, not even the aged one.
    const std::string gone = CacheFile("/gone.opml");
    std::ofstream(gone) << "old";
    SetFileAge(gone, now, 2 * kDirectoryCacheSeconds);
    CUtf8String error;
    EXPECT_FALSE(RefreshDirectoryCache(Url("/gone.opml"), fetch, &error));
    // The error text is expected to carry the HTTP status, here 404, for an address the server
    // does not serve.
    EXPECT_NE(std::string(error.GetString()).find("404"), std::string::npos) << error.GetString();
    EXPECT_FALSE(std::filesystem::exists(gone));
    // An empty address fails without needing an error out-parameter.
    EXPECT_FALSE(RefreshDirectoryCache(CUtf8String(), fetch));
}

TEST_F(DirectoryListTest, OutlinesBecomeFoldersAndFeedsAndTheTitleTheCaption)
{
    // Fetching with kNoTreeItem as the parent builds the directory's branch at the top level of
    // m_tree.
    ASSERT_TRUE(FetchDirectoryOpml(m_node, Url("/one.opml"), kNoTreeItem));
    // "RSS" in capitals is a feed; a folder outline is expanded; an outline without any text makes no
    // item and its feed lands a level up; a local file's address makes no feed.
    EXPECT_EQ(Tree(), DirectoryBranch());
    // The caption is "Feeds Directory : " followed by the document's title, reported once per
    // fetch.
    EXPECT_EQ(m_captions, std::vector<std::string>{"Feeds Directory : First Directory"});
    int image = 0;
    int selected = 0;
    const TreeItem news = m_tree.GetRootItem();
    // The image and selected-image indexes of the top item and of its first child are checked
    // against fixed values.
    m_tree.GetItemImage(news, image, selected);
    EXPECT_EQ(std::make_pair(image, selected), std::make_pair(3, 4));
    m_tree.GetItemImage(m_tree.GetChildItem(news), image, selected);
    EXPECT_EQ(std::make_pair(image, selected), std::make_pair(7, 7));
    // A successful fetch reports nothing.
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(DirectoryListTest, AFailedFetchIsReportedWithTheAddressAndLeavesTheTreeAsItWas)
{
    struct Case
    {
        const char* path;
        std::string message;
    };
    // One case per way a fetch can fail: download error, parse error, and a document that is not a
    // directory. Each has the message template the code reports.
    const Case cases[] = {
        {"/gone.opml", "Can not download the directory URL from %s."},
        {"/broken.opml", "Failed to load directory info from %s"},
        {"/feed.rss", "%s is not a valid feed directory URL."},
    };
    // A parent item gives something to check: after every failure it must still have no children.
    const TreeItem parent = m_tree.InsertItem(kNoTreeItem, kNoTreeItem, "Directory", 16, 16, nullptr);
    for (const Case& test : cases)
    {
        m_messages.Clear();
        EXPECT_FALSE(FetchDirectoryOpml(m_node, Url(test.path), parent)) << test.path;
        std::string expected = test.message;
        // The template's %s is replaced with the served address, so the expected text matches the
        // message exactly.
        expected.replace(expected.find("%s"), 2, m_server.Url(test.path));
        EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{expected});
        EXPECT_FALSE(m_tree.ItemHasChildren(parent)) << test.path;
        // An unusable document is not kept for a day: the next try fetches it again.
        EXPECT_FALSE(std::filesystem::exists(CacheFile(test.path))) << test.path;
    }
    // An empty address also fails, after the loop, with the same parent.
    EXPECT_FALSE(FetchDirectoryOpml(m_node, CUtf8String(), parent));
}

TEST_F(DirectoryListTest, TheListShowsEachDirectoryOnceOpenWhenSavedOpenAndComesBackAsSaved)
{
    // The list file has not been written yet, so there is no collection item to add.
    EXPECT_EQ(AddDirectoryRoot(m_tree, GetDirectoryListPath().GetString()), kNoTreeItem)
        << "no list, no collection";
    // The first list holds an open directory, a closed one, one nested in a group, one with an
    // empty name and one with no address.
    const std::string first = WriteList(
        "directory.xml",
        "<QuenlarkDirectory><directory name=\"One\" url=\"" + m_server.Url("/one.opml") +
            "\" status=\"EXPAND\"/><directory name=\"Two\" url=\"" + m_server.Url("/two.opml") +
            "\"/><group><directory name=\"Nested\" url=\"" + m_server.Url("/nested.opml") +
            "\"/></group><directory name=\"\" url=\"http://x.example/\"/><directory name=\"No address\"/>"
            "</QuenlarkDirectory>");
    // The second list repeats Two's address under another name and adds Four.
    const std::string second = WriteList("more.xml", DirectoryList({{"Two again", m_server.Url("/two.opml")},
                                                                    {"Four", m_server.Url("/four.opml")}}));

    const TreeItem root = AddDirectoryRoot(m_tree, first.c_str());
    ASSERT_NE(root, kNoTreeItem);
    // A fresh collection is a closed "Yellow Page" item with one empty placeholder child.
    EXPECT_EQ(Tree(), "Yellow Page[5]{;};");
    // Opening the collection replaces its placeholder.
    m_tree.DeleteItem(m_tree.GetChildItem(root));
    // The node now inserts under the collection root instead of the top level.
    m_node.Set(first.c_str(), &m_tree, root);
    ASSERT_TRUE(LoadDirectoryXml(m_node, first.c_str()));
    ASSERT_TRUE(LoadDirectoryXml(m_node, second.c_str()));
    const std::string one = "One[6:" + m_server.Url("/one.opml") + "]+{" + DirectoryBranch() + "};";
    // The expected text shows the rules applied across both lists. The group's directory appears
    // flat, and the empty-name and no-address entries are dropped. "Two again" is dropped because
    // its address is already in the tree, and closed directories keep a placeholder.
    const std::string closed = "[6:" + m_server.Url("/two.opml") +
                               "]{;};Nested[6:" + m_server.Url("/nested.opml") +
                               "]{;};Four[6:" + m_server.Url("/four.opml") + "]{;};";
    EXPECT_EQ(Tree(), "Yellow Page[5]{" + one + "Two" + closed + "};");
    // Two was listed closed, so loading the list does not request its document.
    EXPECT_EQ(m_server.HitCount("/two.opml"), 0u) << "a closed directory is fetched when it is opened";

    // The directory browser's tree keeps its directories at the top level and writes them back.
    CTreeModel browser;
    CDirectoryNode node;
    node.Set(first.c_str(), &browser, kNoTreeItem);
    // Fills the browser tree from the node's list; the three saved entries checked below match the
    // first list's named, addressed directories.
    LoadSubscriptionDirectory(node);
    const std::string saved = m_subscription + "/saved.xml";
    ASSERT_TRUE(SaveDirectoryXml(browser, saved.c_str()));
    std::vector<CDirectoryEntry> entries;
    ASSERT_TRUE(ReadDirectoryList(saved.c_str(), entries));
    // One, Two and Nested come back with their open states: One was EXPAND, and Two has none.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_STREQ(entries[0].name.GetString(), "One");
    EXPECT_TRUE(entries[0].expand);
    EXPECT_STREQ(entries[1].url.GetString(), m_server.Url("/two.opml").c_str());
    EXPECT_FALSE(entries[1].expand);
    EXPECT_STREQ(entries[2].name.GetString(), "Nested");
    CTreeModel reloaded;
    node.Set(saved.c_str(), &reloaded, kNoTreeItem);
    // Loading the saved file into a new tree gives the same description as the browser tree, so
    // save and load round-trip.
    ASSERT_TRUE(LoadDirectoryXml(node, saved.c_str()));
    EXPECT_EQ(DescribeTree(reloaded, reloaded.GetRootItem()), DescribeTree(browser, browser.GetRootItem()));

    // A list that does not parse is reported and inserts nothing.
    const std::string broken = WriteList("broken.xml", "<QuenlarkDirectory><directory name=");
    CTreeModel untouched;
    node.Set(broken.c_str(), &untouched, kNoTreeItem);
    m_messages.Clear();
    EXPECT_FALSE(LoadDirectoryXml(node, broken.c_str()));
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Failed to load/parse XML Document"});
    // The parse fails before any item is inserted, so the tree stays empty.
    EXPECT_EQ(untouched.GetCount(), 0u);
}

TEST_F(DirectoryListTest, ANewDirectoryIsFetchedAfreshAndCaptionedWithItsTitle)
{
    const std::string cache = CacheFile("/one.opml");
    // A cache file younger than a day with another title, which AddDirectoryNode must ignore.
    std::ofstream(cache) << "<opml><head><title>Stale</title></head></opml>";
    const TreeItem added = AddDirectoryNode(m_node, Url("/one.opml"));
    ASSERT_NE(added, kNoTreeItem);
    // One request despite the fresh cache: a new directory is always fetched, and its tree item
    // takes the served title, not "Stale".
    EXPECT_EQ(m_server.HitCount("/one.opml"), 1u);
    EXPECT_EQ(Tree(), "First Directory[6:" + m_server.Url("/one.opml") + "]+{" + DirectoryBranch() + "};");

    // Each failing address with a fragment of the expected message. The untitled document fails
    // without a message being checked.
    const std::pair<const char*, const char*> failures[] = {
        {"/gone.opml", "Can not download the directory URL from "},
        {"/feed.rss", " is not a valid feed directory URL."},
        {"/untitled.opml", nullptr},
    };
    for (const auto& [path, message] : failures)
    {
        m_messages.Clear();
        EXPECT_EQ(AddDirectoryNode(m_node, Url(path)), kNoTreeItem) << path;
        if (message != nullptr)
        {
            ASSERT_EQ(m_messages.Texts().size(), 1u) << path;
            EXPECT_NE(m_messages.Texts()[0].find(message), std::string::npos) << m_messages.Texts()[0];
            // A refused document is not left in the cache.
            EXPECT_FALSE(std::filesystem::exists(CacheFile(path))) << path;
        }
    }
    // The count is six: the one directory added and its outline items; no failed addition left an
    // item behind.
    EXPECT_EQ(m_tree.GetCount(), 6u) << "only the first directory and its outlines";
}

TEST_F(DirectoryListTest, TheDailyReloadLeavesTheTreeAloneUntilADocumentChanges)
{
    const std::string list = WriteList("directory.xml", "<QuenlarkDirectory><directory name=\"One\" url=\"" +
                                                            m_server.Url("/one.opml") +
                                                            "\" status=\"EXPAND\"/></QuenlarkDirectory>");
    const TreeItem root = AddDirectoryRoot(m_tree, list.c_str());
    // Removes the placeholder before loading, as opening the collection would.
    m_tree.DeleteItem(m_tree.GetChildItem(root));
    m_node.Set(list.c_str(), &m_tree, root);
    ASSERT_TRUE(LoadDirectoryXml(m_node, list.c_str()));
    const TreeItem directory = m_tree.GetChildItem(root);
    // The first item under the directory's first child, selected so the test can see whether a
    // reload rebuilds the branch.
    const TreeItem feed = m_tree.GetChildItem(m_tree.GetChildItem(directory));
    ASSERT_NE(feed, kNoTreeItem);
    ASSERT_TRUE(m_tree.SelectItem(feed));
    const std::string shown = Tree();

    // The cache is fresh: nothing is fetched, nothing changed, the user's selection stays.
    CDirectoryReloadResult unchanged;
    // A reload only computes a result; the tree is touched only by ApplyDirectoryReload on that
    // result.
    ReloadDirectoryXml(list.c_str(), nullptr, unchanged);
    EXPECT_FALSE(unchanged.changed);
    ApplyDirectoryReload(m_node, unchanged);
    EXPECT_EQ(m_tree.GetSelectedItem(), feed);
    EXPECT_EQ(Tree(), shown);

    // An aged cache fetched again with the same document changes nothing either.
    SetFileAge(CacheFile("/one.opml"), std::time(nullptr), 2 * kDirectoryCacheSeconds);
    CDirectoryReloadResult same;
    ReloadDirectoryXml(list.c_str(), nullptr, same);
    // Two hits: one from the load above and one from this reload of the aged cache. The document
    // is the same, so changed stays false and the selection survives.
    EXPECT_EQ(m_server.HitCount("/one.opml"), 2u);
    EXPECT_FALSE(same.changed);
    ApplyDirectoryReload(m_node, same);
    EXPECT_EQ(m_tree.GetSelectedItem(), feed);

    // A changed document is put into the tree.
    m_server.ServeText("/one.opml", DirectoryOpml("First Directory", "Hourly"), "text/x-opml");
    SetFileAge(CacheFile("/one.opml"), std::time(nullptr), 2 * kDirectoryCacheSeconds);
    CDirectoryReloadResult changed;
    ReloadDirectoryXml(list.c_str(), nullptr, changed);
    EXPECT_TRUE(changed.changed);
    ApplyDirectoryReload(m_node, changed);
    // Applying the change puts the new branch, with the "Hourly" feed, under the directory.
    EXPECT_EQ(Tree(), "Yellow Page[5]+{One[6:" + m_server.Url("/one.opml") + "]+{" +
                          DirectoryBranch("Hourly") + "};};");
}
