/*
 * Tests the main frame's directory handlers through its message router against a local HTTP
 * server. The covered paths are: opening the collection, refreshing one directory, reacting to a
 * saved list, the daily timer's reload on the directory thread, shutdown while a fetch hangs, and
 * the commands that open the directory browser. Send waits until the frame's item work has no
 * pending jobs and then drains the router. Work handed back from other threads is therefore
 * applied before the tree is checked.
 */
#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"

#include "tests/support/DirectoryFixture.h"
#include "tests/support/FrameTest.h"
#include "tests/support/ResponseGate.h"
#include "ui/core/directory/DirectoryCache.h"
#include "ui/core/directory/DirectoryList.h"
#include "ui/core/directory/IDirectoryDialogPort.h"
#include "ui/core/frame/FrameCommandIds.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace quenlark::test;

namespace
{

// Fixture on top of FrameTest, which supplies the frame, its tree, the server and the message log
// used here.
class FrameHandlersDirectoryTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Each directory gets its own feed title, so an expected branch shows which document
        // filled it.
        ServeDirectory("/one.opml", "Daily");
        ServeDirectory("/two.opml", "Weekly");
    }

    void ServeDirectory(const std::string& path, const std::string& feedTitle)
    {
        m_server.ServeText(path, DirectoryOpml("Directory " + path, feedTitle), "text/x-opml");
    }

    // Writes the list at the path the frame reads its collection from, replacing the previous
    // list.
    void WriteList(const std::string& xml) { std::ofstream(GetDirectoryListPath().GetString()) << xml; }

    // A directory's document comes on the transfers lane: what the message started has ended.
    std::intptr_t Send(unsigned message, std::intptr_t wParam = 0, TreeItem item = kNoTreeItem)
    {
        const std::intptr_t result =
            m_frame->GetRouter().Send(message, wParam, static_cast<std::intptr_t>(item));
        // Pump keeps processing until no item work is pending; the expectation fails if that never
        // happens.
        EXPECT_TRUE(Pump([this] { return m_frame->GetItemWork().GetPendingCount() == 0; }));
        // Draining runs the messages the finished work posted back, which is where the tree
        // changes.
        m_frame->GetRouter().Drain();
        return result;
    }

    // The directory item of the collection with that caption.
    TreeItem Directory(const char* caption) const
    {
        // Walks the collection's children in order; it returns kNoTreeItem when no child has that
        // caption or there is no collection.
        for (TreeItem item = m_tree.GetChildItem(FindDirectoryRoot(m_tree)); item != kNoTreeItem;
             item = m_tree.GetNextSiblingItem(item))
        {
            if (m_tree.GetItemText(item).Equals(caption))
                return item;
        }
        return kNoTreeItem;
    }

    std::string Tree() const { return DescribeTree(m_tree, m_tree.GetRootItem()); }
    // Expected text of a directory that is open and filled: address, expanded marker and its
    // branch.
    std::string Open(const char* name, const char* path, const std::string& feedTitle) const
    {
        return std::string(name) + "[6:" + m_server.Url(path) + "]+{" + DirectoryBranch(feedTitle) + "};";
    }
    // Expected text of a closed directory: address and one empty placeholder.
    std::string Closed(const char* name, const char* path) const
    {
        return std::string(name) + "[6:" + m_server.Url(path) + "]{;};";
    }
};

} // namespace

