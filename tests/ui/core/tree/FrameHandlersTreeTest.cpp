// The frame's handlers for the subscription tree, on the in-memory tree with real list databases
// and the feeds on a loopback server.

#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"

#include "tests/support/FeedFixtures.h"
#include "tests/support/FrameTest.h"
#include "tests/support/TreeViewContract.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/tree/CTreeModel.h"
#include "ui/core/tree/CTreeViewCore.h"
#include "ui/core/tree/TreeEditing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace quenlark::test;

namespace
{

// The tree file written at set-up has one channel. Inside it are a list on default.mdb, expanded,
// and a folder with a list on user1.mdb, not expanded. It also holds a keyword node. Radio is
// never opened, so the tests' descriptions show a "[p]" child under it until it is expanded, and
// then its feeds replace that child.
const char* const kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark>
  <channel name="Main" type="newsfeed" status="expand">
    <newsfeed name="News" url="default.mdb" status="expand"/>
    <folder name="Folder">
      <newsfeed name="Radio" url="user1.mdb"/>
    </folder>
    <keyword name="Watch" value="linux"/>
  </channel>
</Quenlark>
)";

// A tree host that always lets a label edit start. It reports its pane as active from the focused
// flag, which the Delete test turns off to check that the command goes only to the pane with the
// focus.
class FocusableTree final : public ITreeViewHost
{
public:
    bool StartLabelEdit(TreeItem) override { return true; }
    bool IsActivePane() const override { return focused; }
    bool focused = true;
};

class FrameHandlersTreeTest : public FrameTest
{
protected:
    void SetUp() override
    {
        // Item purging is turned off, so the item rows counted in these tests are not removed by
        // age while a feed is refreshed.
        SetUpLists({"default.mdb", "user1.mdb"});
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.bPurgeItemOldThan = false;
        GetConfig()->SetGeneralSettings(general);
        // Only a.xml (3 items) and b.xml (2 items) are served. Gamma's g.xml is not served, so
        // fetching it gets 404, which the move test expects.
        m_server.ServeText("/a.xml", RssFeedText("Alpha", 3), "application/rss+xml");
        m_server.ServeText("/b.xml", RssFeedText("Beta", 2), "application/rss+xml");
        // The stored count becomes the label's suffix: Alpha with 3 shows as "Alpha (3)", and
        // Gamma and Beta with 0 show no count.
        ASSERT_TRUE(AddChannelRow("default.mdb", Url("/a.xml"), "Alpha", 3));
        ASSERT_TRUE(AddChannelRow("default.mdb", Url("/g.xml"), "Gamma", 0));
        ASSERT_TRUE(AddChannelRow("user1.mdb", Url("/b.xml"), "Beta", 0));
        WriteTree(kTree);

        // The view runs on the same in-memory tree and the frame's router, with the focusable host
        // as its pane.
        m_panes.treeView = &m_host;
        m_view = std::make_unique<CTreeViewCore>(m_tree, MakeFrameWithTree().GetRouter(), &m_host);
    }

    void TearDown() override
    {
        // The view was given the frame's router, so it is released before the base class tears the
        // frame down.
        m_view.reset();
        FrameTest::TearDown();
    }

    std::string Url(const char* path) { return m_server.Url(path); }

    // Counts the rows of a table in the named list database that belong to one feed. The table
    // name is pasted into the SQL unquoted, so only fixed table names are passed.
    int Rows(const char* list, const std::string& table, const std::string& feed)
    {
        ListFile file(list);
        return file.Count("SELECT feed FROM " + table + " WHERE feed = " + Quoted(feed));
    }

    TreeItem Node(const char* label) { return FindNodeByLabel(m_tree, label); }

    // The tree item goes in the third argument of the message, with 0 in the second, which is how
    // the frame's tree handlers receive their node.
    std::intptr_t Send(unsigned message, TreeItem item)
    {
        return m_frame->GetRouter().Send(message, 0, static_cast<std::intptr_t>(item));
    }

