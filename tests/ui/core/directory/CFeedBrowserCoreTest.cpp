// The directory browser's decisions on the in-memory tree, with the directories' documents on a
// loopback server: what Close writes (and when it must not), removing with and without asking,
// fetching a directory once, and what goes to the frame.

#include "ui/core/directory/CFeedBrowserCore.h"

#include <sys/resource.h>

#include <csignal>

#include "foundation/messaging/FrameMessages.h"
#include "settings/StringTable.h"
#include "tests/support/DirectoryFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ResponseGate.h"
#include "tests/support/WaitFor.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/directory/DirectoryCache.h"
#include "ui/core/directory/DirectoryList.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/tree/CTreeModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace quenlark::test;

namespace
{

// The first node of that label from `first` on, depth first.
TreeItem FindNodeByLabel(const ITreePort& tree, const char* label, TreeItem first = kNoTreeItem)
{
    // Checks each sibling's label before descending into its children, so a node wins over matches
    // below it and a whole branch is searched before the next sibling; kNoTreeItem comes back on
    // an empty tree or when nothing matches.
    for (TreeItem item = first == kNoTreeItem ? tree.GetRootItem() : first; item != kNoTreeItem;
         item = tree.GetNextSiblingItem(item))
    {
        if (tree.GetItemText(item).Equals(label))
            return item;
        const TreeItem child = tree.GetChildItem(item);
        const TreeItem found = child != kNoTreeItem ? FindNodeByLabel(tree, label, child) : kNoTreeItem;
        if (found != kNoTreeItem)
            return found;
    }
    return kNoTreeItem;
}

// Each test gets a loopback server holding two directory documents, an in-memory tree, and a
// router that records the frame messages the browser sends.
class CFeedBrowserCoreTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        m_server.ServeText("/one.opml", DirectoryOpml("First Directory"), "text/x-opml");
        m_server.ServeText("/two.opml", DirectoryOpml("Second Directory", "Weekly"), "text/x-opml");
        // The browser reads and writes its list at this path; tests write the file before Open and
        // read it back after Close.
        m_listPath = GetDirectoryListPath().GetString();
        // Only these three messages are captured, each as "number:text", so a test compares exact
        // sends as strings.
        for (unsigned message : {FrameMessages::WM_APP_SUBSCRIBE_URL, FrameMessages::WM_APP_VIEW_SOURCE,
                                 FrameMessages::WM_APP_DIRECTORY_SAVED})
            m_router.Register(message, [this](const CFrameCall& call) -> std::intptr_t {
                m_sent.push_back(std::to_string(call.message) + ":" + call.text.GetString());
                return 0;
            });
    }

    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before Open reads it.
    void WriteList(const std::string& xml) const { std::ofstream(m_listPath) << xml; }
    void WriteTwoDirectories() const
    {
        WriteList(DirectoryList({{"One", m_server.Url("/one.opml")}, {"Two", m_server.Url("/two.opml")}}));
    }
    std::unique_ptr<CFeedBrowserCore> Open()
    {
        // The caption callback stores each title in m_caption, and Open fills the tree from the
        // list file without fetching any directory.
        auto core = std::make_unique<CFeedBrowserCore>(
            m_tree, m_router, [this](const CUtf8String& caption) { m_caption = caption.GetString(); },
            CUtf8String(m_listPath.c_str()));
        core->Open();
        return core;
    }
    bool Select(const char* label) { return m_tree.SelectItem(FindNodeByLabel(m_tree, label)); }
    // Directories come on the browser's own lane: what it fetches has reached the tree.
    bool Settle(const CFeedBrowserCore& core)
    {
        // Each poll drains the router, since fetched directories reach the tree through it, and
        // polling stops once the core reports no fetch; the result is WaitFor's.
        return WaitFor([&] {
            m_router.Drain();
            return !core.IsFetching();
        });
    }
    std::vector<std::string> Saved() const
    {
        // Reads the file back through the list reader and keeps only the names, in file order.
        std::vector<CDirectoryEntry> entries;
        ReadDirectoryList(m_listPath.c_str(), entries);
        std::vector<std::string> names;
        for (const CDirectoryEntry& entry : entries)
            names.emplace_back(entry.name.GetString());
        return names;
    }
    // The saved notice carries no text, so its expected form is the message number and a colon.
    std::string SavedMessage() const { return std::to_string(FrameMessages::WM_APP_DIRECTORY_SAVED) + ":"; }

    HttpTestServer m_server;
    CTreeModel m_tree;
    CFrameMessageRouter m_router;
    std::string m_listPath;
    std::string m_caption;
    std::vector<std::string> m_sent;
};

} // namespace

