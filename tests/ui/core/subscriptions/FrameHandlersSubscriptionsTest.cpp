// The frame's handlers behind the subscription dialogs, with the dialogs answered by a fake: what
// an OK changes in the tree, the list databases and the item list, and that a Cancel changes
// nothing.

#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/subscriptions/CFrameSubscriptions.h"
#include "ui/core/subscriptions/ISubscriptionDialogsPort.h"

#include "feeds/CFeedStore.h"
#include "settings/StringTable.h"
#include "tests/support/FrameTest.h"

#include <gtest/gtest.h>

using namespace quenlark::test;

namespace
{

// Turns the dialog's texts into std::string so gtest can compare them with literal lists.
std::vector<std::string> Strings(const std::vector<CUtf8String>& texts)
{
    std::vector<std::string> out;
    for (const CUtf8String& text : texts)
        out.emplace_back(text.GetString());
    return out;
}

// Each dialog answers OK with the values set here (or Cancel), and keeps what it was opened with.
class FakeDialogs final : public ISubscriptionDialogsPort
{
public:
    // Keeps a copy of the values the dialog was opened with before an OK overwrites them with the
    // preset answer; the return value stands for OK or Cancel.
    bool EditChannel(CChannelProperties& channel) override
    {
        channelShown.push_back(channel);
        if (ok)
            channel = channelAnswer;
        return ok;
    }
    bool NewSubscription(const std::vector<CUtf8String>& lists, CNewSubscription& subscription) override
    {
        listsShown = Strings(lists);
        if (ok)
            subscription = subscriptionAnswer;
        return ok;
    }
    bool EditNewsWatch(CNewsWatch& watch) override
    {
        watchShown.push_back(watch);
        if (ok)
            watch = watchAnswer;
        return ok;
    }
    bool OpenUrl(CUtf8String& url) override
    {
        if (ok)
            url = urlAnswer;
        return ok;
    }
    // Returns the preset index on OK and -1 on Cancel; it shares listsShown with NewSubscription,
    // so that field holds whichever list dialog opened last.
    int ChooseList(const std::vector<CUtf8String>& labels, const CUtf8String& caption) override
    {
        listsShown = Strings(labels);
        captions.emplace_back(caption.GetString());
        return ok ? listAnswer : -1;
    }

    // One switch answers every dialog with OK or Cancel.
    bool ok = true;
    CChannelProperties channelAnswer;
    CNewSubscription subscriptionAnswer;
    CNewsWatch watchAnswer;
    CUtf8String urlAnswer;
    int listAnswer = 0;

    std::vector<CChannelProperties> channelShown;
    std::vector<CNewsWatch> watchShown;
    std::vector<std::string> listsShown;
    std::vector<std::string> captions;
};

// Builds an RSS 2.0 feed whose items are titled "<title> story n", each with its own link, so
// Alpha gives 2 items and Beta 3; the word story is what the news-watch test searches for.
std::string Feed(const std::string& title, int items)
{
    std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title +
                      "</title><link>http://127.0.0.1:1/</link><description>d</description>";
    for (int n = 0; n < items; ++n)
        xml += "<item><title>" + title + " story " + std::to_string(n) + "</title><link>http://127.0.0.1:1/" +
               title + "/" + std::to_string(n) + "</link></item>";
    return xml + "</channel></rss>";
}

class FrameHandlersSubscriptionsTest : public FrameTest
{
protected:
    void SetUp() override
    {
        // Two list databases back the News and Sport list nodes under one Main channel, and the
        // local server serves Alpha with 2 items and Beta with 3.
        SetUpLists({"default.mdb", "user0.mdb"});
        m_server.ServeText("/alpha.xml", Feed("Alpha", 2), "application/rss+xml");
        m_server.ServeText("/beta.xml", Feed("Beta", 3), "application/rss+xml");
        WriteTree(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Quenlark><channel name=\"Main\" type=\"newsfeed\" "
            "status=\"expand\"><newsfeed name=\"News\" url=\"default.mdb\" status=\"expand\"/>"
            "<newsfeed name=\"Sport\" url=\"user0.mdb\" status=\"expand\"/></channel></Quenlark>");
        // The fake dialogs must be in the services before the frame is made, so the frame's
        // handlers answer through them.
        m_services.subscriptionDialogs = &m_dialogs;
        MakeFrameWithTree();
    }

