#include "ui/core/items/ItemListSelection.h"

#include "settings/CConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

CItemRow Row(const std::string& title, const std::string& link, const std::string& listFile)
{
    CItemRow row;
    row.title = title;
    row.link = link;
    row.listFile = std::make_shared<const std::string>(listFile);
    return row;
}

std::string Titles(const std::vector<CItemRow>& rows)
{
    std::string out;
    for (const CItemRow& row : rows)
        out += row.title + *row.listFile + ";";
    return out;
}

class ItemListSelectionTest : public ::testing::Test
{
protected:
    // The sort order a column click follows is kept in the preferences.
    void SetUp() override { DeleteConfig(); }
    void TearDown() override { DeleteConfig(); }
};

} // namespace

TEST(ItemListSelectionDeleteTest, TheSelectionStaysOnItsRowAndGoesWithTheRowDeleted)
{
    struct Case
    {
        int selected;
        int deleted;
        int after;
    };
    const Case cases[] = {
        {5, 2, 4},   // below the row deleted: one up
        {1, 3, 1},   // above it: where it was
        {3, 0, 2},   //   also below the first row
        {2, 2, -1},  // the row deleted
        {0, 0, -1},  //   also the first row
        {-1, 0, -1}, // none selected
    };
    for (const Case& row : cases)
        EXPECT_EQ(row.after, SelectedRowAfterDelete(row.selected, row.deleted))
            << row.selected << " after deleting " << row.deleted;
}

TEST_F(ItemListSelectionTest, AColumnClickKeepsTheSelectionOnItsItemInItsListDatabase)
{
    // Two rows of the same item address in two list databases: the selection follows its own.
    std::vector<CItemRow> rows = {Row("b", "http://x/b", "default.mdb"),
                                  Row("c", "http://x/c", "default.mdb"),
                                  Row("a", "http://x/a", "default.mdb"), Row("b", "http://x/b", "user0.mdb")};
    int selected = SortRowsKeepingSelection(rows, 3, 0);
    EXPECT_EQ("adefault.mdb;bdefault.mdb;buser0.mdb;cdefault.mdb;", Titles(rows));
    EXPECT_EQ(2, selected);
    EXPECT_EQ(-1, GetConfig()->GetWindowSettings().nSortOrder) << "ascending first";

    selected = SortRowsKeepingSelection(rows, selected, 0);
    EXPECT_EQ("cdefault.mdb;bdefault.mdb;buser0.mdb;adefault.mdb;", Titles(rows));
    EXPECT_EQ(2, selected);
    selected = SortRowsKeepingSelection(rows, 0, 0);
    EXPECT_EQ(3, selected) << "c went to the bottom";

    // Without a selection, or with one on a row without an address, none is kept; the rows sort.
    EXPECT_EQ(-1, SortRowsKeepingSelection(rows, -1, 0));
    EXPECT_EQ(-1, SortRowsKeepingSelection(rows, 4, 0));
    rows.push_back(Row("0", "", "default.mdb"));
    EXPECT_EQ(-1, SortRowsKeepingSelection(rows, 4, 0));
    EXPECT_EQ("0", rows.back().title) << "the sixth click sorts descending";
}
