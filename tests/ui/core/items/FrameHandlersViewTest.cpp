// What the item list shows for the tree's nodes: a selected feed, a refreshed one, a News Watch, the
// tool bar's search, the view filters and their check marks, a subscription, and the library
// folders.

#include "tests/support/ItemFrameFixture.h"

#include "feeds/CItemQuery.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/items/CSearchHistory.h"
#include "ui/core/items/ItemListFrame.h"

#include <gtest/gtest.h>

using namespace quenlark::test;

namespace
{

// Helpers over the item frame fixture. They read back the rows, change the stored view
// preferences, mark an item read straight in the list database and read a command's check mark.
class FrameHandlersViewTest : public ItemFrameTest
{
protected:
    // Joins every row's title, each followed by ";", in row order, so the row order is part of
    // each comparison. An empty list gives "", and rows "A" and "B" give "A;B;".
    std::string Titles() const
    {
        std::string out;
        for (int n = 0; n < m_items.GetRowCount(); ++n)
            out += m_items.GetRow(n)->title + ";";
        return out;
    }

    void SetView(int column, int order, int filter)
    {
        // Copies the stored window settings and changes only the sort column, sort order and
        // filter. The rest stay as they were; the list uses the new values the next time it is
        // filled, which is why the tests call SelectFeed after it.
        CWindowSettings view = GetConfig()->GetWindowSettings();
        view.nSortColumn = column;
        view.nSortOrder = order;
        view.nFilterList = filter;
        GetConfig()->SetWindowSettings(view);
    }

    void MarkRead(const std::string& name)
    {
        ListFile list;
        // Writes the list database directly rather than going through the frame, so a row already
        // shown keeps its old state until the list is filled again.
        ASSERT_TRUE(list.Run("UPDATE item SET readstatus = 1 WHERE link = " + Quoted(Link(name))));
    }

    // Asks the frame's command table for the check mark it reports for one command id.
    bool Checked(unsigned command) const { return m_frame->GetCommands().GetState(command).checked; }
};

} // namespace

TEST_F(FrameHandlersViewTest, SelectingAFeedShowsItsStoredItemsNewestFirstAndNamesIt)
{
    CMainFrameCore& frame = StartFrame();
    // The count is taken after the frame has started, so whatever starting fetched is not counted
    // against the selection.
    const std::size_t fetches = m_server.HitCount("/feed.xml");
    SelectFeed();
    // All seven stored items appear, in the fixture feed's own order.
    EXPECT_EQ(Titles(), "Trap;Live;Swarm;Paper;Movie;Episode;Story;");
    EXPECT_EQ(m_server.HitCount("/feed.xml"), fetches) << "selecting never fetches";
    EXPECT_EQ(frame.GetListMode(), kListModeChannel);
    EXPECT_EQ(frame.GetShownItem(), FeedNode());
    EXPECT_EQ(std::string(frame.GetChannelKey().list.GetString()), "default.mdb");
    EXPECT_EQ(std::string(frame.GetChannelKey().feed.GetString()), FeedUrl());
    // The title is the program name, the node's label with its count, then the feed's address.
    EXPECT_EQ(m_window.title, "Quenlark - Fixture (7) - " + FeedUrl());
    // The channel's image, linked, is the page.
    EXPECT_NE(m_browser.LastPage().find("<img src=\"" + Link("logo.png") + "\""), std::string::npos);
    EXPECT_EQ(m_browser.address, FeedUrl());

    // A node of another kind only names the window.
    m_tree.SelectItem(ListNode());
    // Only the title changes: the seven feed rows stay in the list.
    Send(FrameMessages::WM_APP_TREE_SELCHANGED);
    EXPECT_EQ(m_window.title, "Quenlark - News");
    EXPECT_EQ(m_items.GetRowCount(), 7);

    // Clearing the list empties it and also forgets which tree node it shows.
    ClearItemList(frame);
    EXPECT_EQ(m_items.GetRowCount(), 0);
    EXPECT_EQ(frame.GetShownItem(), kNoTreeItem);
}