    // Full path of a file in the subscription folder, used to check whether list databases exist
    // on disk.
    std::string Subscription(const char* name) const { return m_subscription + "/" + name; }

    FocusableTree m_host;
    std::unique_ptr<CTreeViewCore> m_view;
};

} // namespace

TEST_F(FrameHandlersTreeTest, NewNodesAndListsTakeTheFirstFreeName)
{
    // Starting point: "+" marks an expanded node, a count in parentheses comes from the channel
    // row, and children follow in braces.
    ASSERT_EQ(DescribeTree(m_tree), "Main+{News+{Alpha (3);Gamma;};Folder{Radio{[p];};};Watch;};");
    // A new channel is asked for twice, once as a message and once as a command. Both land at the
    // top level, and the second takes the suffix " 1".
    m_frame->GetRouter().Send(FrameMessages::WM_APP_NEW_CHANNEL);
    EXPECT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kNewChannel));
    // A folder goes under the channel or folder above the node it was asked on.
    Send(FrameMessages::WM_APP_NEW_FOLDER, Node("Alpha (3)"));
    // Both requests give folders in Main, after its existing children, named with the same
    // first-free rule as channels.
    Send(FrameMessages::WM_APP_NEW_FOLDER, Node("Main"));
    EXPECT_EQ(DescribeTree(m_tree),
              "Main+{News+{Alpha (3);Gamma;};Folder{Radio{[p];};};Watch;New Folder;New Folder 1;};"
              "New Channel;New Channel 1;");
    EXPECT_EQ(GetItemKind(m_tree, Node("New Channel 1")), TreeNodeChannel);
    EXPECT_EQ(GetItemKind(m_tree, Node("New Folder 1")), TreeNodeFolder);

    // List files: the first free number, and a number freed by a removed list is taken again.
    const CUtf8String folder = GetConfig()->GetSubscriptionFolder().GetPath();
    // user0.mdb is free, so the first list takes it. user1.mdb belongs to Radio in the tree file,
    // so the second list skips it and takes user2.mdb.
    const TreeItem first = AddNewListNode(m_tree, Node("New Channel"), TemplateDatabase().c_str(), folder);
    const TreeItem second = AddNewListNode(m_tree, Node("New Channel"), TemplateDatabase().c_str(), folder);
    EXPECT_STREQ(m_tree.GetItemData(first)->GetText().GetString(), "user0.mdb");
    EXPECT_STREQ(m_tree.GetItemData(second)->GetText().GetString(), "user2.mdb") << "user1.mdb is taken";
    EXPECT_STREQ(m_tree.GetItemText(first).GetString(), "New List");
    EXPECT_TRUE(std::filesystem::exists(Subscription("user0.mdb")));
    // The refresh list is collected now so it holds user0.mdb, which lets the check below show
    // that removing the list drops it again.
    m_frame->CollectRefreshList(kNoTreeItem, m_frame->GetRefreshList(), 0);

    // The queued No turns down the first removal and the file stays. The second removal has no
    // queued answer and goes ahead.
    m_messages.QueueAnswer(kMessageBoxResultNo);
    Send(FrameMessages::WM_APP_REMOVE_LIST, first);
    EXPECT_TRUE(std::filesystem::exists(Subscription("user0.mdb")));
    Send(FrameMessages::WM_APP_REMOVE_LIST, first);
    EXPECT_EQ(m_messages.Texts().back(), "Are you sure you want to remove 'New List'?");
    EXPECT_FALSE(std::filesystem::exists(Subscription("user0.mdb")));
    const std::vector<CUtf8String>& lists = m_frame->GetRefreshList();
    EXPECT_EQ(
        std::count_if(lists.begin(), lists.end(), [](const CUtf8String& n) { return n.Equals("user0.mdb"); }),
        0);
    // The list selector names the remaining lists in tree order; the second "New List" (user2.mdb)
    // is still there.
    EXPECT_EQ(m_window.listSelector, (std::vector<std::string>{"News", "Radio", "New List"}));
    // The number freed by the removed list is the first free one again, so the new list reuses
    // user0.mdb.
    const TreeItem again = AddNewListNode(m_tree, Node("Main"), TemplateDatabase().c_str(), folder);
    EXPECT_STREQ(m_tree.GetItemData(again)->GetText().GetString(), "user0.mdb");
    // A template file that does not exist gives no node.
    EXPECT_EQ(AddNewListNode(m_tree, Node("Main"), Subscription("absent.mdb").c_str(), folder), kNoTreeItem);
}

