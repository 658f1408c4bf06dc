// The refresh pass on the frame against feeds on a loopback server: one progress message per list
// (none while the window sits in the tray), the lists' labels with their new counts, and lists
// added or removed while a pass runs.

#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"

#include "tests/support/FeedFixtures.h"
#include "tests/support/FrameTest.h"
#include "tests/support/ResponseGate.h"
#include "tests/support/TreeViewContract.h"
#include "ui/core/tree/TreeEditing.h"

#include <gtest/gtest.h>

using namespace quenlark::test;

namespace
{

const char* const kThreeLists = R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark>
  <channel name="Main" type="newsfeed" status="expand">
    <newsfeed name="News" url="default.mdb" status="expand"/>
    <newsfeed name="Radio" url="user1.mdb" status="expand"/>
    <newsfeed name="Video" url="user2.mdb" status="expand"/>
  </channel>
</Quenlark>
)";

class RefreshPassTest : public FrameTest
{
protected:
    void SetUp() override
    {
        SetUpLists({"default.mdb", "user1.mdb", "user2.mdb"});
        // The first feed answers only once the test opens its gate.
        m_server.Get("/a.xml", m_alphaGate.Holding(RssFeedText("Alpha", 3), "application/rss+xml"));
        m_server.ServeText("/b.xml", RssFeedText("Beta", 2), "application/rss+xml");
        m_server.ServeText("/c.xml", RssFeedText("Gamma", 1), "application/rss+xml");
        ASSERT_TRUE(AddChannelRow("default.mdb", m_server.Url("/a.xml"), "Alpha"));
        ASSERT_TRUE(AddChannelRow("user1.mdb", m_server.Url("/b.xml"), "Beta"));
        ASSERT_TRUE(AddChannelRow("user2.mdb", m_server.Url("/c.xml"), "Gamma"));
        WriteTree(kThreeLists);

        MakeFrame().GetRouter().SetObserver([this](const CFrameCall& call) {
            if (call.message == FrameMessages::WM_APP_FEED_REFRESHED)
                m_progress.emplace_back(call.text.GetString());
            if (call.message == FrameMessages::WM_APP_STATUS_TEXT && call.text.StartsWith("Compacting"))
                m_compacting.emplace_back(call.text.GetString());
        });
    }
    // Closing the frame waits for the pass, and the pass for the gate.
    void TearDown() override
    {
        m_alphaGate.Open();
        FrameTest::TearDown();
    }

    ResponseGate m_alphaGate;
    std::vector<std::string> m_progress;
    std::vector<std::string> m_compacting;
};

} // namespace

TEST_F(RefreshPassTest, EachListReportsOnceWithItsNewCountsAndNotAtAllFromTheTray)
{
    m_alphaGate.Open();
    m_frame->OnCreateClient();
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(m_progress, (std::vector<std::string>{"default.mdb", "user1.mdb", "user2.mdb"}));
    EXPECT_EQ(DescribeTree(m_tree), "Main+{News+{Alpha (3);};Radio+{Beta (2);};Video+{Gamma (1);};};");

    m_progress.clear();
    m_tray.available = true;
    m_frame->OnMinimized();
    ASSERT_TRUE(m_frame->IsInTray());
    m_frame->OnRefreshNow();
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_TRUE(m_progress.empty());

    // Out of the tray, a pass runs and reports again.
    m_frame->OnRestored();
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(m_progress, (std::vector<std::string>{"default.mdb", "user1.mdb", "user2.mdb"}));
}

TEST_F(RefreshPassTest, ListsAddedOrRemovedDuringAPassNeitherCrashNorGetLost)
{
    m_frame->OnCreateClient();
    ASSERT_TRUE(m_frame->IsRefreshRunning());
    ASSERT_TRUE(m_alphaGate.WaitForArrivals(1));

    // While the pass waits for its first feed, one list is added and one removed.
    const TreeItem main = m_tree.GetRootItem();
    const TreeItem added = AddNewListNode(m_tree, main, TemplateDatabase().c_str(),
                                          GetConfig()->GetSubscriptionFolder().GetPath());
    ASSERT_NE(added, kNoTreeItem);
    m_frame->GetRefreshList().push_back(m_tree.GetItemData(added)->GetText());
    TreeItem video = m_tree.GetChildItem(main);
    while (video != kNoTreeItem && !m_tree.GetItemText(video).Equals("Video"))
        video = m_tree.GetNextSiblingItem(video);
    m_frame->GetRouter().Send(FrameMessages::WM_APP_REMOVE_LIST, 0, static_cast<std::intptr_t>(video));
    ASSERT_EQ(DescribeTree(m_tree), "Main+{News+{Alpha;};Radio+{Beta;};New List{[p];};};");

    m_alphaGate.Open();
    ASSERT_TRUE(PumpUntilIdle());
    // The pass went through the lists it started with; the removed list's report found no node.
    EXPECT_EQ(m_progress, (std::vector<std::string>{"default.mdb", "user1.mdb", "user2.mdb"}));
    EXPECT_EQ(DescribeTree(m_tree), "Main+{News+{Alpha (3);};Radio+{Beta (2);};New List{[p];};};");

    // The next pass takes the tree as it is now.
    m_progress.clear();
    m_frame->OnRefreshNow();
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(m_progress, (std::vector<std::string>{"default.mdb", "user1.mdb", "user0.mdb"}));
}

// A pass after the first runs its lists side by side: the first list's feed is still being fetched
// when the others' turns come. Every list with free pages is compacted within the pass all the same,
// and the status bar speaks only of those.
TEST_F(RefreshPassTest, AParallelPassCompactsEveryListWithFreePagesAndSaysSoOnlyForThem)
{
    m_alphaGate.Open();
    m_frame->OnCreateClient();
    ASSERT_TRUE(PumpUntilIdle());
    m_compacting.clear();

    ResponseGate deltaGate;
    m_server.Get("/d.xml", deltaGate.Holding(RssFeedText("Delta", 1), "application/rss+xml"));
    ASSERT_TRUE(AddChannelRow("default.mdb", m_server.Url("/d.xml"), "Delta"));
    for (const char* list : {"user1.mdb", "user2.mdb"})
    {
        ListFile file(list);
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(file.Run("INSERT INTO item (link, description) VALUES ('http://x/" +
                                 std::to_string(i) + "', '" + std::string(2000, 'd') + "')"));
        ASSERT_TRUE(file.Run("DELETE FROM item WHERE link LIKE 'http://x/%'"));
    }
    const auto freePages = [](const char* list) {
        return uActiveXDataObjectExt::freePageCount(CDbConnectString(list).GetString());
    };
    ASSERT_NE(0, freePages("user1.mdb"));
    ASSERT_NE(0, freePages("user2.mdb"));

    m_frame->OnRefreshNow();
    ASSERT_TRUE(deltaGate.WaitForArrivals(1));
    deltaGate.Open();
    ASSERT_TRUE(PumpUntilIdle());

    EXPECT_EQ(0, freePages("user1.mdb"));
    EXPECT_EQ(0, freePages("user2.mdb"));
    EXPECT_EQ(m_compacting,
              (std::vector<std::string>{"Compacting database user1.mdb", "Compacting database user2.mdb"}));
    EXPECT_EQ(1, ListFile("default.mdb").Count("SELECT * FROM item WHERE title LIKE 'Delta%'"))
        << "the held feed was stored";
}