TEST_F(CFeedBrowserCoreTest, CloseWritesTheListOnlyWhenItWasReadAndChanged)
{
    // The element is never closed, so this list does not parse.
    const std::string broken = "<QuenlarkDirectory><directory name=\"Mine\" url=\"http://x.example/a.opml\"";
    const struct
    {
        const char* why;
        bool listBroken;
        bool remove;
        bool written;
    } cases[] = {
        {"unchanged", false, false, false},
        {"a directory removed", false, true, true},
        {"a list that did not parse is never replaced", true, true, false},
    };
    for (const auto& test : cases)
    {
        // Each case clears the tree, the recorded sends and pending router calls so the previous
        // case's Close cannot leak into this one.
        m_tree.DeleteAllItems();
        m_sent.clear();
        m_router.Drain();
        if (test.listBroken)
            WriteList(broken);
        else
            WriteTwoDirectories();
        // Time and text are taken before Open so an unwritten case proves the file was not
        // touched, not just rewritten with the same bytes.
        const auto before = std::filesystem::last_write_time(m_listPath);
        const std::string text = ReadFileText(m_listPath);
        auto core = Open();
        if (test.remove && Select("Two"))
            core->RemoveDirectory();
        EXPECT_EQ(core->Close(), test.written) << test.why;
        // The saved notice goes through the router, so it is drained before m_sent is checked.
        m_router.Drain();
        if (test.written)
        {
            EXPECT_EQ(Saved(), std::vector<std::string>{"One"}) << test.why;
            EXPECT_EQ(m_sent, std::vector<std::string>{SavedMessage()}) << test.why;
        }
        else
        {
            EXPECT_EQ(ReadFileText(m_listPath), text) << test.why;
            EXPECT_EQ(std::filesystem::last_write_time(m_listPath), before) << test.why;
            EXPECT_TRUE(m_sent.empty()) << test.why;
        }
    }
}

// A change that cannot be written at Close (a file-size limit fails every write, whoever runs the
// test) is told with the file's name and why; the old list stays whole.
TEST_F(CFeedBrowserCoreTest, AListThatCannotBeWrittenAtCloseIsTold)
{
    WriteTwoDirectories();
    const std::string text = ReadFileText(m_listPath);
    auto core = Open();
    ASSERT_TRUE(Select("Two"));
    core->RemoveDirectory();
    // Earlier reports are cleared so only what Close says is counted.
    m_messages.Clear();
    m_sent.clear();

    // Ignoring SIGXFSZ keeps a write past the limit from ending the process; the write fails with
    // EFBIG instead, whose text is "File too large".
    signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit tiny = previous;
    // Only the soft limit is lowered, so setting it back afterwards needs no privilege.
    tiny.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &tiny);
    const bool written = core->Close();
    // The limit and the signal are restored right after Close so later writes in this process are
    // not cut short.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(written);
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    const std::string told = m_messages.Texts()[0];
    // rfind at position 0 returning 0 means the message starts with that prefix.
    EXPECT_EQ(told.rfind("The file " + m_listPath + " could not be saved.\n\n", 0), 0u) << told;
    EXPECT_NE(told.find("File too large"), std::string::npos) << told;
    // The file is byte for byte as before, so a failed save leaves the previous list readable.
    EXPECT_EQ(ReadFileText(m_listPath), text);
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(CFeedBrowserCoreTest, TheDeleteKeyAsksBeforeRemovingADirectory)
{
    WriteTwoDirectories();
    auto core = Open();
    ASSERT_TRUE(Select("Two"));
    // The No answer is queued before DeleteKey, which asks the question and consumes it.
    m_messages.QueueAnswer(kMessageBoxResultNo);
    core->DeleteKey();
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    // The question names the selected directory through the kIdsConfirmRemove resource.
    EXPECT_EQ(m_messages.Texts()[0], FormatResourceString(kIdsConfirmRemove, "Two").GetString());
    EXPECT_NE(FindNodeByLabel(m_tree, "Two"), kNoTreeItem);
    EXPECT_FALSE(core->Close()) << "nothing changed";

    m_messages.QueueAnswer(kMessageBoxResultYes);
    core->DeleteKey();
    EXPECT_EQ(FindNodeByLabel(m_tree, "Two"), kNoTreeItem);
    // Close was already called once; the removal after it still makes this second Close write.
    EXPECT_TRUE(core->Close());
    m_router.Drain();
    EXPECT_EQ(Saved(), std::vector<std::string>{"One"});
    EXPECT_EQ(m_sent, std::vector<std::string>{SavedMessage()}) << "the main tree shows the same list";
}

