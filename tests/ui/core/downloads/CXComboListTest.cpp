// The drop-down of a combo cell: how it opens, hot tracking, keys, type-ahead and scrolling.

#include "ui/core/downloads/CXComboList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Tests CXComboList, the drop-down of a combo cell, without a window. Items are set, a selection
// is chosen and Activate is called with an item height and a client height; hot tracking, keys,
// type-ahead and the scroll bar are then driven directly. RecordingOwner notes each notification
// the list sends, in order, so a test can tell which actions reach the owner and which do not.
// Entries cycles through ten fixed fruit names, so the letters used in type-ahead land on known
// indices.
class RecordingOwner final : public IXComboListOwner
{
public:
    void OnComboListReturn() override { heard.push_back("return"); }
    void OnComboListEscape() override { heard.push_back("escape"); }
    void OnComboListKeyDown() override { heard.push_back("keydown"); }
    void OnComboListLButtonUp() override { heard.push_back("lbuttonup"); }
    std::vector<std::string> heard;
};

// Counts above ten repeat the names. Apple at 0 and Avocado at 7 are the two 'A' entries the
// type-ahead test relies on.
std::vector<CUtf8String> Entries(int count)
{
    static const char* const kNames[] = {"Apple", "Banana", "Cherry",  "Damson",    "Elder",
                                         "Fig",   "Grape",  "Avocado", "Blueberry", "Cranberry"};
    std::vector<CUtf8String> entries;
    for (int n = 0; n < count; ++n)
        entries.emplace_back(kNames[n % 10]);
    return entries;
}

} // namespace

// With 17-pixel entries in 90 pixels, five whole entries fit, and the window is 5 * 17 + 4 = 89
// high. Selecting the last of ten entries puts index 8 at the top and sets the scroll position to
// 9, the same as the maximum.
TEST(CXComboListTest, OpeningOnTheLastEntryPutsTheOneBeforeItAtTheTopAndTheHeightIsWholeEntries)
{
    CXComboList list(nullptr);
    list.SetItems(Entries(10));
    list.SetCurSel(9);
    ASSERT_TRUE(list.Activate(/*itemHeight=*/17, /*clientHeight=*/90));
    EXPECT_EQ(list.GetVisibleCount(), 5);
    EXPECT_EQ(list.GetWindowHeight(), 5 * 17 + 4);
    EXPECT_EQ(list.GetTopIndex(), 8);
    EXPECT_EQ(list.GetScrollPosition(), 9);
    EXPECT_EQ(list.GetScrollMaximum(), 9);
    EXPECT_FALSE(list.Activate(10, 200)) << "only the first activation counts";
    EXPECT_EQ(list.GetVisibleCount(), 5);

    // Five pixels hold no 17-pixel entry, yet one entry is still counted as visible. With no
    // entries, the maximum and the top are both 0.
    CXComboList empty(nullptr);
    empty.Activate(17, 5);
    EXPECT_EQ(empty.GetVisibleCount(), 1) << "at least one entry fits";
    EXPECT_EQ(empty.GetScrollMaximum(), 0);
    EXPECT_EQ(empty.GetTopIndex(), 0);
}

// With 20-pixel entries, y 45 falls in entry 2. y 65 falls in entry 3, which does not exist among
// three entries, so ItemFromPoint gives -1.
TEST(CXComboListTest, TheSelectionFollowsTheMouseButNotBelowTheLastEntry)
{
    RecordingOwner owner;
    CXComboList list(&owner);
    list.SetItems(Entries(3));
    list.SetCurSel(0);
    list.Activate(20, 100);
    list.HotTrack(list.ItemFromPoint(45));
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.ItemFromPoint(65), -1);
    list.HotTrack(list.ItemFromPoint(65));
    EXPECT_EQ(list.GetCurSel(), 2) << "below the entries nothing changes";
    EXPECT_TRUE(owner.heard.empty()) << "hot tracking sends nothing";
    list.OnLButtonUp();
    EXPECT_EQ(owner.heard, (std::vector<std::string>{"lbuttonup"}));
}

