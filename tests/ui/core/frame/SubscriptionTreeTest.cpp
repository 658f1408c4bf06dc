/*
 * Tests the subscription tree helpers against an in-memory CTreeModel and, through the
 * list-database fixture, against real list files. A label carries its unread count in its last
 * parentheses, which BareFeedTitle strips and FeedLabel adds. FindTreeItem and CollectListNames
 * walk the tree in display order and match a node's stored text or its label without regard to
 * case. FillListNode replaces a list's placeholder child with one node per channel in its
 * database, and UpdateListLabels later refreshes those counts, but only while the list is
 * expanded.
 */
#include "ui/core/frame/SubscriptionTree.h"

#include "feeds/CFeedStore.h"
#include "tests/support/ListDatabaseFixture.h"
#include "ui/core/frame/TreeLabels.h"
#include "ui/core/tree/CTreeModel.h"

#include <gtest/gtest.h>

#include <fstream>

using quenlark::test::ListDatabaseTest;
using quenlark::test::ListFile;
using quenlark::test::Quoted;

namespace
{

// Builds the data a node carries: its stored text (a list's file name, a feed's address) and its
// kind.
std::unique_ptr<CTreeItemData> Record(const char* text, TreeNodeKind kind)
{
    return std::make_unique<CTreeItemData>(text, kind);
}

} // namespace

TEST(TreeLabelsTest, CountsComeOffAndGoOnByTheLastParentheses)
{
    struct Case
    {
        const char* label;
        const char* bare;
    };
    // A trailing count is stripped only when the last parentheses end the label and hold digits,
    // and the spaces around the title go with it: "  Spaced  (3)" gives "Spaced", and "(7)" gives
    // an empty title.
    const Case cases[] = {
        {"News (12)", "News"},
        {"News", "News"},
        {"  Spaced  (3)", "Spaced"},
        {"Radio (FM) (4)", "Radio (FM)"},
        {"(7)", ""},
        {"Half (open", "Half (open"},
        {"Reversed ) (", "Reversed ) ("},
        // A title's own parentheses are no count.
        {"Radio (FM)", "Radio (FM)"},
        {"Empty ()", "Empty ()"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(BareFeedTitle(c.label).GetString(), c.bare) << c.label;
    EXPECT_STREQ(FeedLabel("News", 3).GetString(), "News (3)");
    // A count of zero adds no parentheses, so a feed with nothing unread shows its bare title.
    EXPECT_STREQ(FeedLabel("News", 0).GetString(), "News");
}

TEST(SubscriptionTreeTest, FindsNodesByTextOrLabelOutsideTheDirectoryAndCollectsListsInDisplayOrder)
{
    CTreeModel tree;
    // The tree in display order: a directory root with one list, then a channel holding a folder
    // with a nested list, two more lists (one with empty text), and finally a top-level list whose
    // text differs from First's only in case.
    const TreeItem directory =
        tree.InsertItem(kNoTreeItem, kNoTreeItem, "Yellow Page", 20, 20, Record("", TreeNodeDirectoryRoot));
    tree.InsertItem(directory, kNoTreeItem, "Hidden", 5, 5, Record("dir.mdb", TreeNodeList));
    const TreeItem channel =
        tree.InsertItem(kNoTreeItem, kNoTreeItem, "Channel", 0, 0, Record("", TreeNodeChannel));
    const TreeItem folder = tree.InsertItem(channel, kNoTreeItem, "Folder", 3, 4, Record("", TreeNodeFolder));
    const TreeItem nested =
        tree.InsertItem(folder, kNoTreeItem, "Nested", 5, 5, Record("user1.mdb", TreeNodeList));
    const TreeItem first =
        tree.InsertItem(channel, kNoTreeItem, "First", 5, 5, Record("default.mdb", TreeNodeList));
    tree.InsertItem(channel, kNoTreeItem, "Nameless", 5, 5, Record("", TreeNodeList));
    tree.InsertItem(kNoTreeItem, kNoTreeItem, "Again", 5, 5, Record("DEFAULT.mdb", TreeNodeList));

    // The walk returns the first hit in display order, so "default.mdb" finds First rather than
    // the later DEFAULT.mdb node.
    EXPECT_EQ(FindTreeItem(tree, "USER1.MDB", kNoTreeItem, TreeMatch::Text, TreeNodeList), nested);
    EXPECT_EQ(FindTreeItem(tree, "first", kNoTreeItem, TreeMatch::Label, TreeNodeList), first);
    EXPECT_EQ(FindTreeItem(tree, "default.mdb", kNoTreeItem, TreeMatch::Text, TreeNodeList), first);
    // Nodes under the directory root are skipped by the search, and the kind filter keeps the
    // folder out of a search for lists.
    EXPECT_EQ(FindTreeItem(tree, "dir.mdb", kNoTreeItem, TreeMatch::Text, TreeNodeList), kNoTreeItem);
    EXPECT_EQ(FindTreeItem(tree, "Folder", kNoTreeItem, TreeMatch::Label, TreeNodeList), kNoTreeItem);
    EXPECT_EQ(FindTreeItem(tree, "Folder", kNoTreeItem, TreeMatch::Label, TreeNodeFolder), folder);

    using Names = std::vector<std::string>;
    auto names = [](const std::vector<CUtf8String>& list) {
        Names out;
        for (const CUtf8String& name : list)
            out.emplace_back(name.GetString());
        return out;
    };
    // Unlike finding, collecting does include the directory's list. Lists with empty text are left
    // out in both modes, so Nameless is missing even from the labels.
    EXPECT_EQ(names(CollectListNames(tree, kNoTreeItem, TreeMatch::Text)),
              (Names{"dir.mdb", "user1.mdb", "default.mdb", "DEFAULT.mdb"}));
    EXPECT_EQ(names(CollectListNames(tree, kNoTreeItem, TreeMatch::Label)),
              (Names{"Hidden", "Nested", "First", "Again"}));
    EXPECT_EQ(names(CollectListNames(tree, folder, TreeMatch::Text)), (Names{"user1.mdb"}));
}

// Sets up one list database, default.mdb, with two channels. Alpha gets three items and only the
// first is read, so Alpha has two unread and Beta has none.
class ListNodeTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        SetUpLists({"default.mdb"});
        ListFile list;
        ASSERT_TRUE(list.Run("INSERT INTO channel (feed, title) VALUES (" +
                             Quoted("http://127.0.0.1:1/a.xml") + ", " + Quoted("Alpha") + ")"));
        ASSERT_TRUE(list.Run("INSERT INTO channel (feed, title) VALUES (" +
                             Quoted("http://127.0.0.1:1/b.xml") + ", " + Quoted("Beta") + ")"));
        for (int n = 0; n < 3; ++n)
        {
            ASSERT_TRUE(list.Run("INSERT INTO item (title, link, feed, readstatus) VALUES (" +
                                 Quoted("Item") + ", " + Quoted("http://127.0.0.1:1/a/" + std::to_string(n)) +
                                 ", " + Quoted("http://127.0.0.1:1/a.xml") + ", " + (n == 0 ? "1" : "0") +
                                 ")"));
        }
        list.Close();
    }
};

