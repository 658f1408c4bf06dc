// The frame's Import, Export and Find handlers and the opened .opml file, on the in-memory tree
// with real list databases, the dialogs as fakes over the real file reading, and the feeds on a
// loopback server.

#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"

#include "settings/StringTable.h"
#include "tests/support/CanaryListener.h"
#include "tests/support/FeedFixtures.h"
#include "tests/support/FrameTest.h"
#include "tests/support/TreeViewContract.h"
#include "ui/core/directory/IDirectoryDialogPort.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/opml/FrameOpml.h"
#include "ui/core/opml/IOpmlDialogPort.h"
#include "ui/core/opml/OpmlImportRows.h"
#include "ui/core/search/ISearchDialogPort.h"

#include <gtest/gtest.h>

using namespace quenlark::test;

namespace
{

const char* const kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark>
  <channel name="Main" type="newsfeed" status="expand">
    <newsfeed name="News" url="default.mdb" status="expand"/>
    <newsfeed name="Radio" url="user1.mdb" status="expand"/>
  </channel>
</Quenlark>
)";

// The import dialog over the real file reading: every row checked, the list chosen by the test.
class FakeOpmlDialogs final : public IOpmlDialogPort
{
public:
    bool ImportFile(const std::vector<CUtf8String>& offered, const CUtf8String& path,
                    std::vector<CUtf8String>& feeds, int& list) override
    {
        labels = offered;
        ++imports;
        std::vector<COpmlImportRow> rows;
        CUtf8String title;
        ReadImportFile(path, rows, title);
        for (const COpmlImportRow& row : rows)
            feeds.push_back(row.feedUrl);
        list = chosen;
        return chosen >= 0;
    }
    int ChooseList(const std::vector<CUtf8String>& offered, const CUtf8String&) override
    {
        labels = offered;
        return chosen;
    }

    int chosen = 0;
    int imports = 0;
    std::vector<CUtf8String> labels;
};

class FakeSearchDialog final : public ISearchDialogPort
{
public:
    bool Run(const std::vector<CUtf8String>& offered, CItemQuery& query, int& list) override
    {
        labels = offered;
        if (chosen < 0)
            return false;
        query.keywords = CUtf8String(phrase.c_str());
        query.list = offered[static_cast<std::size_t>(chosen)];
        DefaultSearchDates(static_cast<long long>(std::time(nullptr)), query.fromDate, query.toDate);
        list = chosen;
        return true;
    }
    int chosen = 0;
    std::string phrase;
    std::vector<CUtf8String> labels;
};

class FrameHandlersOpmlTest : public FrameTest
{
protected:
    void SetUp() override
    {
        SetUpLists({"default.mdb", "user1.mdb"});
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            m_server.ServeText(std::string("/") + name + ".xml", RssFeedText(name, 2), "application/rss+xml");
        WriteTree(kTree);
        m_services.opmlDialogs = &m_dialogs;
        m_services.searchDialog = &m_search;
        MakeFrameWithTree();
    }

    std::string Url(const std::string& path) const { return m_server.Url(path); }

    std::string WriteOpml(const std::string& body, const std::string& prolog = "")
    {
        return m_dir.Write("import.opml", "<?xml version=\"1.0\"?>\n" + prolog +
                                              "<opml version=\"1.0\"><head><title>Mine</title></head><body>" +
                                              body + "</body></opml>");
    }

    int Channels(const char* list)
    {
        ListFile file(list);
        return file.Count("SELECT feed FROM channel");
    }

    std::vector<std::string> RowTitles() const
    {
        std::vector<std::string> titles;
        for (const CItemRow& row : m_items.rows)
            titles.push_back(row.title);
        std::sort(titles.begin(), titles.end());
        return titles;
    }

    FakeOpmlDialogs m_dialogs;
    FakeSearchDialog m_search;
};

} // namespace