TEST_F(FrameHandlersTreeTest, DeleteActsOnTheSelectedNodeByItsKindAndKeepsTheListsOfARemovedFolder)
{
    // The refresh list is collected at the start, so the final check can show that deleting Radio
    // left only default.mdb in it.
    m_frame->CollectRefreshList(kNoTreeItem, m_frame->GetRefreshList(), 0);
    // One item row stands for the Alpha items shown in the item list, which the delete must clear.
    m_items.SetRows({CItemRow{}});
    m_tree.SelectItem(Node("Alpha (3)"));
    m_frame->SetShownItem(Node("Alpha (3)"));

    // With the tree pane not active, Delete does nothing and asks nothing.
    m_host.focused = false;
    m_frame->GetCommands().Run(FrameCommandIds::kDelete);
    EXPECT_TRUE(m_messages.Texts().empty()) << "Delete belongs to the pane with the focus";

    m_host.focused = true;
    m_frame->GetCommands().Run(FrameCommandIds::kDelete);
    // The question names the feed, not its unread count.
    EXPECT_EQ(m_messages.Texts().back(), "Are you sure you want to unsubscribe 'Alpha'?");
    // Unsubscribing removes the node, the channel row and all its item rows. The shown item is
    // reset because it was this node.
    EXPECT_EQ(Node("Alpha (3)"), kNoTreeItem);
    EXPECT_EQ(Rows("default.mdb", "channel", Url("/a.xml")), 0);
    EXPECT_EQ(Rows("default.mdb", "item", Url("/a.xml")), 0);
    EXPECT_EQ(m_items.GetRowCount(), 0) << "the item list showed the feed";
    EXPECT_EQ(m_frame->GetShownItem(), kNoTreeItem);

    // A folder goes; the list inside it stays, at the top level, with its database.
    m_tree.SelectItem(Node("Folder"));
    m_frame->GetCommands().Run(FrameCommandIds::kDelete);
    EXPECT_EQ(m_messages.Texts().back(), "Are you sure you want to remove 'Folder'?");
    // Radio now sits at the top level, still unopened, and Gamma is the only feed left in News.
    EXPECT_EQ(DescribeTree(m_tree), "Main+{News+{Gamma;};Watch;};Radio{[p];};");
    EXPECT_TRUE(std::filesystem::exists(Subscription("user1.mdb")));

    // Deleting a list node deletes its database file and takes the list out of the refresh list.
    m_tree.SelectItem(Node("Radio"));
    m_frame->GetCommands().Run(FrameCommandIds::kDelete);
    EXPECT_EQ(m_messages.Texts().back(), "Are you sure you want to delete database 'Radio'");
    EXPECT_FALSE(std::filesystem::exists(Subscription("user1.mdb")));
    ASSERT_EQ(m_frame->GetRefreshList().size(), 1u);
    EXPECT_STREQ(m_frame->GetRefreshList()[0].GetString(), "default.mdb");

    // A list whose file is gone already can still be removed.
    const TreeItem lost = m_tree.InsertItem(Node("Main"), kNoTreeItem, "Lost", 5, 5,
                                            std::make_unique<CTreeItemData>("missing.mdb", TreeNodeList));
    // The node points at a file that never existed, and deleting it still removes the node.
    m_tree.SelectItem(lost);
    m_frame->GetCommands().Run(FrameCommandIds::kDelete);
    EXPECT_EQ(Node("Lost"), kNoTreeItem);

    // The top-level channel is refused with a message and keeps its node.
    m_tree.SelectItem(Node("Main"));
    m_frame->GetCommands().Run(FrameCommandIds::kDelete);
    EXPECT_EQ(m_messages.Texts().back(), "You can not remove the channel 'Main'.");
    EXPECT_NE(Node("Main"), kNoTreeItem);
}