TEST_F(ListNodeTest, AListIsFilledWithItsChannelsAndTheirUnreadCounts)
{
    CTreeModel tree;
    const TreeItem list =
        tree.InsertItem(kNoTreeItem, kNoTreeItem, "List", 5, 5, Record("default.mdb", TreeNodeList));
    // A child without data is the placeholder; after filling, only the two channel nodes may
    // remain under the list.
    tree.InsertItem(list, kNoTreeItem, "", 5, 5, nullptr);
    ASSERT_TRUE(FillListNode(tree, list));

    const TreeItem alpha = tree.GetChildItem(list);
    ASSERT_NE(alpha, kNoTreeItem);
    const TreeItem beta = tree.GetNextSiblingItem(alpha);
    // Alpha has 2 unread of its 3 items. Beta has no items, so it shows no count, as FeedLabel
    // does for zero.
    EXPECT_STREQ(tree.GetItemText(alpha).GetString(), "Alpha (2)");
    EXPECT_STREQ(tree.GetItemText(beta).GetString(), "Beta");
    EXPECT_EQ(tree.GetNextSiblingItem(beta), kNoTreeItem) << "the placeholder is gone";
    EXPECT_STREQ(tree.GetItemData(alpha)->GetText().GetString(), "http://127.0.0.1:1/a.xml");
    EXPECT_EQ(GetItemKind(tree, alpha), TreeNodeFeed);
    int image = 0;
    int selected = 0;
    tree.GetItemImage(alpha, image, selected);
    EXPECT_EQ(image, 3);
    EXPECT_EQ(selected, 4);

    // Labels follow the database, but only while the list is open.
    ListFile rows;
    ASSERT_TRUE(rows.Run("UPDATE item SET readstatus = 1 WHERE link = " + Quoted("http://127.0.0.1:1/a/1")));
    rows.Close();
    CFeedStore store;
    // While the list is collapsed, the update returns false and keeps the old count. Once the list
    // is expanded, it rereads the database and Alpha drops from 2 unread to 1.
    EXPECT_FALSE(UpdateListLabels(tree, list, store));
    EXPECT_STREQ(tree.GetItemText(alpha).GetString(), "Alpha (2)");
    tree.Expand(list, TreeExpand::Expand);
    EXPECT_TRUE(UpdateListLabels(tree, list, store));
    EXPECT_STREQ(tree.GetItemText(alpha).GetString(), "Alpha (1)");
    EXPECT_STREQ(tree.GetItemText(beta).GetString(), "Beta");
}

// A list file that does not exist and one of zero bytes both fail to fill: the node gets the
// kListMissing image and no children.
TEST_F(ListNodeTest, AMissingOrEmptyDatabaseMarksTheList)
{
    std::filesystem::path empty = std::filesystem::path(m_subscription) / "empty.mdb";
    std::ofstream(empty.string()).close();
    CTreeModel tree;
    for (const char* name : {"absent.mdb", "empty.mdb"})
    {
        const TreeItem list =
            tree.InsertItem(kNoTreeItem, kNoTreeItem, name, 5, 5, Record(name, TreeNodeList));
        EXPECT_FALSE(FillListNode(tree, list)) << name;
        int image = 0;
        int selected = 0;
        tree.GetItemImage(list, image, selected);
        EXPECT_EQ(image, TreeImages::kListMissing) << name;
        EXPECT_FALSE(tree.ItemHasChildren(list));
    }
}