TEST_F(FrameHandlersViewTest, TheViewPreferencesSortAndFilterTheRows)
{
    StartFrame();
    MarkRead("story");
    MarkRead("movie");
    // Sorts on column 0 with order -1, which gives the titles in ascending alphabetical order.
    SetView(0, -1, 0);
    SelectFeed();
    EXPECT_EQ(Titles(), "Episode;Live;Movie;Paper;Story;Swarm;Trap;");
    // Both filter bits are set, and no item is both read and unread, so no row passes.
    SetView(0, 1, ItemFilter::kUnreadOnly | ItemFilter::kReadOnly);
    SelectFeed();
    EXPECT_EQ(Titles(), "") << "unread only and read only at once";

    // The commands change the filter and refill the list they show.
    SetView(0, 1, 0);
    SelectFeed();
    EXPECT_TRUE(Checked(FrameCommandIds::kFilterAll));
    // Only the two items marked read above remain, and the check mark moves from All to Read.
    m_frame->GetCommands().Run(FrameCommandIds::kFilterRead);
    EXPECT_EQ(Titles(), "Story;Movie;");
    EXPECT_TRUE(Checked(FrameCommandIds::kFilterRead));
    EXPECT_FALSE(Checked(FrameCommandIds::kFilterAll));
    m_frame->GetCommands().Run(FrameCommandIds::kFilterUnread);
    EXPECT_EQ(Titles(), "Trap;Swarm;Paper;Live;Episode;");
    // Trap drops out; the other four rows stay.
    m_frame->GetCommands().Run(FrameCommandIds::kFilterDownloadable);
    EXPECT_EQ(Titles(), "Swarm;Paper;Live;Episode;");
    m_frame->GetCommands().Run(FrameCommandIds::kFilterArchived);
    EXPECT_EQ(Titles(), "");
    m_frame->GetCommands().Run(FrameCommandIds::kFilterAll);
    EXPECT_EQ(m_items.GetRowCount(), 7);
    // Running a filter command also stores the filter in the preferences, back to 0 for All.
    EXPECT_EQ(GetConfig()->GetWindowSettings().nFilterList, 0);
}

TEST_F(FrameHandlersViewTest, TheToolBarsSearchShowsItsResultsOrSaysWhyNot)
{
    CMainFrameCore& frame = StartFrame();
    CSearchRequest request;
    request.listLabel = "News";
    // The request is passed by address as the message's pointer argument, and the phrase as its
    // text. listLabel "News" names the list whose database file is default.mdb.
    Send(FrameMessages::WM_APP_FIND, 0, reinterpret_cast<std::intptr_t>(&request), "Movie");
    EXPECT_EQ(Titles(), "Movie;");
    EXPECT_EQ(frame.GetListMode(), kListModeSearch);
    EXPECT_EQ(std::string(frame.GetItemQuery().list.GetString()), "default.mdb");

    // The filter runs the search again.
    MarkRead("movie");
    // With a search shown, the filter command searches again instead of refilling a feed, and
    // Movie passes because it is now read.
    m_frame->GetCommands().Run(FrameCommandIds::kFilterRead);
    EXPECT_EQ(Titles(), "Movie;");
    // Returns to All so the searches below are not filtered.
    m_frame->GetCommands().Run(FrameCommandIds::kFilterAll);

    // Each of these three searches fails for its own reason and adds one message. The first finds
    // nothing, the second has an empty phrase, and the third has an empty list label.
    Send(FrameMessages::WM_APP_FIND, 0, reinterpret_cast<std::intptr_t>(&request), "nothing like it");
    Send(FrameMessages::WM_APP_FIND, 0, reinterpret_cast<std::intptr_t>(&request), "");
    request.listLabel = "";
    Send(FrameMessages::WM_APP_FIND, 0, reinterpret_cast<std::intptr_t>(&request), "Movie");
    ASSERT_EQ(m_messages.Texts().size(), 3u);
    EXPECT_EQ(m_messages.Texts()[0], "Your search for \"nothing like it\" return 0 result.");
    EXPECT_EQ(m_messages.Texts()[1], "Search phrase can not be empty.");
    EXPECT_EQ(m_messages.Texts()[2], "Database filename is empty.");
    EXPECT_EQ(Titles(), "Movie;") << "a search without results leaves the list";
}

