/*
 * Runs the shared tree-view checks against the in-memory tree model: drop rules, removing and
 * renaming, context menus with lazy filling, commands that carry their node, and channel icons
 * turned into images. The icon check also needs a temporary folder.
 */
#include "ui/core/tree/CTreeViewCore.h"

#include "tests/support/TempDir.h"
#include "tests/support/TreeViewContract.h"
#include "ui/core/tree/CTreeModel.h"

#include <gtest/gtest.h>

using namespace quenlark::test;

TEST(CTreeViewCoreTest, DropRulesOnTheInMemoryTree)
{
    CTreeModel tree;
    CheckDropRules(tree);
}

TEST(CTreeViewCoreTest, RemovingKeepsListsAndRenamingFollowsTheSiblingRule)
{
    CTreeModel tree;
    CheckRemoveAndRename(tree);
}

TEST(CTreeViewCoreTest, MenusLazyFillingAndCommandsThatCarryTheirNode)
{
    CTreeModel tree;
    CheckTreeViewDecisions(tree);
}

TEST(CTreeViewCoreTest, ChannelIconsBecomeImagesOnce)
{
    TempDir dir;
    CTreeModel tree;
    CheckIconImages(tree, dir.Path());
}
