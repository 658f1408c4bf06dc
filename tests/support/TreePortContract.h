#pragma once

// What every implementation of the subscription tree port must do alike: the in-memory tree and
// the toolkit's tree run the same checks. A suite instantiates them with its own tree:
//
//   TEST(MyTreeTest, Contract) { MyTree tree; quenlark::test::CheckTreePortContract(tree); }

#include "ui/core/frame/ITreePort.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quenlark::test
{

inline std::unique_ptr<CTreeItemData> Record(const char* text, TreeNodeKind kind)
{
    return std::make_unique<CTreeItemData>(text, kind);
}

// The labels of the item's children (of the top level for kNoTreeItem), in order.
inline std::vector<std::string> ChildLabels(const ITreePort& tree, TreeItem parent)
{
    std::vector<std::string> labels;
    for (TreeItem item = parent == kNoTreeItem ? tree.GetRootItem() : tree.GetChildItem(parent);
         item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
        labels.emplace_back(tree.GetItemText(item).GetString());
    return labels;
}

// `tree` must be empty.
inline void CheckTreePortContract(ITreePort& tree)
{
    using Labels = std::vector<std::string>;
    ASSERT_EQ(tree.GetRootItem(), kNoTreeItem);

    // Insertion at the end, at the start and after a sibling; navigation both ways.
    const TreeItem channel =
        tree.InsertItem(kNoTreeItem, kNoTreeItem, "Channel", 0, 0, Record("", TreeNodeChannel));
    const TreeItem last = tree.InsertItem(kNoTreeItem, kNoTreeItem, "Last", 0, 0, nullptr);
    const TreeItem first = tree.InsertItem(kNoTreeItem, kInsertFirst, "First", 0, 0, nullptr);
    const TreeItem middle = tree.InsertItem(kNoTreeItem, channel, "Middle", 0, 0, nullptr);
    EXPECT_EQ(ChildLabels(tree, kNoTreeItem), (Labels{"First", "Channel", "Middle", "Last"}));
    EXPECT_EQ(tree.GetRootItem(), first);
    EXPECT_EQ(tree.GetPrevSiblingItem(channel), first);
    EXPECT_EQ(tree.GetNextSiblingItem(last), kNoTreeItem);
    EXPECT_EQ(tree.GetPrevSiblingItem(first), kNoTreeItem);
    EXPECT_EQ(tree.GetParentItem(channel), kNoTreeItem);

    const TreeItem list =
        tree.InsertItem(channel, kNoTreeItem, "List", 5, 5, Record("user0.mdb", TreeNodeList));
    const TreeItem placeholder = tree.InsertItem(list, kNoTreeItem, "", 5, 5, nullptr);
    ASSERT_NE(list, kNoTreeItem);
    EXPECT_EQ(tree.GetParentItem(list), channel);
    EXPECT_EQ(tree.GetParentItem(placeholder), list);
    EXPECT_EQ(GetTopLevelAncestor(tree, placeholder), channel);
    EXPECT_TRUE(tree.ItemHasChildren(list));
    EXPECT_FALSE(tree.ItemHasChildren(placeholder));

    // Records, labels and images.
    EXPECT_EQ(GetItemKind(tree, list), TreeNodeList);
    EXPECT_STREQ(tree.GetItemData(list)->GetText().GetString(), "user0.mdb");
    EXPECT_EQ(tree.GetItemData(placeholder), nullptr);
    EXPECT_EQ(GetItemKind(tree, placeholder), -1);
    EXPECT_TRUE(tree.SetItemText(list, "Gr\xC3\xBC\xC3\x9F"
                                       "e (3)"));
    EXPECT_STREQ(tree.GetItemText(list).GetString(), "Gr\xC3\xBC\xC3\x9F"
                                                     "e (3)");
    int image = -1;
    int selected = -1;
    EXPECT_TRUE(tree.SetItemImage(list, 6, 6));
    EXPECT_TRUE(tree.GetItemImage(list, image, selected));
    EXPECT_EQ(image, 6);
    EXPECT_EQ(selected, 6);
    std::unique_ptr<CTreeItemData> taken = tree.TakeItemData(list);
    ASSERT_TRUE(taken);
    EXPECT_EQ(tree.GetItemData(list), nullptr);
    EXPECT_TRUE(tree.SetItemData(list, std::move(taken)));
    EXPECT_EQ(GetItemKind(tree, list), TreeNodeList);

    // Expanding: a node with children opens and closes; a childless one stays collapsed.
    EXPECT_FALSE(tree.IsExpanded(channel));
    EXPECT_TRUE(tree.Expand(channel, TreeExpand::Expand));
    EXPECT_TRUE(tree.IsExpanded(channel));
    EXPECT_TRUE(tree.Expand(channel, TreeExpand::Toggle));
    EXPECT_FALSE(tree.IsExpanded(channel));
    EXPECT_TRUE(tree.Expand(middle, TreeExpand::Expand));
    EXPECT_FALSE(tree.IsExpanded(middle));

    // Selection shows the node.
    EXPECT_TRUE(tree.SelectItem(placeholder));
    EXPECT_EQ(tree.GetSelectedItem(), placeholder);
    EXPECT_TRUE(tree.IsExpanded(channel));
    EXPECT_TRUE(tree.IsExpanded(list));
    EXPECT_TRUE(tree.SelectItem(list));
    EXPECT_EQ(tree.GetSelectedItem(), list);

    // Deleting takes the subtree; the handles are refused afterwards, also for insertion.
    EXPECT_TRUE(tree.DeleteItem(channel));
    EXPECT_EQ(ChildLabels(tree, kNoTreeItem), (Labels{"First", "Middle", "Last"}));
    EXPECT_FALSE(tree.DeleteItem(list));
    EXPECT_EQ(tree.GetItemData(list), nullptr);
    EXPECT_STREQ(tree.GetItemText(placeholder).GetString(), "");
    EXPECT_EQ(tree.InsertItem(list, kNoTreeItem, "orphan", 0, 0, nullptr), kNoTreeItem);
    EXPECT_EQ(tree.InsertItem(kNoTreeItem, channel, "after a deleted one", 0, 0, nullptr), kNoTreeItem);
    EXPECT_NE(tree.GetSelectedItem(), list);

    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetRootItem(), kNoTreeItem);
    EXPECT_EQ(tree.GetChildItem(first), kNoTreeItem);
}

} // namespace quenlark::test