TEST_F(FrameHandlersTreeTest, UnsubscribeAndRenameActOnTheNodeTheyCarryNotTheSelectedOne)
{
    // Gamma is the selected node, yet the message carries Alpha: Alpha goes, and Gamma's node and
    // channel row stay.
    m_tree.SelectItem(Node("Gamma"));
    Send(FrameMessages::WM_APP_UNSUBSCRIBE, Node("Alpha (3)"));
    EXPECT_EQ(DescribeTree(m_tree), "Main+{News+{Gamma;};Folder{Radio{[p];};};Watch;};");
    EXPECT_EQ(Rows("default.mdb", "channel", Url("/g.xml")), 1);

    // The edited label keeps its count out of the stored title and gets it back.
    ASSERT_TRUE(AddChannelRow("default.mdb", Url("/n.xml"), "Numbers", 2));
    // The tree is rebuilt from the file, so the newly added row shows as "Numbers (2)".
    m_tree.DeleteAllItems();
    m_frame->LoadFeedTree();
    // The label is edited through the view as a user would do it. The stored title loses the "(2)"
    // while the node keeps it.
    ASSERT_TRUE(m_view->OnEndLabelEdit(Node("Numbers (2)"), "Figures (2)"));
    ListFile list;
    EXPECT_EQ(list.Text("channel", "title", "feed = " + Quoted(Url("/n.xml"))), "Figures");
    EXPECT_NE(Node("Figures (2)"), kNoTreeItem);
    // Renaming a list node also renames it in the list selector.
    ASSERT_TRUE(m_view->OnEndLabelEdit(Node("News"), "Headlines"));
    EXPECT_EQ(m_window.listSelector, (std::vector<std::string>{"Headlines", "Radio"}));
}

