// The report list's cell records and what clicks do to them, without a window: check boxes and the
// header image that follows them, the header's toggle-all, drop-down choices, progress texts, tool
// tips, and which changes reach the view.

#include "ui/core/downloads/CXListCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Records each view callback as a short string in arrival order, so a test can compare the whole
// sequence of redraw requests at once.
class RecordingView final : public IXListView
{
public:
    void OnXListColumnsChanged() override { events.push_back("columns"); }
    void OnXListRowsChanged() override { events.push_back("rows"); }
    void OnXListRowChanged(int row) override { events.push_back("row " + std::to_string(row)); }
    void OnXListCellChanged(int row, int column) override
    {
        events.push_back("cell " + std::to_string(row) + "," + std::to_string(column));
    }
    void OnXListHeaderChanged(int column) override { events.push_back("header " + std::to_string(column)); }
    void OnXListSelectionChanged(int row) override { events.push_back("select " + std::to_string(row)); }
    void OpenXListComboList(int row, int column) override
    {
        events.push_back("combo " + std::to_string(row) + "," + std::to_string(column));
    }

    std::vector<std::string> events;
};

// Records the list's notifications to its parent, with -1 in whichever of row or column a
// notification does not carry.
class RecordingParent final : public IXListNotify
{
public:
    void OnXListCheckBoxClicked(int row, int column) override { Add("checkbox", row, column); }
    void OnXListComboSelection(int row, int column) override { Add("combo", row, column); }
    void OnXListColumnClick(int column) override { Add("column", -1, column); }
    void OnXListClick(int row) override { Add("click", row, -1); }
    void OnXListRightClick(int row) override { Add("rclick", row, -1); }

    std::vector<std::string> heard;

private:
    void Add(const char* what, int row, int column)
    {
        heard.push_back(std::string(what) + " " + std::to_string(row) + "," + std::to_string(column));
    }
};

class CXListCtrlTest : public ::testing::Test
{
protected:
    // Builds a two-column list: column 0 is a narrow centred check-box column with the unchecked
    // header image, column 1 holds file names, and each of the three rows starts with a clear box.
    // The view and parent are attached last, so none of this setup reaches the recorders.
    void SetUp() override
    {
        m_list.InsertColumn(0, "", CXListAlign::Centre, 20);
        m_list.InsertColumn(1, "File", CXListAlign::Left, 100);
        m_list.SetHeaderImage(0, CXListCtrl::kHeaderImageUnchecked);
        for (int row = 0; row < 3; ++row)
        {
            m_list.InsertItem(row, "");
            m_list.SetItemText(row, 1, ("file " + std::to_string(row)).c_str());
            m_list.SetCheck(row, 0, 0);
        }
        m_list.SetView(&m_view);
        m_list.SetNotify(&m_parent);
    }

    CXListCtrl m_list;
    RecordingView m_view;
    RecordingParent m_parent;
};

} // namespace

TEST_F(CXListCtrlTest, CheckingTheLastUncheckedBoxShowsTheCheckedHeaderImage)
{
    // Row 0 is checked directly, and clicking row 1 still leaves row 2 clear, so two of three
    // boxes are checked and the header keeps its unchecked image.
    m_list.SetCheck(0, 0, 1);
    m_list.HandleLeftClick(1, 0);
    EXPECT_EQ(m_list.GetHeaderImage(0), CXListCtrl::kHeaderImageUnchecked) << "one box is still clear";

    // Row 2 was the last clear box, so this click completes the column and swaps the header image.
    m_list.HandleLeftClick(2, 0);
    EXPECT_EQ(m_list.GetCheck(2, 0), 1);
    EXPECT_EQ(m_list.CountChecked(0), 3);
    EXPECT_EQ(m_list.GetHeaderImage(0), CXListCtrl::kHeaderImageChecked);
    // Each click on a box reports the check-box change first and then the row click.
    EXPECT_EQ(m_parent.heard,
              (std::vector<std::string>{"checkbox 1,0", "click 1,-1", "checkbox 2,0", "click 2,-1"}));

    // Clearing any box takes the header back to the unchecked image.
    m_list.HandleLeftClick(0, 0);
    EXPECT_EQ(m_list.GetCheck(0, 0), 0);
    EXPECT_EQ(m_list.GetHeaderImage(0), CXListCtrl::kHeaderImageUnchecked);
    // Row 0 is the only clear box at this point, so setting it completes the column again.
    m_list.SetCheck(0, 0, 1);
    EXPECT_EQ(m_list.GetHeaderImage(0), CXListCtrl::kHeaderImageChecked)
        << "SetCheck updates the header as a click does";
}