TEST_F(CFeedBrowserCoreTest, ADirectoryIsFetchedOnItsFirstOpeningOnly)
{
    WriteTwoDirectories();
    auto core = Open();
    // Opening only lists the directories; no document is requested until a branch is expanded.
    EXPECT_TRUE(m_server.Hits().empty());
    EXPECT_EQ(m_caption, "News Feeds Directory Service");
    const TreeItem one = FindNodeByLabel(m_tree, "One");
    // Closed while its document comes, then open; asked twice meanwhile, fetched once.
    EXPECT_FALSE(core->Expanding(one));
    EXPECT_FALSE(core->Expanding(one));
    ASSERT_TRUE(Settle(*core));
    EXPECT_TRUE(m_tree.IsExpanded(one));
    // Once the branch has arrived, Expanding allows the node to open without another fetch.
    EXPECT_TRUE(core->Expanding(one));
    EXPECT_EQ(m_server.HitCount("/one.opml"), 1u);
    EXPECT_EQ(DescribeTree(m_tree, m_tree.GetChildItem(one)), DirectoryBranch());

    // Deep in the branch, the title names the directory; a feed goes to the frame, View Source of a
    // folder without an address sends nothing.
    const TreeItem news = FindNodeByLabel(m_tree, "News", m_tree.GetChildItem(one));
    ASSERT_TRUE(m_tree.SelectItem(FindNodeByLabel(m_tree, "Daily", m_tree.GetChildItem(news))));
    // Selecting through the tree model does not tell the core, so SelectionChanged is called for
    // the caption to follow.
    core->SelectionChanged();
    EXPECT_EQ(m_caption, "News Feeds Directory Service : One");
    EXPECT_EQ(core->GetSelectedKind(), TreeNodeDirectoryFeed);
    core->Subscribe();
    core->ViewSource();
    ASSERT_TRUE(m_tree.SelectItem(news));
    core->ViewSource();
    core->Subscribe();
    const std::string feed = "http://a.example/daily.xml";
    // The expected sends are only the feed's two, so Subscribe on the folder sends nothing either.
    EXPECT_EQ(m_sent,
              (std::vector<std::string>{std::to_string(FrameMessages::WM_APP_SUBSCRIBE_URL) + ":" + feed,
                                        std::to_string(FrameMessages::WM_APP_VIEW_SOURCE) + ":" + feed}));

    // Refresh fetches the selected directory again; it needs a directory selected.
    core->Refresh();
    EXPECT_EQ(m_server.HitCount("/one.opml"), 1u);
    ASSERT_TRUE(Select("One"));
    // The cached copy of the document is deleted first, so this refresh cannot be served from the
    // cache file and the hit count reaches 2.
    std::filesystem::remove(
        GetDirectoryCacheFile(CUtf8String(m_server.Url("/one.opml").c_str())).GetPath().GetString());
    core->Refresh();
    ASSERT_TRUE(Settle(*core));
    EXPECT_EQ(m_server.HitCount("/one.opml"), 2u);
    EXPECT_FALSE(core->Close()) << "fetching changes no list";
}

TEST_F(CFeedBrowserCoreTest, AddingADirectoryToAListThatWasNotThereWritesANewOne)
{
    // No list file was written, so the tree starts empty.
    auto core = Open();
    EXPECT_EQ(m_tree.GetRootItem(), kNoTreeItem);
    // The blanks around the address are trimmed before the fetch, and the new node takes the title
    // of the fetched document, not the address.
    core->Add(CUtf8String(("  " + m_server.Url("/two.opml") + " ").c_str()));
    ASSERT_TRUE(Settle(*core));
    EXPECT_EQ(DescribeTree(m_tree, m_tree.GetRootItem()),
              "Second Directory[6:" + m_server.Url("/two.opml") + "]+{" + DirectoryBranch("Weekly") + "};");
    // A missing document gets one message box and adds no node, as the saved list shows below.
    core->Add(CUtf8String(m_server.Url("/missing.opml").c_str()));
    ASSERT_TRUE(Settle(*core));
    EXPECT_EQ(m_messages.Texts().size(), 1u) << "the failed fetch said so";
    // Close creates the list file, which did not exist before.
    EXPECT_TRUE(core->Close());
    EXPECT_EQ(Saved(), std::vector<std::string>{"Second Directory"});
}

TEST_F(CFeedBrowserCoreTest, ADirectoryThatHangsLeavesTheBrowserAtWorkAndClosingEndsItsFetch)
{
    // The gate holds the answer for the held document until Open is called on it, so that fetch
    // stays in flight.
    ResponseGate gate;
    m_server.Get("/held.opml", gate.Holding(DirectoryOpml("Held Directory"), "text/x-opml"));
    WriteList(DirectoryList({{"Held", m_server.Url("/held.opml")}, {"Two", m_server.Url("/two.opml")}}));
    auto core = Open();
    const TreeItem held = FindNodeByLabel(m_tree, "Held");
    EXPECT_FALSE(core->Expanding(held));
    // Waiting for the request to arrive makes sure the fetch is really pending before the other
    // steps run.
    ASSERT_TRUE(gate.WaitForArrivals(1));
    // Meanwhile the browser goes on: another directory removed, the held one still closed.
    ASSERT_TRUE(Select("Two"));
    core->RemoveDirectory();
    m_router.Drain();
    EXPECT_TRUE(core->IsFetching());
    EXPECT_FALSE(m_tree.IsExpanded(held));
    EXPECT_TRUE(core->Close());
    // The browser goes with the answer still held: nothing of it reaches a tree afterwards.
    core.reset();
    gate.Open();
    m_router.Drain();
    EXPECT_EQ(Saved(), std::vector<std::string>{"Held"});
}
