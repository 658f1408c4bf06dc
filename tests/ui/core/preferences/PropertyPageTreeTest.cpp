#include "ui/core/preferences/PropertyPageTree.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

std::string Levels(const char* caption)
{
    std::string out;
    for (const CUtf8String& level : SplitPageCaption(caption))
        out += std::string("[") + level.GetString() + "]";
    return out;
}

// The tree as one line: each node's text, its page (or "-"), children in braces.
std::string Describe(const std::vector<CPageTreeNode>& nodes, int parent = -1)
{
    std::string out;
    for (std::size_t n = 0; n < nodes.size(); ++n)
    {
        if (nodes[n].parent != parent)
            continue;
        out += std::string(nodes[n].text.GetString()) + ":" +
               (nodes[n].page < 0 ? std::string("-") : std::to_string(nodes[n].page));
        const std::string children = Describe(nodes, static_cast<int>(n));
        if (!children.empty())
            out += "{" + children + "}";
        out += ";";
    }
    return out;
}

const auto kAllExpanded = [](int) { return true; };

} // namespace

TEST(PropertyPageTreeTest, CaptionsSplitAtSeparatorsThatAreNotEscaped)
{
    EXPECT_EQ(Levels("General"), "[General]");
    EXPECT_EQ(Levels("Network::Proxy"), "[Network][Proxy]");
    EXPECT_EQ(Levels("A::B::C"), "[A][B][C]");
    // One backslash keeps the separator in the text and disappears.
    EXPECT_EQ(Levels("Hosts\\::Ports"), "[Hosts::Ports]");
    // Two backslashes are one backslash, and the separator after them is real.
    EXPECT_EQ(Levels("C:\\\\::Temp"), "[C:\\][Temp]");
    // Three: one backslash, then an escaped separator.
    EXPECT_EQ(Levels("a\\\\\\::b"), "[a\\::b]");
    EXPECT_EQ(Levels("::Top"), "[][Top]");
    EXPECT_EQ(Levels("One:Colon"), "[One:Colon]");
}

TEST(PropertyPageTreeTest, PagesSharingAFirstLevelBecomeChildrenOfOneNodeWithoutAPage)
{
    const std::vector<CPageTreeNode> nodes =
        BuildPageTree({"General", "Network::Proxy", "Network::Mail", "Escaped\\::Name", "General::Advanced"});
    EXPECT_EQ(Describe(nodes), "General:0{Advanced:4;};Network:-{Proxy:1;Mail:2;};Escaped::Name:3;");
    // Display order: each node before its children.
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_STREQ(nodes[1].text.GetString(), "Advanced");
    EXPECT_EQ(nodes[1].depth, 1);
    EXPECT_STREQ(nodes[2].text.GetString(), "Network");
    EXPECT_EQ(nodes[3].parent, 2);
}

TEST(PropertyPageTreeTest, CtrlTabWalksTheTreeInDisplayOrderAndWrapsAround)
{
    // A:0{A1:1{A1x:2}; A2:3}; B:4
    const std::vector<CPageTreeNode> nodes = BuildPageTree({"A", "A::A1", "A::A1::A1x", "A::A2", "B"});
    ASSERT_EQ(nodes.size(), 5u);
    std::vector<int> forward;
    int node = 0;
    for (int step = 0; step < 6; ++step)
        forward.push_back(node = NextPageNode(nodes, node));
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 4, 0, 1})) << "the last page's Ctrl+Tab selects the first";

    std::vector<int> backward;
    node = 0;
    for (int step = 0; step < 6; ++step)
        backward.push_back(node = PreviousPageNode(nodes, node, kAllExpanded));
    EXPECT_EQ(backward, (std::vector<int>{4, 3, 2, 1, 0, 4}));

    // A collapsed node's children are not visible: going back from A2 stops at A1 itself.
    const std::set<int> collapsed = {1};
    const auto isExpanded = [&collapsed](int n) { return collapsed.count(n) == 0; };
    EXPECT_EQ(PreviousPageNode(nodes, 3, isExpanded), 1);
    // And before the first node comes the last visible one.
    const std::vector<CPageTreeNode> nested = BuildPageTree({"A", "B", "B::B1"});
    EXPECT_EQ(PreviousPageNode(nested, 0, kAllExpanded), 2);
    EXPECT_EQ(PreviousPageNode(nested, 0, [](int) { return false; }), 1);
    EXPECT_EQ(NextPageNode({}, 0), -1);
}