TEST_F(FrameHandlersViewTest, ANewsWatchShowsItsMatchesAndCountsTheUnreadOnes)
{
    CMainFrameCore& frame = StartFrame("About");
    // The News Watch node is the sibling right after the list node.
    const TreeItem watch = m_tree.GetNextSiblingItem(ListNode());
    // The first refresh pass counted its matches before it is ever selected.
    ASSERT_EQ(Label(watch), "Watch (7)");
    m_tree.SelectItem(watch);
    Send(FrameMessages::WM_APP_TREE_SELCHANGED);
    EXPECT_EQ(m_items.GetRowCount(), 7);
    EXPECT_EQ(Label(watch), "Watch (7)");
    EXPECT_EQ(m_window.title, "Quenlark News Watch - Watch (7)");
    EXPECT_EQ(frame.GetListMode(), kListModeWatch);

    for (const char* name : {"story", "episode", "movie", "paper", "swarm", "live"})
        MarkRead(name);
    ListFile list;
    ASSERT_TRUE(list.Run("UPDATE item SET readstatus = 1 WHERE title = 'Trap'"));
    // Refreshing the watch, with its node passed as the argument, recounts it. With no unread
    // match left, the label loses its count.
    Send(FrameMessages::WM_APP_REFRESH_WATCH, 0, static_cast<std::intptr_t>(watch));
    EXPECT_EQ(Label(watch), "Watch") << "nothing unread: no count";
    ASSERT_TRUE(list.Run("UPDATE item SET readstatus = 0 WHERE title = 'Trap'"));
    // Recounts the label without a refresh message: Trap, unread again, gives "Watch (1)".
    UpdateWatchLabel(frame, watch);
    EXPECT_EQ(Label(watch), "Watch (1)");
    // The unread filter shows Trap alone; the read filter shows the other six.
    m_frame->GetCommands().Run(FrameCommandIds::kFilterUnread);
    EXPECT_EQ(m_items.GetRowCount(), 1) << "the filter runs the watch again";
    m_frame->GetCommands().Run(FrameCommandIds::kFilterRead);
    EXPECT_EQ(m_items.GetRowCount(), 6);
}

