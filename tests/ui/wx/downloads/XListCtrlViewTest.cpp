// The report list on a virtual display: what it draws (the empty-list text, progress bars, the
// header's check-box image), that a tick redraws only the cells it changed, and the drop-down of a
// combo cell.

#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/downloads/CXComboListView.h"
#include "ui/wx/downloads/CXListCtrlView.h"
#include "ui/wx/testhook/ScreenCapture.h"

#include "tests/support/wx/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/settings.h>

using quenlark::test::CountPixels;
using quenlark::test::IsDark;
using quenlark::test::NearColour;
using quenlark::test::PumpUntil;

namespace
{

// Records each (row, column) combo choice the model reports, in order, so a test can check that a
// choice reached the parent exactly once.
class ComboParent final : public IXListNotify
{
public:
    void OnXListComboSelection(int row, int column) override { chosen.emplace_back(row, column); }
    std::vector<std::pair<int, int>> chosen;
};

// Builds a model with a 40-pixel check column and two 200-pixel columns, shown by a view in a 640
// by 480 frame at the screen origin. Tests change the model and count pixels in screen captures of
// the view's windows.
class XListCtrlViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(640, 480));
        m_model.InsertColumn(0, "", CXListAlign::Centre, 40);
        m_model.InsertColumn(1, "File", CXListAlign::Left, 200);
        m_model.InsertColumn(2, "Progress", CXListAlign::Centre, 200);
        // Column 0's header starts on the unchecked image, which the header test relies on.
        m_model.SetHeaderImage(0, CXListCtrl::kHeaderImageUnchecked);
        // The view is a child of the frame, so deleting the frame in TearDown destroys it.
        m_view = new CXListCtrlView(m_frame, wxID_ANY, m_model);
        m_view->SetHeaderImages(std::unique_ptr<wxImageList>(CreateStripImageList("header235")));
        m_frame->Show();
        Settle();
    }
    // At once: the view must go before the model it shows.
    void TearDown() override { delete m_frame; }

    // Lets the window draw whatever is pending.
    void Settle()
    {
        m_frame->Update();
        // The predicate never holds, so this simply pumps events for the full 100 ms.
        PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    }

    // Captures the grid window only, so pixel counts leave out the header. The frame must be on
    // screen and uncovered.
    wxImage Shot() { return CaptureScreen(m_view->GetGridWindow()->GetScreenRect()); }
    wxImage HeaderShot() { return CaptureScreen(m_view->GetGridColLabelWindow()->GetScreenRect()); }
    // Used directly as a rectangle in Shot's image, which holds while the grid is unscrolled; the
    // tool-tip test converts it with CalcScrolledPosition.
    wxRect CellRect(int row, int column) { return m_view->CellToRect(row, column); }

    CXListCtrl m_model;
    wxFrame* m_frame = nullptr;
    CXListCtrlView* m_view = nullptr;
};

// Matches the system highlight colour within 8 per channel, the colour a progress bar's filled
// part is counted by.
bool IsHighlight(unsigned char r, unsigned char g, unsigned char b)
{
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    return NearColour(r, g, b, highlight.Red(), highlight.Green(), highlight.Blue(), 8);
}

} // namespace

TEST_F(XListCtrlViewTest, AnEmptyListShowsItsTextBelowTheHeaderUntilARowArrives)
{
    wxImage empty = Shot();
    ASSERT_TRUE(empty.IsOk());
    const int width = empty.GetWidth();
    // Nothing dark may appear above kEmptyTextTop, and more than 50 dark pixels in the next 30
    // rows show the text.
    EXPECT_EQ(CountPixels(empty, wxRect(0, 0, width, CXListCtrlView::kEmptyTextTop), IsDark), 0)
        << "the text starts ten pixels below the header";
    EXPECT_GT(CountPixels(empty, wxRect(0, CXListCtrlView::kEmptyTextTop, width, 30), IsDark), 50);

    const int row = m_model.InsertItem(0, "");
    m_model.SetItemText(row, 1, "episode.mp3");
    Settle();
    const wxImage filled = Shot();
    // Looks just below the first row in the right half only: the file column ends at x 240, so on
    // this frame's width that half holds only the empty progress column.
    EXPECT_EQ(CountPixels(filled, wxRect(width / 2, CXListCtrlView::kRowHeight + 2, width / 2, 30), IsDark),
              0)
        << "the empty text is gone";
    EXPECT_GT(CountPixels(filled, CellRect(0, 1), IsDark), 20) << "the row's text is drawn";
}

TEST_F(XListCtrlViewTest, AProgressCellFillsItsBarByItsValue)
{
    for (int value : {0, 50, 100})
    {
        // Rows are appended, so row i holds the i-th value: 0, 50, then 100.
        const int row = m_model.InsertItem(m_model.GetItemCount(), "");
        m_model.SetProgress(row, 2, /*showText=*/false);
        m_model.UpdateProgress(row, 2, value);
    }
    Settle();
    const wxImage shot = Shot();
    const wxRect cell = CellRect(0, 2);
    // Inside a 2-pixel border on each side; a 200 by 20 cell would give 196 * 16 = 3136.
    const int inside = (cell.width - 4) * (cell.height - 4);
    const int zero = CountPixels(shot, CellRect(0, 2), IsHighlight);
    const int half = CountPixels(shot, CellRect(1, 2), IsHighlight);
    const int full = CountPixels(shot, CellRect(2, 2), IsHighlight);
    EXPECT_EQ(zero, 0) << "0 draws only the grey inside";
    // With an inside of 3136 the half bar must count 1568 plus or minus 313.
    EXPECT_NEAR(half, inside / 2, inside / 10);
    EXPECT_GT(full, inside * 9 / 10);
    // The 0 cell's inside must be mostly the grey 224, 224, 224, within 2 per channel.
    EXPECT_GT(CountPixels(shot, CellRect(0, 2),
                          [](unsigned char r, unsigned char g, unsigned char b) {
                              return NearColour(r, g, b, 224, 224, 224, 2);
                          }),
              inside * 9 / 10);
}

