/*
 * Drives the frame's File Save command and checks which file kinds its dialog offers and what each
 * chosen name writes. Three things decide what is offered: a page source in the browser, rows in
 * the item list, and the selected tree node. In these cases only the list node adds the outline
 * kind. SetUp stores one channel and one item, so the RSS and OPML files have content to check.
 */
#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"

#include "feeds/COpmlOutlineReader.h"
#include "tests/support/FrameTest.h"
#include "ui/core/frame/FrameCommandIds.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quenlark::test;

namespace
{

class FrameHandlersSaveTest : public FrameTest
{
protected:
    void SetUp() override
    {
        // The rows go into the list database before MakeFrame. The tree then gets a list node for
        // default.mdb with the Alpha feed under it.
        FrameTest::SetUp();
        ListFile list;
        ASSERT_TRUE(list.Run("INSERT INTO channel (feed, title) VALUES ('http://a.example/feed', 'Alpha')"));
        ASSERT_TRUE(list.Run("INSERT INTO item (feed, title, link) VALUES ('http://a.example/feed', 'First', "
                             "'http://a.example/1')"));
        MakeFrame();
        m_list = Insert(kNoTreeItem, TreeNodeList, "default.mdb");
        m_feed = m_tree.InsertItem(m_list, kNoTreeItem, "Alpha", 3, 4,
                                   std::make_unique<CTreeItemData>("http://a.example/feed", TreeNodeFeed));
    }

    TreeItem Insert(TreeItem parent, TreeNodeKind kind, const char* text = "")
    {
        return m_tree.InsertItem(parent, kNoTreeItem, "News", 5, 5,
                                 std::make_unique<CTreeItemData>(text, kind));
    }

    void Arrange(bool page, bool rows, TreeItem selected)
    {
        // An empty source stands for no page. The one row points at the stored item by its link
        // and list name.
        m_browser.source = page ? "<html><body>the page</body></html>" : "";
        m_items.rows.clear();
        if (rows)
        {
            CItemRow row;
            row.link = "http://a.example/1";
            row.listFile = std::make_shared<const std::string>("default.mdb");
            m_items.rows.push_back(row);
        }
        m_tree.SelectItem(selected);
    }

    void Save() { ASSERT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kFileSave)); }

    TreeItem m_list = kNoTreeItem;
    TreeItem m_feed = kNoTreeItem;
};

// The three filter entries, in the order the dialog lists them.
const char kPage[] = "Current Webpage (*.htm; *.html)|*.htm; *html";
const char kItems[] = "News/Podcast Feed (*.rss)|*.rss";
const char kOutline[] = "Subscription Outlines (*.opml)|*.opml";

} // namespace

TEST_F(FrameHandlersSaveTest, OffersOnlyWhatThereIsToSaveTheFirstAsTheDefault)
{
    const TreeItem watch = Insert(kNoTreeItem, TreeNodeWatch, "linux");
    const TreeItem collection = Insert(kNoTreeItem, TreeNodeDirectoryRoot);
    struct Case
    {
        bool page;
        bool rows;
        TreeItem selected;
        std::string filter; // empty: no dialog
        const char* extension;
    };
    // Without a page or rows, a feed, a watch, a collection root or no selection offers nothing.
    // The list node with everything offers page, items and outline, joined by "|" and closed by
    // "||". The default extension is that of the first entry offered.
    const Case cases[] = {
        {false, false, m_feed, "", ""},
        {false, false, watch, "", ""},
        {false, false, collection, "", ""},
        {false, false, kNoTreeItem, "", ""},
        {true, true, m_list, std::string(kPage) + "|" + kItems + "|" + kOutline + "||", "htm"},
        {false, true, watch, std::string(kItems) + "||", "rss"},
        {true, false, m_feed, std::string(kPage) + "||", "htm"},
        {false, false, m_list, std::string(kOutline) + "||", "opml"},
    };
    for (const Case& test : cases)
    {
        m_fileDialog.requests.clear();
        Arrange(test.page, test.rows, test.selected);
        Save();
        if (test.filter.empty())
        {
            EXPECT_TRUE(m_fileDialog.requests.empty()) << "nothing to save, no dialog";
            continue;
        }
        ASSERT_EQ(m_fileDialog.requests.size(), 1u);
        const FileDialogRequest& request = m_fileDialog.requests[0];
        EXPECT_FALSE(request.open);
        EXPECT_EQ(request.filter.GetString(), test.filter);
        EXPECT_STREQ(request.defaultExtension.GetString(), test.extension);
        // The flags are compared exactly, not by mask.
        EXPECT_EQ(request.flags, kOfnOverwritePrompt | kOfnHideReadOnly);
    }
}

TEST_F(FrameHandlersSaveTest, TheChosenExtensionDecidesWhatIsWritten)
{
    Arrange(true, true, m_list);
    struct Case
    {
        std::string answer;
        std::string written; // empty: nothing
        const char* expect;  // what the file starts with or holds
    };
    // "page.HTML" keeps its name, so the extension is matched regardless of case. "page" gains
    // ".htm". A ".txt" name matches no offered kind, so nothing is written.
    const Case cases[] = {
        {"page.HTML", "page.HTML", "<html><body>the page</body></html>"},
        {"page", "page.htm", "<html><body>the page</body></html>"},
        {"items.Rss", "items.Rss", "<rss"},
        {"tree.opml", "tree.opml", "<opml"},
        {"notes.txt", "", nullptr},
    };
    for (const Case& test : cases)
    {
        m_fileDialog.answer = m_dir.File(test.answer);
        Save();
        if (test.written.empty())
        {
            EXPECT_FALSE(std::filesystem::exists(m_fileDialog.answer)) << test.answer;
            continue;
        }
        const std::string text = ReadFileText(m_dir.File(test.written));
        EXPECT_NE(text.find(test.expect), std::string::npos) << test.answer << ": " << text;
    }
    // The outline has one top-level entry, and its first child's feed URL comes from the database
    // row inserted in SetUp.
    COpmlOutlineReader outline;
    ASSERT_TRUE(outline.ReadFile(m_dir.File("tree.opml").c_str()));
    ASSERT_EQ(outline.GetOutlines().size(), 1u);
    EXPECT_STREQ(outline.GetOutlines()[0].children[0].xmlUrl.GetString(), "http://a.example/feed");
    EXPECT_NE(ReadFileText(m_dir.File("items.Rss")).find("<link>http://a.example/1</link>"),
              std::string::npos);

    // A kind that was not offered is not saved, and a cancelled dialog saves nothing.
    Arrange(false, false, m_list);
    m_fileDialog.answer = m_dir.File("other.rss");
    Save();
    EXPECT_FALSE(std::filesystem::exists(m_fileDialog.answer));
    m_fileDialog.answer.clear();
    Save();
    // The requests are never cleared in this test: five from the table plus these two make seven.
    EXPECT_EQ(m_fileDialog.requests.size(), 7u);
}