TEST_F(FrameHandlersOpmlTest, ImportSubscribesTheFeedsOfNestedFoldersOnceIntoTheChosenList)
{
    CanaryListener canary;
    const std::string prolog = "<!DOCTYPE opml SYSTEM \"" + canary.Url("/opml.dtd") +
                               "\" [<!ENTITY % e SYSTEM \"" + canary.Url("/e.dtd") + "\"> %e;]>\n";
    const std::string path =
        WriteOpml("<outline text=\"Folder\"><outline text=\"Inner\">"
                  "<outline type=\"rss\" text=\"Alpha\" xmlUrl=\"" +
                      Url("/Alpha.xml") +
                      "\"/></outline>"
                      "<outline type=\"rss\" text=\"Beta by url\" url=\"" +
                      Url("/Beta.xml") +
                      "\"/></outline>"
                      "<outline type=\"rss\" text=\"Alpha again\" xmlUrl=\"" +
                      Url("/Alpha.xml") +
                      "\"/>"
                      "<outline type=\"rss\" text=\"Not a feed\" xmlUrl=\"/etc/passwd\"/>",
                  prolog);
    m_fileDialog.answer = path;
    m_dialogs.chosen = 1;
    ASSERT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kImport));

    ASSERT_EQ(m_fileDialog.requests.size(), 1u);
    EXPECT_TRUE(m_fileDialog.requests[0].open);
    EXPECT_EQ(m_fileDialog.requests[0].flags & kOfnFileMustExist, kOfnFileMustExist);
    EXPECT_STREQ(m_fileDialog.requests[0].defaultExtension.GetString(), "opml");
    ASSERT_EQ(m_dialogs.labels.size(), 2u);
    EXPECT_STREQ(m_dialogs.labels[1].GetString(), "Radio");
    EXPECT_EQ(Channels("user1.mdb"), 2) << "Alpha once and Beta, in the chosen list";
    EXPECT_EQ(Channels("default.mdb"), 0);
    EXPECT_EQ(m_server.HitCount("/Alpha.xml"), 1u);
    EXPECT_EQ(m_server.HitCount("/Beta.xml"), 1u);
    EXPECT_EQ(DescribeTree(m_tree), "Main+{News;Radio+{Alpha (2);Beta (2);};};");
    EXPECT_FALSE(canary.WasContacted());
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(FrameHandlersOpmlTest, NothingIsImportedWhenCancelledOrWithoutAFile)
{
    const std::string path =
        WriteOpml("<outline type=\"rss\" text=\"Alpha\" xmlUrl=\"" + Url("/Alpha.xml") + "\"/>");
    // The file dialog cancelled: no import dialog.
    ASSERT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kImport));
    EXPECT_EQ(m_dialogs.imports, 0);
    // The import dialog cancelled.
    m_dialogs.chosen = -1;
    EXPECT_FALSE(ImportOpmlFile(*m_frame, CUtf8String(path.c_str())));
    EXPECT_EQ(m_dialogs.imports, 1);
    // A .opml file opened from outside: only when it is there.
    m_frame->GetRouter().Send(FrameMessages::WM_APP_OPEN_OPML_FILE, 0, 0,
                              CUtf8String(m_dir.File("gone.opml").c_str()));
    EXPECT_EQ(m_dialogs.imports, 1);
    EXPECT_EQ(Channels("default.mdb") + Channels("user1.mdb"), 0);
    EXPECT_TRUE(m_server.Hits().empty());

    m_dialogs.chosen = 0;
    m_frame->GetRouter().Send(FrameMessages::WM_APP_OPEN_OPML_FILE, 0, 0, CUtf8String(path.c_str()));
    EXPECT_EQ(Channels("default.mdb"), 1);
}

TEST_F(FrameHandlersOpmlTest, ExportWritesTheChosenListAndAsksBeforeOverwriting)
{
    ASSERT_TRUE(AddChannelRow("user1.mdb", Url("/Beta.xml"), "Beta"));
    const std::string target = m_dir.File("radio.opml");
    std::ofstream(target) << "old";
    m_fileDialog.answer = target;
    m_dialogs.chosen = 1;
    ASSERT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kExport));
    ASSERT_EQ(m_fileDialog.requests.size(), 1u);
    EXPECT_FALSE(m_fileDialog.requests[0].open);
    EXPECT_EQ(m_fileDialog.requests[0].flags & kOfnOverwritePrompt, kOfnOverwritePrompt);
    EXPECT_STREQ(m_fileDialog.requests[0].fileName.GetString(), "Radio");
    const std::string written = ReadFileText(target);
    EXPECT_NE(written.find(Url("/Beta.xml")), std::string::npos) << written;

    // Cancelled: no file dialog.
    m_dialogs.chosen = -1;
    ASSERT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kExport));
    EXPECT_EQ(m_fileDialog.requests.size(), 1u);
}