TEST_F(CXListCtrlTest, AHeaderClickTogglesEveryBoxOfTheColumnAndIsPassedOn)
{
    m_list.SetCheck(1, 0, 1);
    // With one of three boxes checked, a header click checks all of them; the second click, on a
    // full column, clears them all.
    m_list.HandleHeaderClick(0);
    EXPECT_EQ(m_list.CountChecked(0), 3);
    EXPECT_EQ(m_list.GetHeaderImage(0), CXListCtrl::kHeaderImageChecked);

    m_list.HandleHeaderClick(0);
    EXPECT_EQ(m_list.CountChecked(0), 0);
    EXPECT_EQ(m_list.GetHeaderImage(0), CXListCtrl::kHeaderImageUnchecked);
    EXPECT_EQ(m_parent.heard, (std::vector<std::string>{"column -1,0", "column -1,0"}))
        << "the parent may sort";

    // A column without a check-box header only reports the click.
    m_list.SetCheck(0, 1, 0);
    // Column 1 has no header image, so the clear box just put on row 0 stays clear and the click
    // only reaches the parent.
    m_list.HandleHeaderClick(1);
    EXPECT_EQ(m_list.GetCheck(0, 1), 0);
    EXPECT_EQ(m_parent.heard.back(), "column -1,1");
}

TEST_F(CXListCtrlTest, AClickOnACellWithoutABoxOnlySelectsAndAGreyedRowIgnoresClicks)
{
    m_view.events.clear();
    // Column 1 of row 1 has no check box, so the click selects the row and the view hears only the
    // selection.
    m_list.HandleLeftClick(1, 1);
    EXPECT_EQ(m_list.GetSelectedItem(), 1);
    EXPECT_EQ(m_list.CountChecked(0), 0);
    EXPECT_EQ(m_view.events, (std::vector<std::string>{"select 1"}));

    // Row 2 is greyed: a click on its box neither checks it, moves the selection nor notifies the
    // parent.
    m_list.SetEnabled(2, false);
    m_parent.heard.clear();
    m_list.HandleLeftClick(2, 0);
    EXPECT_EQ(m_list.GetCheck(2, 0), 0);
    EXPECT_EQ(m_list.GetSelectedItem(), 1);
    EXPECT_TRUE(m_parent.heard.empty());

    m_list.HandleLeftClick(7, 0);
    EXPECT_TRUE(m_parent.heard.empty()) << "a click on no row is nothing";

    // With track-select the row under the mouse is selected, a greyed one excepted.
    m_list.HandleHover(0);
    EXPECT_EQ(m_list.GetSelectedItem(), 1) << "only with track-select";
    m_list.SetTrackSelect(true);
    m_list.HandleHover(0);
    EXPECT_EQ(m_list.GetSelectedItem(), 0);
    // Hovering over the greyed row 2 and over no row (-1) both keep row 0 selected.
    m_list.HandleHover(2);
    m_list.HandleHover(-1);
    EXPECT_EQ(m_list.GetSelectedItem(), 0);
}