    TreeItem Main() const { return m_tree.GetRootItem(); }
    // Looks the list node up by its label among list nodes only.
    TreeItem News() const
    {
        return FindTreeItem(m_tree, "News", kNoTreeItem, TreeMatch::Label, TreeNodeList);
    }
    TreeItem Sport() const
    {
        return FindTreeItem(m_tree, "Sport", kNoTreeItem, TreeMatch::Label, TreeNodeList);
    }
    std::vector<TreeItem> Children(TreeItem parent) const
    {
        std::vector<TreeItem> children;
        // Walks from the first child through its siblings until kNoTreeItem; a node with no
        // children gives an empty vector.
        for (TreeItem child = m_tree.GetChildItem(parent); child != kNoTreeItem;
             child = m_tree.GetNextSiblingItem(child))
            children.push_back(child);
        return children;
    }
    // The node's data text: the feed address for a subscribed channel and the keywords for a news
    // watch, or an empty string when the node has no data.
    std::string Text(TreeItem item) const
    {
        const CTreeItemData* data = m_tree.GetItemData(item);
        return data != nullptr ? data->GetText().GetString() : std::string();
    }
    // The shown label, which carries the item count, as in Beta (3).
    std::string Label(TreeItem item) const { return m_tree.GetItemText(item).GetString(); }
    // Subscribing fetches away from the UI thread: what a message or command started has ended.
    void Settle()
    {
        // Waits until the item work has no pending jobs, then drains the router so the messages
        // those jobs posted back are handled before the test looks.
        EXPECT_TRUE(Pump([this] { return m_frame->GetItemWork().GetPendingCount() == 0; }));
        m_frame->GetRouter().Drain();
    }
    void RunAndSettle(unsigned command)
    {
        m_frame->GetCommands().Run(command);
        Settle();
    }
    // Sends the tree node as the third argument with optional text, settles, and only then returns
    // the handler's result.
    std::intptr_t Send(unsigned message, TreeItem item, const std::string& text = "")
    {
        const std::intptr_t result = m_frame->GetRouter().Send(message, 0, static_cast<std::intptr_t>(item),
                                                               CUtf8String(text.c_str()));
        Settle();
        return result;
    }
    // Subscribes the feed into the Sport list through New Subscription.
    TreeItem SubscribeSport(const std::string& path)
    {
        // The two false flags leave auto-archive and auto-download off.
        m_dialogs.subscriptionAnswer =
            CNewSubscription{m_server.Url(path).c_str(), "", "Sport", false, false};
        RunAndSettle(FrameCommandIds::kNewSubscription);
        // The new node is Sport's last child; kNoTreeItem means the subscription made no node.
        return Children(Sport()).empty() ? kNoTreeItem : Children(Sport()).back();
    }

