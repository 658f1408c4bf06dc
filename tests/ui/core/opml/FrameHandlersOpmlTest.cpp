// The frame's Import and Export handlers and the opened .opml file, on the in-memory tree
// with real list databases, the dialogs as fakes over the real file reading, and the feeds on a
// loopback server.

#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"

#include "settings/StringTable.h"
#include "tests/support/CanaryListener.h"
#include "tests/support/FeedFixtures.h"
#include "tests/support/FrameTest.h"
#include "tests/support/TreeViewContract.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/opml/FrameOpml.h"
#include "ui/core/opml/IOpmlDialogPort.h"
#include "ui/core/opml/OpmlImportRows.h"

#include <gtest/gtest.h>

using namespace quenlark::test;

namespace
{

// The tree offers two lists, News over default.mdb and Radio over user1.mdb. The import dialog
// therefore sees two labels, and index 1 means Radio.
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
    // Records the offered labels and counts calls. It then reads the file through the real
    // ReadImportFile and returns every row's feed URL and title. A negative chosen index makes it
    // return false, which the tests use as a cancelled dialog.
    bool ImportFile(const std::vector<CUtf8String>& offered, const CUtf8String& path,
                    std::vector<CUtf8String>& feeds, std::vector<CUtf8String>& titles, int& list) override
    {
        labels = offered;
        ++imports;
        std::vector<COpmlImportRow> rows;
        CUtf8String title;
        ReadImportFile(path, rows, title);
        for (const COpmlImportRow& row : rows)
        {
            feeds.push_back(row.feedUrl);
            titles.push_back(row.title);
        }
        list = chosen;
        return chosen >= 0;
    }
    // Always returns false.
    bool ChooseFoundFeeds(const std::vector<CUtf8String>&, const std::vector<CUtf8String>&,
                          const std::vector<CUtf8String>&, const std::vector<CUtf8String>&,
                          std::vector<CUtf8String>&, int&) override
    {
        return false;
    }
    // Returns the same chosen index the import uses; the export uses it to pick the list, and -1
    // cancels.
    int ChooseList(const std::vector<CUtf8String>& offered, const CUtf8String&) override
    {
        labels = offered;
        return chosen;
    }

    int chosen = 0;
    int imports = 0;
    std::vector<CUtf8String> labels;
};

class FrameHandlersOpmlTest : public FrameTest
{
protected:
    // The import writes away from the UI thread and the refresh pass fetches what it added: both
    // have ended.
    void Settle()
    {
        // Waits for the item work queue to empty, then drains the router's queued messages and
        // pumps until idle. Channel counts and server hit counts are only checked after this.
        EXPECT_TRUE(Pump([this] { return m_frame->GetItemWork().GetPendingCount() == 0; }));
        m_frame->GetRouter().Drain();
        EXPECT_TRUE(PumpUntilIdle());
    }

    void SetUp() override
    {
        SetUpLists({"default.mdb", "user1.mdb"});
        // Three feeds are served on the loopback server, but the imports name only Alpha and Beta.
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            m_server.ServeText(std::string("/") + name + ".xml", RssFeedText(name, 2), "application/rss+xml");
        WriteTree(kTree);
        // The fake is placed in m_services before MakeFrameWithTree builds the frame.
        m_services.opmlDialogs = &m_dialogs;
        MakeFrameWithTree();
    }

    std::string Url(const std::string& path) const { return m_server.Url(path); }

    // The prolog goes between the XML declaration and the opml element, so a test can add a
    // DOCTYPE.
    std::string WriteOpml(const std::string& body, const std::string& prolog = "")
    {
        return m_dir.Write("import.opml", "<?xml version=\"1.0\"?>\n" + prolog +
                                              "<opml version=\"1.0\"><head><title>Mine</title></head><body>" +
                                              body + "</body></opml>");
    }

    // Counts the channel rows in one list database, one row per subscribed feed.
    int Channels(const char* list)
    {
        ListFile file(list);
        return file.Count("SELECT feed FROM channel");
    }