TEST_F(XListCtrlViewTest, TheHeaderShowsTheCheckedBoxOnceEveryRowIsChecked)
{
    for (int row = 0; row < 2; ++row)
    {
        m_model.InsertItem(row, "");
        // Both rows start with 0 in the check column, which the first assertion expects to show as
        // unchecked.
        m_model.SetCheck(row, 0, 0);
    }
    Settle();
    // Covers the header of the 40-pixel check column.
    const wxRect box(0, 0, 40, CXListCtrlView::kHeaderHeight);
    const auto black = [](unsigned char r, unsigned char g, unsigned char b) {
        return r < 16 && g < 16 && b < 16;
    };
    EXPECT_EQ(CountPixels(HeaderShot(), box, black), 0) << "an unchecked box has no mark";

    // Clicks on each row's check cell; the header is expected to show the checked image only once
    // both rows are checked.
    m_model.HandleLeftClick(0, 0);
    m_model.HandleLeftClick(1, 0);
    Settle();
    EXPECT_GT(CountPixels(HeaderShot(), box, black), 10) << "the checked box's mark";
}

TEST_F(XListCtrlViewTest, ATickRedrawsOnlyTheCellsItChanged)
{
    // With updates locked, the 1000 inserts are not drawn one by one; Settle after unlocking draws
    // the first screenful before the count is read.
    m_model.LockUpdates();
    for (int row = 0; row < 1000; ++row)
    {
        m_model.InsertItem(row, "");
        m_model.SetItemText(row, 1, "episode.mp3");
        m_model.SetProgress(row, 2, true);
    }
    m_model.UnlockUpdates();
    Settle();
    // The count is a running total, so the difference counts only what the following changes
    // caused.
    const long before = m_view->GetDrawnCellCount();
    // Only the first eight rows' progress changes, and these rows are on screen.
    for (int row = 0; row < 8; ++row)
        m_model.UpdateProgress(row, 2, 10 + row);
    // Rewriting what other cells show already is no change.
    for (int row = 8; row < 1000; ++row)
        m_model.SetItemText(row, 1, "episode.mp3");
    Settle();
    const long drawn = m_view->GetDrawnCellCount() - before;
    // Together with the next check this demands exactly eight: a missed cell or a redrawn
    // unchanged text fails it.
    EXPECT_GE(drawn, 8);
    EXPECT_LE(drawn, 8) << "only the eight changed cells";
}

TEST_F(XListCtrlViewTest, AComboCellsDropDownTakesKeysAndItsChoiceReachesTheParent)
{
    ComboParent parent;
    m_model.SetNotify(&parent);
    const int row = m_model.InsertItem(0, "");
    m_model.SetComboBox(row, 1, true, {"Low", "Normal", "High"}, 10, 0);
    m_model.SetToolTip(row, 1, "Priority");
    Settle();

    // A left click on the combo cell opens its drop-down, which GetOpenComboList returns until the
    // drop-down closes.
    m_model.HandleLeftClick(row, 1);
    CXComboListView* dropDown = m_view->GetOpenComboList();
    ASSERT_NE(dropDown, nullptr);
    Settle();
    EXPECT_TRUE(dropDown->IsShown());
    // The height fits three item heights plus the frame, so all three choices show without
    // scrolling.
    EXPECT_EQ(dropDown->GetSize().y, 3 * dropDown->GetList().GetItemHeight() + CXComboList::kFramePixels);

    // Keys go to the view's handler, not to the drop-down. Down, then H, then Return are expected
    // to end on High and close the list.
    for (int key : {static_cast<int>(WXK_DOWN), static_cast<int>('H'), static_cast<int>(WXK_RETURN)})
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.SetEventObject(m_view);
        m_view->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(m_view->GetOpenComboList(), nullptr);
    EXPECT_STREQ(m_model.GetItemText(row, 1).GetString(), "High");
    // Exactly one choice was reported, for row 0, column 1.
    EXPECT_EQ(parent.chosen, (std::vector<std::pair<int, int>>{{0, 1}}));

    const wxRect cell = CellRect(row, 1);
    // ToolTipAt takes window coordinates, so the cell's position is scrolled and moved 5 pixels
    // into the cell; column 2 has no tip and yields an empty string.
    EXPECT_EQ(m_view->ToolTipAt(m_view->CalcScrolledPosition(cell.GetPosition()) + wxPoint(5, 5)),
              "Priority");
    EXPECT_EQ(m_view->ToolTipAt(m_view->CalcScrolledPosition(CellRect(row, 2).GetPosition()) + wxPoint(5, 5)),
              "");
    // Cleared before parent, a local, goes out of scope.
    m_model.SetNotify(nullptr);
}