TEST_F(FrameHandlersTreeTest, AMovedChannelLeavesItsListOnlyOnceTheOtherListHoldsIt)
{
    {
        ListFile list;
        // A non-default attributes value on Alpha lets the test see that the move carries the
        // channel's stored options.
        ASSERT_TRUE(list.Run("UPDATE channel SET attributes = 3 WHERE feed = " + Quoted(Url("/a.xml"))));
    }
    // A move into a list not opened yet: the list is filled from its database, with the channel.
    ASSERT_TRUE(m_view->OnBeginDrag(Node("Alpha (3)")));
    // The drop reports Moved at once and the transfer finishes later, so Pump waits for the node
    // to appear under Radio.
    EXPECT_EQ(m_view->OnDrop(Node("Radio"), /*copy=*/false).outcome, TreeDropOutcome::Moved);
    // The moved channel stays selected in its new list.
    EXPECT_TRUE(Pump([&] {
        return Node("Alpha (3)") != kNoTreeItem && m_tree.GetParentItem(Node("Alpha (3)")) == Node("Radio");
    }));
    EXPECT_EQ(DescribeTree(m_tree), "Main+{News+{Gamma;};Folder+{Radio+{Alpha (3);Beta;};};Watch;};");
    EXPECT_STREQ(m_tree.GetItemText(m_tree.GetSelectedItem()).GetString(), "Alpha (3)");
    // Every row of the channel left default.mdb, the channel row and its 3 items, and all of them
    // are now in user1.mdb.
    EXPECT_EQ(Rows("default.mdb", "channel", Url("/a.xml")), 0);
    EXPECT_EQ(Rows("default.mdb", "item", Url("/a.xml")), 0);
    EXPECT_EQ(Rows("user1.mdb", "channel", Url("/a.xml")), 1);
    EXPECT_EQ(Rows("user1.mdb", "item", Url("/a.xml")), 3);
    ListFile target("user1.mdb");
    EXPECT_EQ(target.Text("channel", "attributes", "feed = " + Quoted(Url("/a.xml"))), "3") << "options kept";
    // The handle on user1.mdb is closed before the next drags write to that database.
    target.Close();

    // A feed that cannot be fetched is not moved: it stays in its list, rows and node.
    ASSERT_TRUE(m_view->OnBeginDrag(Node("Gamma")));
    // The message count is noted so Pump can wait for the one new message. The drop still returns
    // Moved, because its outcome reports the request and not whether the fetch worked.
    const std::size_t shown = m_messages.Texts().size();
    EXPECT_EQ(m_view->OnDrop(Node("Beta"), false).outcome, TreeDropOutcome::Moved);
    ASSERT_TRUE(Pump([&] { return m_messages.Texts().size() > shown; }));
    EXPECT_EQ(m_messages.Texts().back(),
              "Failed to download " + Url("/g.xml") + ": The server answered with status 404 Not Found");
    EXPECT_NE(Node("Gamma"), kNoTreeItem);
    EXPECT_EQ(Rows("default.mdb", "channel", Url("/g.xml")), 1);
    EXPECT_EQ(Rows("user1.mdb", "channel", Url("/g.xml")), 0);

    // A copy into an open list gets a node there and leaves the source as it was.
    ASSERT_TRUE(m_view->OnBeginDrag(Node("Beta")));
    // News is already open, so the copy shows there as "Beta (2)" with the 2 items it fetched,
    // while user1.mdb keeps its row.
    EXPECT_EQ(m_view->OnDrop(Node("News"), /*copy=*/true).outcome, TreeDropOutcome::Copied);
    EXPECT_TRUE(Pump([&] { return Node("Beta (2)") != kNoTreeItem; }));
    EXPECT_EQ(DescribeTree(m_tree),
              "Main+{News+{Gamma;Beta (2);};Folder+{Radio+{Alpha (3);Beta;};};Watch;};");
    EXPECT_EQ(Rows("user1.mdb", "channel", Url("/b.xml")), 1);
    EXPECT_EQ(Rows("default.mdb", "item", Url("/b.xml")), 2);
}

TEST_F(FrameHandlersTreeTest, MarkingReadAndOpeningListsRelabelAndReportMissingFiles)
{
    // Marking a feed read drops the count from its label, so "Alpha (3)" becomes "Alpha".
    Send(FrameMessages::WM_APP_MARK_ALL_READ, Node("Alpha (3)"));
    EXPECT_NE(Node("Alpha"), kNoTreeItem);
    // Numbers is added to default.mdb after the tree was loaded. Marking News read resets the
    // labels of the nodes it already has, Gamma (9) included, and adds no node for Numbers.
    ASSERT_TRUE(AddChannelRow("default.mdb", Url("/n.xml"), "Numbers", 2));
    m_tree.SetItemText(Node("Gamma"), "Gamma (9)");
    Send(FrameMessages::WM_APP_MARK_ALL_READ, Node("News"));
    // Described from Main's first child, so the output covers that child and its siblings.
    EXPECT_EQ(DescribeTree(m_tree, m_tree.GetChildItem(Node("Main"))),
              "News+{Alpha;Gamma;};Folder{Radio{[p];};};Watch;");

    // Opening a list for the first time shows its feeds.
    m_view->OnItemExpanding(Node("Radio"));
    EXPECT_EQ(DescribeTree(m_tree, Node("Folder")), "Folder{Radio+{Beta;};};Watch;");

    // A list whose file is gone says so and is marked.
    const TreeItem lost = m_tree.InsertItem(Node("Main"), kNoTreeItem, "Lost", 5, 5,
                                            std::make_unique<CTreeItemData>("missing.mdb", TreeNodeList));
    // Expanding a list and opening it are two messages, and each reports the missing file in its
    // own words. The node's image then shows the list as missing.
    Send(FrameMessages::WM_APP_LIST_EXPANDING, lost);
    EXPECT_EQ(m_messages.Texts().back(), "Database file does not exist.");
    Send(FrameMessages::WM_APP_OPEN_LIST, lost);
    EXPECT_EQ(m_messages.Texts().back(), "Specified database (missing.mdb) does not exist.");
    int image = 0;
    int selected = 0;
    m_tree.GetItemImage(lost, image, selected);
    EXPECT_EQ(image, TreeImages::kListMissing);
}