    FakeDialogs m_dialogs;
};

TEST_F(FrameHandlersSubscriptionsTest, NewSubscriptionReachesTheChosenListWithItsOptionsAndShows)
{
    // A Cancel adds no node, yet the dialog was still offered the list labels in tree order.
    m_dialogs.ok = false;
    RunAndSettle(FrameCommandIds::kNewSubscription);
    EXPECT_TRUE(Children(Sport()).empty());
    EXPECT_EQ((std::vector<std::string>{"News", "Sport"}), m_dialogs.listsShown);

    m_dialogs.ok = true;
    // The fourth field turns auto-archive on, which the list stores as attribute 1; Beta's 3 items
    // give the label Beta (3), fill the item list and make user0.mdb the shown channel's list.
    m_dialogs.subscriptionAnswer =
        CNewSubscription{m_server.Url("/beta.xml").c_str(), "", "Sport", true, false};
    RunAndSettle(FrameCommandIds::kNewSubscription);
    ASSERT_EQ(1u, Children(Sport()).size());
    const TreeItem node = Children(Sport()).front();
    EXPECT_EQ(m_server.Url("/beta.xml"), Text(node));
    EXPECT_EQ("Beta (3)", Label(node));
    EXPECT_TRUE(Children(News()).empty());
    EXPECT_EQ(3, m_items.GetRowCount());
    EXPECT_STREQ("user0.mdb", m_frame->GetChannelKey().list.GetString());
    EXPECT_EQ(node, m_frame->GetShownItem());
    ListFile sport("user0.mdb");
    EXPECT_EQ("1", sport.Text("channel", "attributes", "feed = " + Quoted(m_server.Url("/beta.xml"))));
    // The other list's database stays empty.
    EXPECT_EQ(0, ListFile("default.mdb").Count("SELECT * FROM channel"));
}

TEST_F(FrameHandlersSubscriptionsTest, AddSubscriptionOnAListTakesTheDialogsIntervalAndOnlyAListOpensIt)
{
    // Main is a channel, not a list, so no dialog opens.
    Send(FrameMessages::WM_APP_ADD_SUBSCRIPTION_TO_LIST, Main());
    EXPECT_TRUE(m_dialogs.channelShown.empty());

    m_dialogs.channelAnswer =
        CChannelProperties{m_server.Url("/alpha.xml").c_str(), "Mine", false, true, 120};
    Send(FrameMessages::WM_APP_ADD_SUBSCRIPTION_TO_LIST, News());
    ASSERT_EQ(1u, m_dialogs.channelShown.size());
    EXPECT_TRUE(m_dialogs.channelShown[0].url.IsEmpty()) << "the dialog fills in an address itself";
    ASSERT_EQ(1u, Children(News()).size());
    EXPECT_EQ("Mine (2)", Label(Children(News()).front()));
    ListFile news("default.mdb");
    const std::string where = "feed = " + Quoted(m_server.Url("/alpha.xml"));
    // Interval 120 goes to the ttl column; auto-download alone stores attribute 2, while
    // auto-archive alone stored 1 above.
    EXPECT_EQ("120", news.Text("channel", "ttl", where));
    EXPECT_EQ("2", news.Text("channel", "attributes", where));
}

TEST_F(FrameHandlersSubscriptionsTest, ChannelPropertiesShowTheStoredValuesAndAnOkMovesTheFeedAlong)
{
    const TreeItem node = SubscribeSport("/alpha.xml");
    ASSERT_NE(kNoTreeItem, node);
    const std::string oldUrl = m_server.Url("/alpha.xml");
    ListFile sport("user0.mdb");
    // The stored values are changed straight in the database, so the dialog must show what the
    // list holds: ttl 90 and attribute 1, which reads as auto-archive on and auto-download off.
    ASSERT_TRUE(sport.Run("UPDATE channel SET ttl = 90, attributes = 1 WHERE feed = " + Quoted(oldUrl)));

    // Cancel keeps everything.
    m_dialogs.ok = false;
    Send(FrameMessages::WM_APP_CHANNEL_PROPERTIES, node);
    ASSERT_EQ(1u, m_dialogs.channelShown.size());
    const CChannelProperties& shown = m_dialogs.channelShown[0];
    EXPECT_EQ(oldUrl, shown.url.GetString());
    EXPECT_STREQ("Alpha", shown.title.GetString());
    EXPECT_TRUE(shown.autoArchive);
    EXPECT_FALSE(shown.autoDownload);
    EXPECT_EQ(90, shown.interval);
    EXPECT_EQ(oldUrl, Text(node));

    m_dialogs.ok = true;
    const std::string newUrl = m_server.Url("/beta.xml");
    // An OK with Beta's address moves Alpha's 2 stored items under that address, so the label
    // shows 2 and not Beta's 3, and the old channel row is gone.
    m_dialogs.channelAnswer = CChannelProperties{newUrl.c_str(), "Renamed", false, true, 90};
    Send(FrameMessages::WM_APP_CHANNEL_PROPERTIES, node);
    EXPECT_EQ(newUrl, Text(node));
    EXPECT_EQ("Renamed (2)", Label(node));
    EXPECT_EQ(newUrl, m_frame->GetChannelKey().feed.GetString())
        << "the shown channel follows its new address";
    const std::string where = "feed = " + Quoted(newUrl);
    EXPECT_EQ("Renamed", sport.Text("channel", "title", where));
    EXPECT_EQ("2", sport.Text("channel", "attributes", where));
    EXPECT_EQ("90", sport.Text("channel", "ttl", where));
    EXPECT_EQ(2, sport.Count("SELECT * FROM item WHERE " + where));
    EXPECT_EQ(0, sport.Count("SELECT * FROM channel WHERE feed = " + Quoted(oldUrl)));
}

TEST_F(FrameHandlersSubscriptionsTest, ChannelPropertiesNeverRenameOntoAFeedTheListHolds)
{
    const TreeItem alpha = SubscribeSport("/alpha.xml");
    const TreeItem beta = SubscribeSport("/beta.xml");
    ASSERT_NE(alpha, beta);
    // Beta is already in Sport, so an OK that would rename Alpha onto its address is refused with
    // a message, and both channels keep their items, 2 and 3.
    m_dialogs.channelAnswer =
        CChannelProperties{m_server.Url("/beta.xml").c_str(), "Merged", false, false, 0};
    Send(FrameMessages::WM_APP_CHANNEL_PROPERTIES, alpha);
    ASSERT_FALSE(m_messages.Texts().empty());
    EXPECT_EQ(LoadResourceString(kIdsFeedAlreadySubscribed).GetString(), m_messages.Texts().back());
    EXPECT_EQ(m_server.Url("/alpha.xml"), Text(alpha));
    ListFile sport("user0.mdb");
    EXPECT_EQ(2, sport.Count("SELECT * FROM item WHERE feed = " + Quoted(m_server.Url("/alpha.xml"))));
    EXPECT_EQ(3, sport.Count("SELECT * FROM item WHERE feed = " + Quoted(m_server.Url("/beta.xml"))));
}

TEST_F(FrameHandlersSubscriptionsTest,
       NewsWatchComesFirstUnderItsTargetAndItsPropertiesReplaceLabelAndKeywords)
{
    // Cancel leaves Main with its two lists.
    m_dialogs.ok = false;
    Send(FrameMessages::WM_APP_NEW_WATCH, Main());
    EXPECT_EQ(2u, Children(Main()).size());

    m_dialogs.ok = true;
    m_dialogs.watchAnswer = CNewsWatch{"Kernel", "kernel"};
    Send(FrameMessages::WM_APP_NEW_WATCH, Main());
    // A new watch becomes Main's first child, labelled with its title and holding its keywords;
    // its dialog opened with an empty title.
    const TreeItem watch = m_tree.GetChildItem(Main());
    ASSERT_EQ(3u, Children(Main()).size());
    EXPECT_EQ(TreeNodeWatch, m_tree.GetItemData(watch)->GetKind());
    EXPECT_EQ("Kernel", Label(watch));
    EXPECT_EQ("kernel", Text(watch));
    EXPECT_TRUE(m_dialogs.watchShown.back().title.IsEmpty());

    SubscribeSport("/beta.xml");
    // The new keywords match all three Beta item titles, so the label reads Beta news (3); the
    // dialog opened with the old title and keywords.
    m_dialogs.watchAnswer = CNewsWatch{"Beta news", "story"};
    Send(FrameMessages::WM_APP_WATCH_PROPERTIES, watch);
    EXPECT_STREQ("Kernel", m_dialogs.watchShown.back().title.GetString());
    EXPECT_STREQ("kernel", m_dialogs.watchShown.back().keywords.GetString());
    EXPECT_EQ("story", Text(watch));
    EXPECT_EQ("Beta news (3)", Label(watch)) << "the count follows the new keywords";

    // On any other node the properties open nothing.
    const std::size_t opened = m_dialogs.watchShown.size();
    Send(FrameMessages::WM_APP_WATCH_PROPERTIES, News());
    EXPECT_EQ(opened, m_dialogs.watchShown.size());
}

TEST_F(FrameHandlersSubscriptionsTest, OpenUrlNavigatesAndALocalFeedFileIsSubscribedInTheChosenList)
{
    m_dialogs.urlAnswer = "http://127.0.0.1:1/page.html";
    // The typed address is navigated in the fake browser.
    m_frame->GetCommands().Run(FrameCommandIds::kOpenUrl);
    EXPECT_EQ(std::vector<std::string>{"http://127.0.0.1:1/page.html"}, m_browser.navigated);

    const std::string path = std::string(m_dir.Path()) + "/local feed.rss";
    std::ofstream(path) << Feed("Local", 1);
    // Index 1 of the offered lists News and Sport picks Sport.
    m_dialogs.listAnswer = 1;
    Send(FrameMessages::WM_APP_OPEN_RSS_FILE, kNoTreeItem, path);
    EXPECT_EQ(std::vector<std::string>{LoadResourceString(kIdsImportRssCaption).GetString()},
              m_dialogs.captions);
    ASSERT_EQ(1u, Children(Sport()).size());
    EXPECT_EQ("file://" + path, Text(Children(Sport()).front()));
    EXPECT_EQ("Local (1)", Label(Children(Sport()).front()));
}

TEST_F(FrameHandlersSubscriptionsTest, AnAddressFromTheBrowserReachesTheListChosenAndShows)
{
    // A real CFrameSubscriptions is attached as the subscriptions service, and the services are
    // attached again so the frame uses it.
    CFrameSubscriptions subscriptions(*m_frame);
    m_services.subscriptions = &subscriptions;
    m_frame->AttachServices(m_services);
    m_dialogs.listAnswer = 1;
    m_frame->GetRouter().Send(FrameMessages::WM_APP_SUBSCRIBE_URL, 0, 0, m_server.Url("/beta.xml").c_str());
    // The subscription finishes asynchronously, so each poll drains the router before looking for
    // Sport's child.
    ASSERT_TRUE(WaitFor([this] {
        m_frame->GetRouter().Drain();
        return !Children(Sport()).empty();
    }));
    EXPECT_EQ((std::vector<std::string>{"News", "Sport"}), m_dialogs.listsShown);
    EXPECT_EQ(m_server.Url("/beta.xml"), Text(Children(Sport()).front()));
    EXPECT_EQ(3, m_items.GetRowCount());
    EXPECT_TRUE(Children(News()).empty());

    // Cancelled, nothing is subscribed.
    m_dialogs.ok = false;
    // On Cancel, ChooseList gives -1.
    EXPECT_EQ(-1, subscriptions.ChooseList({"News"}));
}

TEST_F(FrameHandlersSubscriptionsTest, DeleteActsOnTheItemListWhileItHasTheFocus)
{
    const TreeItem node = SubscribeSport("/beta.xml");
    ASSERT_EQ(3, m_items.GetRowCount());
    m_tree.SelectItem(node);
    m_items.SelectRow(0);
    const std::string link = m_items.GetRow(0)->link;

    // With the item list marked active, Delete acts on the selected row rather than on the tree's
    // node.
    m_items.active = true;
    m_frame->GetCommands().Run(FrameCommandIds::kDelete);
    EXPECT_EQ(2, m_items.GetRowCount());
    ListFile sport("user0.mdb");
    // The hidden flag reaches the store asynchronously, so the test waits until the item's
    // attributes equal kItemHidden.
    EXPECT_TRUE(WaitFor([&] {
        return sport.Text("item", "attributes", "link = " + Quoted(link)) ==
               std::to_string(CFeedStore::kItemHidden);
    }));
    EXPECT_EQ(node, Children(Sport()).front()) << "the tree's node stays";
    EXPECT_TRUE(m_messages.Texts().empty());
}

} // namespace