TEST_F(FrameHandlersViewTest, RefreshingAFeedFetchesItAwayFromTheWindowAndShowsIt)
{
    StartFrame();
    SelectFeed();
    const std::string feed = FeedXml();
    const std::string added = "<item><title>Extra</title><link>" + Link("extra") + "</link></item></channel>";
    // Serves the feed again with one extra item. The text is cut just before "</channel>", the new
    // item and the closing tags are added, and the result is one item longer.
    m_server.ServeText("/feed.xml", feed.substr(0, feed.find("</channel>")) + added + "</rss>",
                       "application/rss+xml");
    Send(FrameMessages::WM_APP_REFRESH_CHANNEL);
    // The fetch does not run on the window's thread, so the test pumps messages until the eighth
    // row arrives.
    ASSERT_TRUE(Pump([&] { return m_items.GetRowCount() == 8; }));
    // rfind with position 0 only matches at the start, so this checks that Extra is the first row.
    EXPECT_EQ(Titles().rfind("Extra;", 0), 0u);
    EXPECT_EQ(Label(FeedNode()), "Fixture (8)");

    // A feed that cannot be fetched says so; its list is there, so it is not marked as missing.
    m_server.SetFallback([](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    m_server.On("GET", "/feed.xml",
                [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
    // A double-click on the selected feed fetches it, and the fetch fails with the server's 500.
    Send(FrameMessages::WM_APP_TREE_DBLCLK);
    ASSERT_TRUE(Pump([&] { return !m_messages.Texts().empty(); }));
    EXPECT_EQ(m_messages.Texts()[0], "Failed to download " + FeedUrl() +
                                         ": The server answered with status 500 Internal Server Error");
    int image = 0;
    int selected = 0;
    m_tree.GetItemImage(FeedNode(), image, selected);
    // The list file still exists, so the node keeps its normal image, and the eight stored rows
    // stay shown.
    EXPECT_NE(image, TreeImages::kListMissing);
    EXPECT_EQ(m_items.GetRowCount(), 8);
}

TEST_F(FrameHandlersViewTest, ADoubleClickOnADirectoryFeedSubscribesIt)
{
    StartFrame();
    std::string subscribed;
    // Replaces the subscribe handler with one that only records the address, so nothing is
    // actually subscribed.
    m_frame->GetRouter().Register(FrameMessages::WM_APP_SUBSCRIBE_URL,
                                  [&](const CFrameCall& call) -> std::intptr_t {
                                      subscribed = call.text.GetString();
                                      return 0;
                                  });
    // Builds a directory root and, under it, a directory feed whose node data carries the feed's
    // address.
    const TreeItem directory = m_tree.InsertItem(kNoTreeItem, kNoTreeItem, "Directory", 20, 20,
                                                 std::make_unique<CTreeItemData>("", TreeNodeDirectoryRoot));
    const TreeItem feed =
        m_tree.InsertItem(directory, kNoTreeItem, "Offered", 3, 4,
                          std::make_unique<CTreeItemData>("http://offered/rss", TreeNodeDirectoryFeed));
    m_tree.SelectItem(feed);
    // A double-click on a directory feed sends that address to the subscribe handler.
    Send(FrameMessages::WM_APP_TREE_DBLCLK);
    EXPECT_EQ(subscribed, "http://offered/rss");
}

TEST_F(FrameHandlersViewTest, ShowChannelSubscribesAFeedIntoAListAndShowsIt)
{
    CMainFrameCore& frame = StartFrame();
    // A two-item feed whose own title, Other, differs from the name given below.
    m_server.ServeText("/other.xml",
                       "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Other</title><link>" +
                           m_server.BaseUrl() + "/</link><item><title>One</title><link>" + Link("one") +
                           "</link></item><item><title>Two</title><link>" + Link("two") +
                           "</link></item></channel></rss>",
                       "application/rss+xml");
    // Subscribes the feed under the list node with the name "Mine" and shows it.
    ASSERT_TRUE(ShowChannel(frame, ListNode(), m_server.Url("/other.xml").c_str(), "Mine", false, true));
    const TreeItem added = m_tree.GetNextSiblingItem(FeedNode());
    // The new node takes the given name rather than the feed's title, plus a count of 2.
    EXPECT_EQ(Label(added), "Mine (2)");
    EXPECT_EQ(frame.GetShownItem(), added);
    EXPECT_EQ(Titles(), "Two;One;");
    ListFile list;
    // Both the stored attributes and the title given are written to the channel's row in the list
    // database.
    EXPECT_EQ(list.Text("channel", "attributes", "feed = " + Quoted(m_server.Url("/other.xml"))), "2");
    EXPECT_EQ(list.Text("channel", "title", "feed = " + Quoted(m_server.Url("/other.xml"))), "Mine");

    // Subscribed again, the feed keeps its one node; a feed that cannot be fetched adds nothing.
    ASSERT_TRUE(ShowChannel(frame, ListNode(), m_server.Url("/other.xml").c_str(), "", false, false));
    EXPECT_EQ(m_tree.GetNextSiblingItem(added), kNoTreeItem);
    EXPECT_FALSE(ShowChannel(frame, ListNode(), m_server.Url("/missing.xml").c_str(), "", false, false));
    EXPECT_EQ(m_tree.GetNextSiblingItem(added), kNoTreeItem);
}

TEST_F(FrameHandlersViewTest, TheLibraryFolderCommandsOpenTheirFolders)
{
    StartFrame();
    for (unsigned command :
         {FrameCommandIds::kLibraryFolder, FrameCommandIds::kMyMusic, FrameCommandIds::kMyMovie})
        EXPECT_TRUE(m_frame->GetCommands().Run(command));
    ASSERT_EQ(m_shell.opened.size(), 3u);
    EXPECT_EQ(m_shell.opened[0], GetConfig()->GetLibraryFolder().GetPath().GetString());
    EXPECT_EQ(m_shell.opened[1], GetConfig()->GetMusicFolder().GetPath().GetString());
    EXPECT_EQ(m_shell.opened[2], GetConfig()->GetMovieFolder().GetPath().GetString());
    for (const std::string& folder : m_shell.opened)
        EXPECT_TRUE(CDiskFile::IsDirectoryPath(folder.c_str()));
}
