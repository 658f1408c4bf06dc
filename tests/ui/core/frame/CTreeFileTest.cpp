#include "ui/core/frame/CTreeFile.h"

#include "foundation/xml/CXercesPlatformGuard.h"
#include "tests/support/TempDir.h"
#include "ui/core/tree/CTreeModel.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <string>

using quenlark::test::ReadFileText;
using quenlark::test::TempDir;

namespace
{

// The tree as one line: label, kind and text, "+" when expanded, children in braces.
std::string Describe(const ITreePort& tree, TreeItem first)
{
    std::string out;
    for (TreeItem item = first; item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        const CTreeItemData* data = tree.GetItemData(item);
        out += tree.GetItemText(item).GetString();
        if (data != nullptr)
            out += "[" + std::to_string(data->GetKind()) + ":" + data->GetText().GetString() + "]";
        else
            out += "[placeholder]";
        if (tree.IsExpanded(item))
            out += "+";
        if (tree.ItemHasChildren(item))
            out += "{" + Describe(tree, tree.GetChildItem(item)) + "}";
        out += ";";
    }
    return out;
}

// Fills a list as the database would: one feed, so that an expanded list keeps children to show.
bool FillWithOneFeed(ITreePort& tree, TreeItem list)
{
    tree.InsertItem(list, kNoTreeItem, "Feed (2)", 3, 4,
                    std::make_unique<CTreeItemData>("http://127.0.0.1:1/feed.xml", TreeNodeFeed));
    return true;
}

class CTreeFileTest : public ::testing::Test
{
protected:
    CXercesPlatformGuard m_xml;
    TempDir m_dir;
};

} // namespace

TEST_F(CTreeFileTest, ReadsTheNodesByTheirRulesAndWritesThemBackWithoutTheFeeds)
{
    const std::string path = m_dir.Write("config.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark version="2">
  <folder name="Before Any Channel" status="expand">
    <keyword name="Watch" value="linux kernel"/>
  </folder>
  <channel name="Main" type="newsfeed" status="expand">
    <folder name="Folder" status="EXPAND">
      <newsfeed name="Open List" url="user0.mdb" status="Expand"/>
      <channel name="Nested Channel" type="newsfeed"/>
      <group>
        <newsfeed name="Closed List" url="user1.mdb"/>
      </group>
      <folder name="">
        <keyword name="Orphan" value="kept"/>
      </folder>
    </folder>
  </channel>
</Quenlark>
)");
    CTreeModel tree;
    ASSERT_EQ(CTreeFile::Load(path.c_str(), tree, FillWithOneFeed), TreeFileLoad::Loaded);
    // A channel nested in a folder comes to the top level; an element of another name adds nothing
    // but its children; a nameless folder is skipped but its children are read; "status" ignores
    // case; an open list is filled, a closed one gets a placeholder.
    const std::string loaded =
        "Before Any Channel[1:]+{Watch[2:linux kernel];};"
        "Main[0:]+{Folder[1:]+{Open List[3:user0.mdb]+{Feed (2)[4:http://127.0.0.1:1/feed.xml];};"
        "Closed List[3:user1.mdb]{[placeholder];};Orphan[2:kept];};};"
        "Nested Channel[0:];";
    EXPECT_EQ(Describe(tree, tree.GetRootItem()), loaded);

    const std::string written = m_dir.File("written.xml");
    ASSERT_TRUE(CTreeFile::Save(written.c_str(), tree));
    const std::string text = ReadFileText(written);
    EXPECT_EQ(text.find("feed.xml"), std::string::npos) << "feeds under a list are never stored";
    EXPECT_EQ(text.find("<Quenlark version"), std::string::npos);

    CTreeModel again;
    ASSERT_EQ(CTreeFile::Load(written.c_str(), again, FillWithOneFeed), TreeFileLoad::Loaded);
    EXPECT_EQ(Describe(again, again.GetRootItem()), loaded);
}

TEST_F(CTreeFileTest, AMissingFileChangesNothingAndABrokenOneIsKeptAside)
{
    CTreeModel tree;
    tree.InsertItem(kNoTreeItem, kNoTreeItem, "Yellow Page", 20, 20,
                    std::make_unique<CTreeItemData>("", TreeNodeDirectoryRoot));
    EXPECT_EQ(CTreeFile::Load(m_dir.File("absent.xml").c_str(), tree, FillWithOneFeed),
              TreeFileLoad::Missing);

    const std::string broken = "<Quenlark><channel name=\"Cut off";
    const std::string path = m_dir.Write("config.xml", broken);
    EXPECT_EQ(CTreeFile::Load(path.c_str(), tree, FillWithOneFeed), TreeFileLoad::Unreadable);
    EXPECT_EQ(Describe(tree, tree.GetRootItem()), "Yellow Page[5:];");
    // Kept, so that the tree written at close never replaces what the user had.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ReadFileText(path + CTreeFile::kBadSuffix), broken);
}

TEST_F(CTreeFileTest, AFailedWriteLeavesTheOldFileWhole)
{
    const std::string old = "<Quenlark><channel name=\"Old\" type=\"newsfeed\"/></Quenlark>\n";
    const std::string path = m_dir.Write("config.xml", old);
    CTreeModel tree;
    tree.InsertItem(kNoTreeItem, kNoTreeItem, std::string(4096, 'x').c_str(), 0, 0,
                    std::make_unique<CTreeItemData>("", TreeNodeChannel));

    // A file-size limit makes every write of the new file fail, whoever runs the test.
    signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit tiny = previous;
    tiny.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &tiny);
    const bool written = CTreeFile::Save(path.c_str(), tree);
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFileText(path), old);
}