TEST_F(FrameHandlersTreeTest, RemoveOutdatedPurgesAFeedAndRemoveAllNamesTheListsThatFailed)
{
    {
        ListFile list;
        // An extra unread item is added to Alpha that the served feed does not list. Removing
        // outdated items drops it and leaves the 3 the feed still has.
        ASSERT_TRUE(list.Run(
            "INSERT INTO item (title, link, feed, readstatus) VALUES ('gone', 'http://127.0.0.1:1/old', " +
            Quoted(Url("/a.xml")) + ", 0)"));
    }
    Send(FrameMessages::WM_APP_REMOVE_OUTDATED, Node("Alpha (3)"));
    EXPECT_EQ(Rows("default.mdb", "item", Url("/a.xml")), 3);
    EXPECT_NE(Node("Alpha (3)"), kNoTreeItem);

    // One list whose database is broken, one with a feed that cannot be fetched, one that is fine.
    std::ofstream(Subscription("broken.mdb")) << "not a database";
    m_tree.InsertItem(Node("Main"), kNoTreeItem, "Broken", 5, 5,
                      std::make_unique<CTreeItemData>("broken.mdb", TreeNodeList));
    std::vector<std::string> texts;
    // Every status text sent through the router is recorded in order. The observer captures a
    // local variable, so it is cleared at the end.
    m_frame->GetRouter().SetObserver([&texts](const CFrameCall& call) {
        if (call.message == FrameMessages::WM_APP_STATUS_TEXT)
            texts.emplace_back(call.text.GetString());
    });
    // The removal runs in the background. Each wait step drains the router so its queued calls
    // reach the frame, and the loop ends once the run has stopped and nothing is pending.
    ASSERT_TRUE(m_frame->StartRemoveAllOutdated());
    ASSERT_TRUE(WaitFor([&] {
        m_frame->GetRouter().Drain();
        return !m_frame->IsRefreshRunning() && m_frame->GetRouter().GetPendingCount() == 0;
    }));
    // One text is shown per list in tree order, then a summary. default.mdb fails because Gamma's
    // feed answers 404, broken.mdb fails because it is not a database, and user1.mdb succeeds.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Removing outdated feed from default.mdb", "Removing outdated feed from user1.mdb",
                         "Removing outdated feed from broken.mdb",
                         "Outdated feeds could not be removed from default.mdb, broken.mdb"}));
    // The summary is the text left in the status bar's message pane.
    EXPECT_EQ(m_status.panes[IStatusBarPort::kMessagePane], texts.back());
    m_frame->GetRouter().SetObserver(nullptr);
}

