// The refresh pass on the frame against feeds on a loopback server: one progress message per list
// (none while the window sits in the tray), the lists' labels with their new counts, and lists
// added or removed while a pass runs.

#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/FeedFixtures.h"
#include "tests/support/FramePortFakes.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/TreeViewContract.h"
#include "tests/support/WaitFor.h"
#include "ui/core/tree/CTreeModel.h"
#include "ui/core/tree/TreeEditing.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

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

class RefreshPassTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        SetUpLists({"default.mdb", "user1.mdb", "user2.mdb"});
        SetMessageBoxPort(&m_boxes);
        // The first feed answers only once the test opens its gate.
        m_server.Get("/a.xml", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock<std::mutex> hold(m_gateLock);
            ++m_alphaFetches;
            m_gateChanged.notify_all();
            m_gateChanged.wait(hold, [this] { return m_gateOpen; });
            response.set_content(RssFeedText("Alpha", 3), "application/rss+xml");
        });
        m_server.ServeText("/b.xml", RssFeedText("Beta", 2), "application/rss+xml");
        m_server.ServeText("/c.xml", RssFeedText("Gamma", 1), "application/rss+xml");
        ASSERT_TRUE(AddChannelRow("default.mdb", m_server.Url("/a.xml"), "Alpha"));
        ASSERT_TRUE(AddChannelRow("user1.mdb", m_server.Url("/b.xml"), "Beta"));
        ASSERT_TRUE(AddChannelRow("user2.mdb", m_server.Url("/c.xml"), "Gamma"));
        std::ofstream(GetConfig()->GetTreeFile().GetPath().GetString()) << kThreeLists;

        m_frame = std::make_unique<CMainFrameCore>();
        CFramePanes panes;
        panes.tree = &m_tree;
        panes.items = &m_items;
        panes.status = &m_status;
        panes.window = &m_window;
        panes.tray = &m_tray;
        m_frame->AttachPanes(panes);
        m_frame->GetTimers().SetDriver(&m_timers);
        RegisterFrameHandlers(*m_frame);
        m_frame->GetRouter().SetObserver([this](const CFrameCall& call) {
            if (call.message == FrameMessages::WM_APP_FEED_REFRESHED)
                m_progress.emplace_back(call.text.GetString());
        });
    }

    void TearDown() override
    {
        OpenGate();
        m_frame.reset();
        ListDatabaseTest::TearDown();
    }

    void OpenGate()
    {
        std::lock_guard<std::mutex> hold(m_gateLock);
        m_gateOpen = true;
        m_gateChanged.notify_all();
    }

    bool WaitForAlphaFetch()
    {
        std::unique_lock<std::mutex> hold(m_gateLock);
        return m_gateChanged.wait_for(hold, std::chrono::seconds(30), [this] { return m_alphaFetches > 0; });
    }

    // Handles what the pass posts, as the event loop would, until no pass runs and nothing waits.
    bool PumpUntilIdle()
    {
        return WaitFor([this] {
            m_frame->GetRouter().Drain();
            return m_frame->IsRefreshIdle();
        });
    }

    HttpTestServer m_server;
    ScopedEnv m_updateHost{"QUENLARK_UPDATE_HOST", m_server.BaseUrl()};
    ScriptedMessageBox m_boxes;
    CTreeModel m_tree;
    FakeItemList m_items;
    FakeStatusBar m_status;
    FakeWindow m_window;
    FakeTray m_tray;
    FakeTimerDriver m_timers;
    std::unique_ptr<CMainFrameCore> m_frame;
    std::vector<std::string> m_progress;

    std::mutex m_gateLock;
    std::condition_variable m_gateChanged;
    bool m_gateOpen = false;
    int m_alphaFetches = 0;
};

} // namespace

TEST_F(RefreshPassTest, EachListReportsOnceWithItsNewCountsAndNotAtAllFromTheTray)
{
    OpenGate();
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
    ASSERT_TRUE(WaitForAlphaFetch());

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

    OpenGate();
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