TEST_F(FrameHandlersOpmlTest, FindSearchesTheChosenListOfTwo)
{
    ASSERT_EQ(SubscribeFeeds(*m_frame,
                             FindNodeByLabel(m_tree, "News", m_tree.GetChildItem(m_tree.GetRootItem())),
                             {CUtf8String(Url("/Alpha.xml").c_str())}),
              1u);
    ASSERT_EQ(SubscribeFeeds(*m_frame,
                             FindNodeByLabel(m_tree, "Radio", m_tree.GetChildItem(m_tree.GetRootItem())),
                             {CUtf8String(Url("/Beta.xml").c_str()), CUtf8String(Url("/Gamma.xml").c_str())}),
              2u);

    const struct
    {
        int list;
        const char* phrase;
        std::vector<std::string> rows;
    } cases[] = {
        {0, "Alpha", {"Alpha 0", "Alpha 1"}},
        {1, "Beta", {"Beta 0", "Beta 1"}},
        {1, "1", {"Beta 1", "Gamma 1"}},
    };
    for (const auto& test : cases)
    {
        m_search.chosen = test.list;
        m_search.phrase = test.phrase;
        ASSERT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kFind));
        EXPECT_EQ(RowTitles(), test.rows) << test.phrase;
        EXPECT_EQ(m_frame->GetListMode(), kListModeSearch);
        EXPECT_STREQ(m_frame->GetItemQuery().list.GetString(), test.list == 0 ? "default.mdb" : "user1.mdb");
    }
    ASSERT_EQ(m_search.labels.size(), 2u);
    EXPECT_STREQ(m_search.labels[0].GetString(), "News");
    EXPECT_TRUE(m_messages.Texts().empty());

    // Alpha is not in the second list; an empty phrase is refused; a cancelled dialog keeps the rows.
    m_search.chosen = 1;
    m_search.phrase = "Alpha";
    m_frame->GetCommands().Run(FrameCommandIds::kFind);
    m_search.phrase.clear();
    m_frame->GetCommands().Run(FrameCommandIds::kFind);
    ASSERT_EQ(m_messages.Texts().size(), 2u);
    EXPECT_EQ(m_messages.Texts()[0], FormatResourceString(kIdsSearchNoResult, "Alpha").GetString());
    EXPECT_EQ(m_messages.Texts()[1], LoadResourceString(kIdsSearchPhraseEmpty).GetString());
    m_search.chosen = -1;
    m_frame->GetCommands().Run(FrameCommandIds::kFind);
    EXPECT_EQ(RowTitles(), (std::vector<std::string>{"Beta 1", "Gamma 1"}));
}

TEST_F(FrameHandlersOpmlTest, BrowseAndTheTreesAddDirectoryServiceOpenTheDirectoryBrowser)
{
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
    // No dialog attached: nothing opens.
    m_frame->GetCommands().Run(FrameCommandIds::kBrowseDirectory);
    EXPECT_EQ(browser.runs, 0);
    m_services.directoryDialog = &browser;
    m_frame->AttachServices(m_services);
    EXPECT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kBrowseDirectory));
    m_frame->GetRouter().Send(FrameMessages::WM_APP_ADD_DIRECTORY_SERVICE);
    EXPECT_EQ(browser.runs, 2);
    EXPECT_EQ(browser.router, &m_frame->GetRouter()) << "the dialog talks to this frame";
}

TEST(SearchDialogDatesTest, TheFirstRangeIsTheLastFourteenDays)
{
    CUtf8String from;
    CUtf8String to;
    // 2026-03-15 12:00 local time.
    std::tm noon{};
    noon.tm_year = 126;
    noon.tm_mon = 2;
    noon.tm_mday = 15;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    DefaultSearchDates(static_cast<long long>(std::mktime(&noon)), from, to);
    EXPECT_STREQ(from.GetString(), "2026-03-01");
    EXPECT_STREQ(to.GetString(), "2026-03-15");
}
