/*
 * Exercises the OPML writers. SaveTreeAsOpml saves a tree branch or the whole tree,
 * AppendTreeOutlines is called with null arguments, and ExportListOpml asks a fake file dialog
 * where to write one list. Each written file is read back with COpmlOutlineReader and flattened by
 * Describe into one string. One comparison then checks nesting, order and each feed's attributes.
 * The feeds come from channel rows in two list databases set up for each test.
 */
#include "ui/core/opml/OpmlExport.h"

#include "feeds/COpmlOutlineReader.h"
#include "tests/support/FakeFileDialog.h"
#include "tests/support/ListDatabaseFixture.h"
#include "ui/core/tree/CTreeModel.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quenlark::test;

namespace
{

// An outline as "text" with its feed attributes when it is a feed, children in braces.
std::string Describe(const std::vector<COpmlOutline>& outlines)
{
    std::string out;
    for (const COpmlOutline& outline : outlines)
    {
        out += outline.text.GetString();
        if (!outline.type.IsEmpty())
            out += std::string("(") + outline.type.GetString() + "|" + outline.title.GetString() + "|" +
                   outline.description.GetString() + "|" + outline.xmlUrl.GetString() + "|" +
                   outline.htmlUrl.GetString() + ")";
        if (!outline.children.empty())
            out += "{" + Describe(outline.children) + "}";
        out += ";";
    }
    return out;
}

class OpmlExportTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        // Alpha has a description containing "<" and a title containing "&", plus an image row
        // whose link becomes its htmlUrl. Beta has neither a description nor an image, and Gamma
        // lives in the second list.
        SetUpLists({"default.mdb", "user0.mdb"});
        // One channel with a description and an image link, one with neither.
        ListFile list;
        ASSERT_TRUE(list.Run(
            "INSERT INTO channel (feed, title, description, [image]) VALUES ('http://a.example/feed', "
            "'Alpha & Co', 'About <alpha>', 1)"));
        ASSERT_TRUE(list.Run("INSERT INTO [image] (feed, link, url) VALUES ('http://a.example/feed', "
                             "'http://a.example/', 'http://a.example/logo.png')"));
        ASSERT_TRUE(list.Run("INSERT INTO channel (feed, title) VALUES ('http://b.example/rss', 'Beta')"));
        ListFile other("user0.mdb");
        ASSERT_TRUE(other.Run("INSERT INTO channel (feed, title) VALUES ('http://c.example/', 'Gamma')"));
    }

    TreeItem Insert(TreeItem parent, const char* label, TreeNodeKind kind, const char* text = "")
    {
        return m_tree.InsertItem(parent, kNoTreeItem, label, 0, 0,
                                 std::make_unique<CTreeItemData>(text, kind));
    }

    std::string ReadBack(const std::string& path, std::string* title = nullptr)
    {
        // Returns the flattened outlines and, when asked, the file's head title.
        COpmlOutlineReader reader;
        EXPECT_TRUE(reader.ReadFile(path.c_str())) << path;
        if (title != nullptr)
            *title = reader.GetTitle().GetString();
        return Describe(reader.GetOutlines());
    }

    CTreeModel m_tree;
    FakeFileDialog m_dialog;
};

// Each feed's title is used for both its text and its title. The "&" and "<" survive the round
// trip. Beta's slots for description and htmlUrl are empty.
const char kAlpha[] = "Alpha & Co(rss|Alpha & Co|About <alpha>|http://a.example/feed|http://a.example/);";
const char kBeta[] = "Beta(rss|Beta||http://b.example/rss|);";

} // namespace