TEST_F(CXListCtrlTest, AComboCellShowsItsChoiceAndTheChoiceMadeReachesTheParent)
{
    // The cell's text becomes its selected choice, so an out-of-range initial index shows the
    // first choice, "Low".
    EXPECT_TRUE(m_list.SetComboBox(1, 1, true, {"Low", "Normal", "High"}, 5, 7));
    EXPECT_EQ(m_list.GetCell(1, 1)->selectedChoice, 0) << "an index beyond the choices selects the first";
    EXPECT_STREQ(m_list.GetItemText(1, 1).GetString(), "Low");

    m_view.events.clear();
    // A click on a combo cell asks the view to open the drop-down; the choice comes back later
    // through HandleComboChoice.
    m_list.HandleLeftClick(1, 1);
    EXPECT_EQ(m_view.events.back(), "combo 1,1") << "the view opens the drop-down";

    m_list.HandleComboChoice(1, 1, 2);
    EXPECT_STREQ(m_list.GetItemText(1, 1).GetString(), "High");
    EXPECT_EQ(m_list.GetCell(1, 1)->selectedChoice, 2);
    EXPECT_EQ(m_parent.heard.back(), "combo 1,1");

    // Index 3 is one past the three choices.
    m_list.HandleComboChoice(1, 1, 3);
    EXPECT_STREQ(m_list.GetItemText(1, 1).GetString(), "High") << "a choice outside the list changes nothing";
    m_list.HandleComboChoice(0, 1, 0);
    EXPECT_EQ(m_parent.heard.back(), "combo 1,1") << "a cell without a drop-down takes no choice";
}

TEST_F(CXListCtrlTest, OperationsOutsideTheRowsOrColumnsDoNothing)
{
    // Rows run 0 to 2 and columns 0 to 1, so each pair lies one step outside on one axis. Every
    // setter must return false and every getter its empty value: empty text, -1 or nullptr.
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{-1, 0}, {3, 0}, {0, -1}, {0, 2}})
    {
        SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
        EXPECT_TRUE(m_list.GetItemText(row, column).IsEmpty());
        EXPECT_FALSE(m_list.SetItemText(row, column, "x"));
        EXPECT_FALSE(m_list.SetCheck(row, column, 1));
        EXPECT_EQ(m_list.GetCheck(row, column), -1);
        EXPECT_FALSE(m_list.SetProgress(row, column, true));
        EXPECT_FALSE(m_list.UpdateProgress(row, column, 5));
        EXPECT_FALSE(m_list.SetComboBox(row, column, true, {"a"}, 1, 0));
        EXPECT_EQ(m_list.GetItemImage(row, column), -1);
        EXPECT_TRUE(m_list.GetToolTip(row, column).IsEmpty());
    }
    EXPECT_FALSE(m_list.DeleteItem(3));
    EXPECT_EQ(m_list.GetItemDataAt(3), nullptr);
    EXPECT_EQ(m_list.GetHeaderImage(5), -1);
    EXPECT_EQ(m_list.GetItemCount(), 3);
}

TEST_F(CXListCtrlTest, ProgressTextsUseOnlyTheirNumberAndTheBarStaysWithin0To100)
{
    struct Case
    {
        const char* format;
        int value;
        const char* shown;
    };
    // An empty format shows the value with a percent sign. Otherwise only the first %d takes the
    // value, %% becomes %, and every other specifier, including a second %d, is shown as written.
    const Case cases[] = {
        {"", 42, "42%"},      {"%d of 100", 7, "7 of 100"}, {"%s %n %x %d%%", 100, "%s %n %x 100%"},
        {"%d/%d", 3, "3/%d"}, {"done", 0, "done"},
    };
    for (const Case& entry : cases)
    {
        m_list.SetProgress(0, 1, true, entry.format);
        m_list.UpdateProgress(0, 1, entry.value);
        EXPECT_STREQ(CXListCtrl::FormatProgressText(*m_list.GetCell(0, 1)).GetString(), entry.shown)
            << entry.format;
    }
    // Values are clamped to the bar's range: 250 is stored as 100 and -3 as 0.
    m_list.UpdateProgress(0, 1, 250);
    EXPECT_EQ(m_list.GetCell(0, 1)->progressValue, 100);
    m_list.UpdateProgress(0, 1, -3);
    EXPECT_EQ(m_list.GetCell(0, 1)->progressValue, 0);
    // Deleting the progress turns the cell back into a plain cell.
    m_list.DeleteProgress(0, 1);
    EXPECT_FALSE(m_list.GetCell(0, 1)->progress);
}