// A tree file that cannot be read is set aside, the user is told which file and where the copy is,
// and the tree made anew reaches every list database; closing writes that tree, never an empty one.
TEST_F(FrameHandlersTreeTest, AnUnreadableTreeFileIsKeptAsideAndEveryListStaysReachable)
{
    const std::string path = GetConfig()->GetTreeFile().GetPath().GetString();
    // 3000 nested folders that are never closed make a tree file that is deep as well as cut.
    std::string deep = "<Quenlark>";
    for (int i = 0; i < 3000; ++i)
        deep += "<folder name=\"f\">";
    const struct
    {
        const char* name;
        std::string content;
    } cases[] = {
        {"cut", "<Quenlark><channel name=\"Cut"},
        {"ill-formed UTF-8", "<Quenlark><channel name=\"Bad \xC3\x28 byte\" type=\"newsfeed\"/></Quenlark>"},
        {"deeply nested", deep},
    };
    for (const auto& c : cases)
    {
        // The copy from the previous case is removed, so each case is expected to be set aside as
        // ".bad" and not under a numbered name.
        std::filesystem::remove(path + ".bad");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        m_tree.DeleteAllItems();
        m_messages.Clear();
        m_frame->LoadFeedTree();
        // The damage message goes through the router, so it is drained before the message list is
        // checked.
        m_frame->GetRouter().Drain();

        ASSERT_EQ(m_messages.Texts().size(), 1u) << c.name;
        const std::string message = m_messages.Texts().back();
        EXPECT_NE(message.find("The file " + path + " could not be read whole."), std::string::npos)
            << message;
        EXPECT_NE(message.find("It was kept as " + path + ".bad."), std::string::npos) << message;
        // The copy holds the exact bytes that were read, and the damaged file is no longer at its
        // path.
        EXPECT_EQ(ReadFileText(path + ".bad"), c.content) << c.name;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
        // The damaged content names no list, yet both list databases get a list node in the
        // rebuilt tree.
        for (const char* list : {"default.mdb", "user1.mdb"})
            EXPECT_NE(FindTreeItem(m_tree, list, kNoTreeItem, TreeMatch::Text, TreeNodeList), kNoTreeItem)
                << c.name << ": " << list << " out of reach in " << DescribeTree(m_tree);
        EXPECT_NE(Node("Quenlark"), kNoTreeItem) << DescribeTree(m_tree);
    }
    // An older damaged copy is not replaced by a newer one.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "<Quenlark>";
    m_tree.DeleteAllItems();
    m_frame->LoadFeedTree();
    EXPECT_EQ(ReadFileText(path + ".bad"), deep);
    EXPECT_EQ(ReadFileText(path + ".bad.2"), "<Quenlark>");

    // Shutdown writes the rebuilt tree, so the file again names both list databases.
    m_frame->Shutdown();
    const std::string written = ReadFileText(path);
    EXPECT_NE(written.find("url=\"default.mdb\""), std::string::npos) << written;
    EXPECT_NE(written.find("url=\"user1.mdb\""), std::string::npos) << written;
}

// A damaged tree file that cannot be set aside is said so, and closing never writes over it.
TEST_F(FrameHandlersTreeTest, AnUnreadableTreeFileThatCannotBeSetAsideIsNeverWrittenOver)
{
    const std::string path = GetConfig()->GetTreeFile().GetPath().GetString();
    const std::string broken = "<Quenlark><channel name=\"Cut";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << broken;
    // Every name it could be set aside under is taken.
    std::filesystem::create_directories(path + ".bad");
    for (int n = 2; n <= 100; ++n)
        std::filesystem::create_directories(path + ".bad." + std::to_string(n));
    m_tree.DeleteAllItems();
    m_messages.Clear();
    m_frame->LoadFeedTree();
    m_frame->GetRouter().Drain();

    ASSERT_EQ(m_messages.Texts().size(), 1u);
    const std::string message = m_messages.Texts()[0];
    EXPECT_NE(message.find("The file " + path + " could not be read whole."), std::string::npos) << message;
    EXPECT_NE(message.find("It could not be set aside and will not be written over."), std::string::npos)
        << message;
    // Even when the file cannot be set aside, the rebuilt tree still reaches the list database.
    EXPECT_NE(FindTreeItem(m_tree, "user1.mdb", kNoTreeItem, TreeMatch::Text, TreeNodeList), kNoTreeItem);
    // The report says the tree file was not written, and the damaged bytes are still there
    // unchanged.
    const CShutdownReport report = m_frame->Shutdown();
    EXPECT_FALSE(report.treeFileWritten);
    EXPECT_EQ(ReadFileText(path), broken);
}