    FakeOpmlDialogs m_dialogs;
};

} // namespace

TEST_F(FrameHandlersOpmlTest, ImportSubscribesTheFeedsOfNestedFoldersOnceIntoTheChosenList)
{
    CanaryListener canary;
    // The DOCTYPE names an external DTD and declares and uses an external parameter entity, both
    // on the canary listener. canary.WasContacted stays false, which shows that reading the file
    // fetched neither.
    const std::string prolog = "<!DOCTYPE opml SYSTEM \"" + canary.Url("/opml.dtd") +
                               "\" [<!ENTITY % e SYSTEM \"" + canary.Url("/e.dtd") + "\"> %e;]>\n";
    // Alpha sits two folders deep. Beta is named through a url attribute rather than xmlUrl.
    // Alpha's URL repeats under another text, and one row gives a local path as its feed.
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
    Settle();

    ASSERT_EQ(m_fileDialog.requests.size(), 1u);
    EXPECT_TRUE(m_fileDialog.requests[0].open);
    EXPECT_EQ(m_fileDialog.requests[0].flags & kOfnFileMustExist, kOfnFileMustExist);
    EXPECT_STREQ(m_fileDialog.requests[0].defaultExtension.GetString(), "opml");
    ASSERT_EQ(m_dialogs.labels.size(), 2u);
    EXPECT_STREQ(m_dialogs.labels[1].GetString(), "Radio");
    // Trace: Alpha once plus Beta gives two channels in Radio. The repeat and the local path add
    // none. Each feed is fetched once and named by its first row's text, and no message is shown.
    EXPECT_EQ(Channels("user1.mdb"), 2) << "Alpha once and Beta, in the chosen list";
    EXPECT_EQ(Channels("default.mdb"), 0);
    EXPECT_EQ(m_server.HitCount("/Alpha.xml"), 1u);
    EXPECT_EQ(m_server.HitCount("/Beta.xml"), 1u);
    // Each feed is named as its row was.
    EXPECT_EQ(DescribeTree(m_tree), "Main+{News;Radio+{Alpha (2);Beta by url (2);};};");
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
    // Calling ImportOpmlFile directly skips the file dialog. With chosen at -1, the fake counts
    // the call and returns false, so nothing is stored.
    EXPECT_FALSE(ImportOpmlFile(*m_frame, CUtf8String(path.c_str())));
    EXPECT_EQ(m_dialogs.imports, 1);
    // A .opml file opened from outside: only when it is there.
    m_frame->GetRouter().Send(FrameMessages::WM_APP_OPEN_OPML_FILE, 0, 0,
                              CUtf8String(m_dir.File("gone.opml").c_str()));
    // The missing file is never handed to the import dialog; the count stays at 1.
    EXPECT_EQ(m_dialogs.imports, 1);
    EXPECT_EQ(Channels("default.mdb") + Channels("user1.mdb"), 0);
    EXPECT_TRUE(m_server.Hits().empty());

    m_dialogs.chosen = 0;
    // The same message with an existing file runs the whole import into list 0, default.mdb, which
    // after Settle holds Alpha's channel.
    m_frame->GetRouter().Send(FrameMessages::WM_APP_OPEN_OPML_FILE, 0, 0, CUtf8String(path.c_str()));
    Settle();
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
    // The save dialog's default file name is the chosen list's label, "Radio". The file written
    // over "old" holds Beta's feed URL.
    EXPECT_STREQ(m_fileDialog.requests[0].fileName.GetString(), "Radio");
    const std::string written = ReadFileText(target);
    EXPECT_NE(written.find(Url("/Beta.xml")), std::string::npos) << written;

    // Cancelled: no file dialog.
    m_dialogs.chosen = -1;
    ASSERT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kExport));
    // The request count stays at 1, so cancelling the list choice stops the export before any file
    // dialog opens.
    EXPECT_EQ(m_fileDialog.requests.size(), 1u);
}