TEST_F(CXListCtrlTest, LongToolTipsAreWrappedIntoLinesOfEightyCharactersAndNeverCut)
{
    std::string accents;
    // A hundred two-byte characters make 200 bytes. The 80-character line limit counts characters,
    // so the break falls after byte 160 and never inside a character.
    for (int n = 0; n < 100; ++n)
        accents += "\xC3\xA9"; // two bytes each
    // The reason is longer than 80 characters, so it is broken at the space before "from", and the
    // line break replaces that space.
    const std::string reason =
        "Transferred a partial file: transfer closed with 2097152 bytes remaining to read "
        "from http://127.0.0.1:8080/media/episode-with-a-long-name.mp3";
    const struct
    {
        std::string tip;
        std::string shown;
    } cases[] = {
        {"short", "short"},
        // One word longer than a line: broken on a character boundary.
        {accents, accents.substr(0, 160) + "\n" + accents.substr(160)},
        {reason, "Transferred a partial file: transfer closed with 2097152 bytes remaining to read\n"
                 "from http://127.0.0.1:8080/media/episode-with-a-long-name.mp3"},
    };
    for (const auto& c : cases)
    {
        m_list.SetToolTip(0, 1, c.tip.c_str());
        EXPECT_EQ(std::string(m_list.GetToolTip(0, 1).GetString()), c.shown);
    }

    m_list.SetToolTip(1, 1, "short");
    // Clearing all tool tips removes the one set on row 1 as well as the one on row 0.
    m_list.DeleteAllToolTips();
    EXPECT_TRUE(m_list.GetToolTip(1, 1).IsEmpty());
}

TEST_F(CXListCtrlTest, OnlyRealChangesReachTheViewAndALockFoldsThemIntoOne)
{
    m_view.events.clear();
    // Each of these writes what the cell already holds: the same text, a progress value of 0 and
    // no image.
    m_list.SetItemText(0, 1, "file 0");
    m_list.UpdateProgress(0, 1, 0);
    m_list.SetItemImage(0, 1, -1);
    EXPECT_TRUE(m_view.events.empty()) << "rewriting what a cell shows draws nothing";

    // Real changes are reported one cell at a time, in call order.
    m_list.SetItemText(0, 1, "renamed");
    m_list.SetItemImage(2, 0, 3);
    EXPECT_EQ(m_view.events, (std::vector<std::string>{"cell 0,1", "cell 2,0"}));

    m_view.events.clear();
    // While locked, the three text changes and the new fourth row send nothing; unlocking reports
    // a single rows change that covers them all.
    m_list.LockUpdates();
    for (int row = 0; row < 3; ++row)
        m_list.SetItemText(row, 1, "locked");
    m_list.InsertItem(3, "");
    EXPECT_TRUE(m_view.events.empty());
    m_list.UnlockUpdates();
    EXPECT_EQ(m_view.events, (std::vector<std::string>{"rows"}));
}

TEST_F(CXListCtrlTest, SortingMovesRowDataAndTheSelectionWithTheirRows)
{
    // Each row gets data tagged with its original index, so the test can see the data travel with
    // its row.
    for (int row = 0; row < 3; ++row)
        m_list.SetItemDataAt(
            row, std::make_unique<CListItemData>("", ("data " + std::to_string(row)).c_str(), "", "", 0, 0));
    m_list.SetSelectedItem(0);
    // The comparator orders rows by descending file name, turning file 0, 1, 2 into file 2, 1, 0.
    m_list.SortItems([this](int first, int second) {
        return m_list.GetItemText(first, 1).Compare(m_list.GetItemText(second, 1)) > 0;
    });
    EXPECT_STREQ(m_list.GetItemText(0, 1).GetString(), "file 2");
    EXPECT_STREQ(m_list.GetItemDataAt(0)->GetText1().GetString(), "data 2");
    // The selected row, first at index 0, now sits at index 2, and the selection has followed it.
    EXPECT_EQ(m_list.GetSelectedItem(), 2);
    EXPECT_STREQ(m_list.GetItemDataAt(2)->GetText1().GetString(), "data 0");

    EXPECT_TRUE(m_list.SelectPreviousItem());
    EXPECT_EQ(m_list.GetSelectedItem(), 1);
    m_list.DeleteItem(0);
    // Deleting row 0, above the selected row at index 1, leaves the selection on that row, now at
    // index 0.
    EXPECT_EQ(m_list.GetSelectedItem(), 0) << "the selection stays on its row when one above goes";
}
