/*
 * Runs the shared tree-port contract checks against the in-memory tree model.
 */
#include "ui/core/tree/CTreeModel.h"

#include "tests/support/TreePortContract.h"

#include <gtest/gtest.h>

TEST(CTreeModelTest, KeepsTheTreePortContract)
{
    CTreeModel tree;
    quenlark::test::CheckTreePortContract(tree);
}