// Four 10-pixel entries fit in 40 pixels. The cases include the ends: Up from 0 and PageDown from
// 9 stay put, and PageUp from 1 stops at 0. Every key moves the scroll position along with the
// selection and sends one keydown.
TEST(CXComboListTest, NavigationKeysMoveTheSelectionWithinTheEntriesAndTellTheOwner)
{
    struct Case
    {
        CXComboList::Key key;
        int from;
        int to;
    };
    const Case cases[] = {
        {CXComboList::Key::Down, 3, 4},     {CXComboList::Key::Up, 3, 2},
        {CXComboList::Key::Up, 0, 0},       {CXComboList::Key::PageDown, 3, 6},
        {CXComboList::Key::PageDown, 9, 9}, {CXComboList::Key::PageUp, 6, 2},
        {CXComboList::Key::PageUp, 1, 0},   {CXComboList::Key::Home, 7, 0},
        {CXComboList::Key::End, 2, 9},
    };
    for (const Case& entry : cases)
    {
        RecordingOwner owner;
        CXComboList list(&owner);
        list.SetItems(Entries(10));
        list.SetCurSel(entry.from);
        list.Activate(10, 40); // four entries in view
        EXPECT_TRUE(list.OnKeyDown(entry.key));
        EXPECT_EQ(list.GetCurSel(), entry.to) << static_cast<int>(entry.key) << " from " << entry.from;
        EXPECT_EQ(list.GetScrollPosition(), entry.to);
        EXPECT_GE(entry.to, list.GetTopIndex());
        EXPECT_LT(entry.to, list.GetTopIndex() + list.GetVisibleCount()) << "the selection stays in view";
        EXPECT_EQ(owner.heard, (std::vector<std::string>{"keydown"}));
    }
}

// 'A' from Apple finds Avocado at 7, and the next 'a' wraps back to Apple. 'Z' matches nothing, so
// the call returns false and sends nothing. Other is not handled, while Return and Escape are
// handled and reach the owner.
TEST(CXComboListTest, TypeAheadFindsTheNextEntryWithTheLetterAndAMissLeavesEverything)
{
    RecordingOwner owner;
    CXComboList list(&owner);
    list.SetItems(Entries(10));
    list.SetCurSel(0);
    list.Activate(10, 40);
    EXPECT_TRUE(list.OnKeyDown(CXComboList::Key::Letter, 'A'));
    EXPECT_EQ(list.GetCurSel(), 7) << "Avocado comes after Apple";
    EXPECT_TRUE(list.OnKeyDown(CXComboList::Key::Letter, 'a'));
    EXPECT_EQ(list.GetCurSel(), 0) << "round to the start, any case";
    owner.heard.clear();
    EXPECT_FALSE(list.OnKeyDown(CXComboList::Key::Letter, 'Z'));
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(list.GetScrollPosition(), 0);
    EXPECT_TRUE(owner.heard.empty());

    EXPECT_FALSE(list.OnKeyDown(CXComboList::Key::Other));
    EXPECT_TRUE(list.OnKeyDown(CXComboList::Key::Return));
    EXPECT_TRUE(list.OnKeyDown(CXComboList::Key::Escape));
    EXPECT_EQ(owner.heard, (std::vector<std::string>{"return", "escape"}));
}

// Scrolling moves only the top index. Bottom, with four of ten entries visible, gives top 6 and
// scroll position 9. PageUp from 3 reaches 0, and the selection stays at 0 throughout.
TEST(CXComboListTest, TheScrollBarScrollsTheEntriesAndLeavesTheSelection)
{
    CXComboList list(nullptr);
    list.SetItems(Entries(10));
    list.SetCurSel(0);
    list.Activate(10, 40);
    list.OnVScroll(CXComboList::Scroll::LineDown);
    EXPECT_EQ(list.GetTopIndex(), 1);
    list.OnVScroll(CXComboList::Scroll::Bottom);
    EXPECT_EQ(list.GetTopIndex(), 6) << "the last page";
    EXPECT_EQ(list.GetScrollPosition(), 9);
    list.OnVScroll(CXComboList::Scroll::ThumbTrack, 3);
    EXPECT_EQ(list.GetTopIndex(), 3);
    list.OnVScroll(CXComboList::Scroll::PageUp);
    EXPECT_EQ(list.GetTopIndex(), 0);
    EXPECT_EQ(list.GetScrollPosition(), 0);
    EXPECT_EQ(list.GetCurSel(), 0);
}