TEST_F(FrameHandlersDirectoryTest, OpeningTheCollectionAndItsDirectoriesFillsThemThroughTheOneDayCache)
{
    WriteList(
        DirectoryList({{"One", m_server.Url("/one.opml")}, {"Two", m_server.Url("/two.opml")}}, {true}));
    MakeFrameWithTree();
    // Before the collection is opened only its placeholder is shown.
    EXPECT_EQ(Tree(), "Yellow Page[5]{;};");

    Send(FrameMessages::WM_APP_OPEN_DIRECTORY_COLLECTION, 1);
    EXPECT_EQ(Tree(),
              "Yellow Page[5]+{" + Open("One", "/one.opml", "Daily") + Closed("Two", "/two.opml") + "};");

    const TreeItem two = Directory("Two");
    // Two refreshes of Two, with wParam 0 and then 1. Afterwards Two is open with its Weekly
    // branch, One is still the first child and the server was hit once, so the second refresh used
    // the cache.
    Send(FrameMessages::WM_APP_REFRESH_DIRECTORY, 0, two);
    Send(FrameMessages::WM_APP_REFRESH_DIRECTORY, 1, two);
    EXPECT_EQ(m_tree.GetChildItem(FindDirectoryRoot(m_tree)), Directory("One"));
    EXPECT_EQ(DescribeTree(m_tree, two), Open("Two", "/two.opml", "Weekly"));
    EXPECT_EQ(m_server.HitCount("/two.opml"), 1u) << "within a day the cached document serves";

    // A directory whose document cannot be had is reported and can be opened again.
    SetFileAge(GetDirectoryCacheFile(m_server.Url("/two.opml").c_str()).GetPath().GetString(),
               std::time(nullptr), 2 * kDirectoryCacheSeconds);
    m_server.Get("/two.opml",
                 [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
    Send(FrameMessages::WM_APP_REFRESH_DIRECTORY, 1, two);
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Can not download the directory URL from " +
                                                           m_server.Url("/two.opml") + "."});
    // The failed directory is shown closed again with its placeholder, ready to be opened once
    // more.
    EXPECT_EQ(Tree(),
              "Yellow Page[5]+{" + Open("One", "/one.opml", "Daily") + Closed("Two", "/two.opml") + "};");

    // Only directories are refreshed.
    Send(FrameMessages::WM_APP_REFRESH_DIRECTORY, 1, FindDirectoryRoot(m_tree));
    // Refreshing the collection root or no item adds no message, so the count stays at the one
    // failure.
    Send(FrameMessages::WM_APP_REFRESH_DIRECTORY, 1, kNoTreeItem);
    EXPECT_EQ(m_messages.Texts().size(), 1u);
}

TEST_F(FrameHandlersDirectoryTest, ASavedListReplacesAnOpenCollectionAndResetsAClosedOne)
{
    MakeFrameWithTree();
    EXPECT_EQ(Tree(), "") << "without a list there is no collection";
    WriteList(DirectoryList({{"One", m_server.Url("/one.opml")}}));
    // Once a list exists, the saved message creates the closed collection.
    Send(FrameMessages::WM_APP_DIRECTORY_SAVED);
    EXPECT_EQ(Tree(), "Yellow Page[5]{;};");

    Send(FrameMessages::WM_APP_OPEN_DIRECTORY_COLLECTION, 0);
    EXPECT_EQ(Tree(), "Yellow Page[5]+{" + Closed("One", "/one.opml") + "};");
    WriteList(DirectoryList({{"Two", m_server.Url("/two.opml")}}, {true}));
    // Saving while the collection is open replaces its content with the new list and fetches the
    // directory saved open.
    Send(FrameMessages::WM_APP_DIRECTORY_SAVED);
    EXPECT_EQ(Tree(), "Yellow Page[5]+{" + Open("Two", "/two.opml", "Weekly") + "};");

    m_tree.Expand(FindDirectoryRoot(m_tree), TreeExpand::Collapse);
    // Saving while the collection is collapsed resets it to the placeholder; no errors are
    // reported along the way.
    Send(FrameMessages::WM_APP_DIRECTORY_SAVED);
    EXPECT_EQ(Tree(), "Yellow Page[5]{;};");
    EXPECT_TRUE(m_messages.Texts().empty());
}