TEST_F(OpmlExportTest, ABranchReadsBackIntoTheSameFeedsAndKeepsOnlyWhatMakesOutlines)
{
    // A channel holds a folder containing a list, a watch, and a subfolder with a second list. A
    // directory root with a directory and an outline sits beside the channel.
    const TreeItem channel = Insert(kNoTreeItem, "Quenlark", TreeNodeChannel);
    const TreeItem folder = Insert(channel, "Folder", TreeNodeFolder);
    const TreeItem list = Insert(folder, "News", TreeNodeList, "default.mdb");
    // The feeds come from the database, not from the nodes (a placeholder here).
    m_tree.InsertItem(list, kNoTreeItem, "", 5, 5, nullptr);
    Insert(folder, "Watch", TreeNodeWatch, "linux");
    Insert(Insert(folder, "Sub", TreeNodeFolder), "Radio", TreeNodeList, "user0.mdb");
    const TreeItem root = Insert(kNoTreeItem, "Yellow Page", TreeNodeDirectoryRoot);
    Insert(Insert(root, "Directory", TreeNodeDirectory, "http://d.example/"), "Outline",
           TreeNodeDirectoryOutline);

    const std::string branch = m_dir.File("branch.opml");
    ASSERT_TRUE(SaveTreeAsOpml(m_tree, folder, branch.c_str()));
    std::string title;
    // The watch and the data-less placeholder add nothing. Each list expands into its database's
    // channels, and the subfolder nests as its own outline. The head title is fixed rather than
    // taken from the branch.
    EXPECT_EQ(ReadBack(branch, &title), std::string("Folder{News{") + kAlpha + kBeta +
                                            "};Sub{Radio{Gamma(rss|Gamma||http://c.example/|);};};};");
    EXPECT_EQ(title, "Quenlark Subscription");
    // Absent values are left out, not written empty.
    EXPECT_EQ(ReadFileText(branch).find("=\"\""), std::string::npos);

    const std::string whole = m_dir.File("whole.opml");
    // With no item given, every top-level node is considered. The channel "Quenlark" wraps the
    // branch, and the directory root adds nothing.
    ASSERT_TRUE(SaveTreeAsOpml(m_tree, kNoTreeItem, whole.c_str()));
    EXPECT_EQ(ReadBack(whole), "Quenlark{" + ReadBack(branch) + "};");

    // Nothing to write from a watch: an empty outline.
    const std::string watch = m_dir.File("watch.opml");
    // The sibling after the News list is the watch node, and saving it still succeeds with an
    // empty body. AppendTreeOutlines returns false when given null arguments.
    ASSERT_TRUE(SaveTreeAsOpml(m_tree, m_tree.GetNextSiblingItem(list), watch.c_str()));
    EXPECT_EQ(ReadBack(watch), "");
    EXPECT_FALSE(AppendTreeOutlines(nullptr, nullptr, m_tree, list));
}

TEST_F(OpmlExportTest, AListIsExportedUnderItsCaptionWhereTheUserSaysWithItsFeedsInTheBody)
{
    m_dialog.answer = m_dir.File("chosen.opml");
    // The file name offered drops "/" and ":" from the caption, giving "NewsDaily best". The head
    // title keeps the caption unchanged.
    ASSERT_TRUE(ExportListOpml(m_dialog, "default.mdb", "News/Daily: best"));
    ASSERT_EQ(m_dialog.requests.size(), 1u);
    EXPECT_FALSE(m_dialog.requests.back().open);
    EXPECT_STREQ(m_dialog.requests.back().defaultExtension.GetString(), "opml");
    EXPECT_STREQ(m_dialog.requests.back().fileName.GetString(), "NewsDaily best") << "a caption is no path";
    EXPECT_STREQ(m_dialog.requests.back().filter.GetString(),
                 "Subscription Outline Files (*.opml; *.xml)|*.opml; *xml|All Files (*.*)|*.*||");
    EXPECT_EQ(m_dialog.requests.back().flags, kOfnOverwritePrompt | kOfnHideReadOnly);
    std::string title;
    EXPECT_EQ(ReadBack(m_dialog.answer, &title), std::string(kAlpha) + kBeta);
    EXPECT_EQ(title, "News/Daily: best");

    m_dialog.answer.clear();
    // An empty answer cancels, so the export returns false after a second dialog request.
    EXPECT_FALSE(ExportListOpml(m_dialog, "user0.mdb", "Radio"));
    EXPECT_EQ(m_dialog.requests.size(), 2u);
}