// The daily reload fetches and parses on the directory thread; the tree changes and messages show
// only when the UI thread handles what the thread handed over.
TEST_F(FrameHandlersDirectoryTest, TheDailyReloadFetchesOnItsThreadAndTheUiThreadChangesTheTree)
{
    WriteList(
        DirectoryList({{"One", m_server.Url("/one.opml")}, {"Two", m_server.Url("/two.opml")}}, {true}));
    CMainFrameCore& frame = MakeFrameWithTree();
    Send(FrameMessages::WM_APP_OPEN_DIRECTORY_COLLECTION, 1);
    const std::string before = Tree();
    ASSERT_EQ(before,
              "Yellow Page[5]+{" + Open("One", "/one.opml", "Daily") + Closed("Two", "/two.opml") + "};");

    ServeDirectory("/one.opml", "Fresh");
    // The document now has a new feed title and its cache is aged, so the reload must fetch it
    // again.
    SetFileAge(GetDirectoryCacheFile(m_server.Url("/one.opml").c_str()).GetPath().GetString(),
               std::time(nullptr), 2 * kDirectoryCacheSeconds);
    CFrameMessageRouter& router = frame.GetRouter();
    // Fires the daily timer on each poll until the directory thread has posted something to the
    // router; true if that happened in time.
    const auto runDaily = [&] {
        return WaitFor([&] {
            frame.OnTimer(CMainFrameCore::kDailyTimer);
            return router.GetPendingCount() != 0;
        });
    };
    ASSERT_TRUE(runDaily());
    // One was fetched when the collection opened and again now. Two, never opened, is fetched once
    // by the reload alone.
    EXPECT_EQ(m_server.HitCount("/one.opml"), 2u);
    EXPECT_EQ(m_server.HitCount("/two.opml"), 1u) << "every directory's cache is brought up to date";
    // The fetch is done but nothing has been applied, so the tree is unchanged until the router is
    // drained.
    EXPECT_EQ(Tree(), before);
    router.Drain();
    EXPECT_EQ(Tree(),
              "Yellow Page[5]+{" + Open("One", "/one.opml", "Fresh") + Closed("Two", "/two.opml") + "};");

    // A list that no longer parses: the reload's error reaches m_messages only on drain, and the
    // tree keeps its last good state.
    WriteList("<QuenlarkDirectory><directory");
    ASSERT_TRUE(runDaily());
    EXPECT_TRUE(m_messages.Texts().empty());
    router.Drain();
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Failed to load/parse XML Document"});
    EXPECT_EQ(Tree(),
              "Yellow Page[5]+{" + Open("One", "/one.opml", "Fresh") + Closed("Two", "/two.opml") + "};");
}

TEST_F(FrameHandlersDirectoryTest, ClosingEndsAHangingDailyFetch)
{
    ResponseGate gate;
    // The gate holds this response open, so the daily fetch hangs until it is released.
    m_server.Get("/slow.opml", gate.Holding(DirectoryOpml("Slow"), "text/x-opml"));
    WriteList(DirectoryList({{"Slow", m_server.Url("/slow.opml")}}));
    CMainFrameCore& frame = MakeFrameWithTree();
    frame.OnTimer(CMainFrameCore::kDailyTimer);
    // Waits until the request has reached the server, so shutdown happens while the fetch is under
    // way.
    ASSERT_TRUE(gate.WaitForArrivals(1));

    const CShutdownReport report = frame.Shutdown();
    // Shutdown reports that the directory thread ended although the held response was never sent.
    EXPECT_TRUE(report.directoryThreadEnded);
}

TEST_F(FrameHandlersDirectoryTest, BrowseAndTheTreesAddDirectoryServiceOpenTheDirectoryBrowser)
{
    // Test double for the dialog port that counts runs and remembers the router it was given.
    struct CountingBrowser final : IDirectoryDialogPort
    {
        void Run(CFrameMessageRouter& frame) override
        {
            ++runs;
            router = &frame;
        }
        int runs = 0;
        CFrameMessageRouter* router = nullptr;
    } browser;
    MakeFrameWithTree();
    // No dialog attached: nothing opens.
    m_frame->GetCommands().Run(FrameCommandIds::kBrowseDirectory);
    EXPECT_EQ(browser.runs, 0);
    m_services.directoryDialog = &browser;
    // Services are attached again so the frame picks up the dialog.
    m_frame->AttachServices(m_services);
    EXPECT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kBrowseDirectory));
    m_frame->GetRouter().Send(FrameMessages::WM_APP_ADD_DIRECTORY_SERVICE);
    // Two runs: one from the browse command and one from the tree's add-directory message.
    EXPECT_EQ(browser.runs, 2);
    EXPECT_EQ(browser.router, &m_frame->GetRouter()) << "the dialog talks to this frame";
}
