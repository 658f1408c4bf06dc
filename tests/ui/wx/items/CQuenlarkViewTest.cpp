// The item list view on the toolkit's virtual list: its rows, and the messages the mouse and the
// keys send to the frame (with the selection already moved when they arrive), column sorting,
// and the row menus.

#include "ui/wx/items/CQuenlarkView.h"

#include "foundation/messaging/FrameMessages.h"
#include "settings/CConfig.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/wx/WxTestSupport.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/items/ItemAttachments.h"
#include "ui/core/items/ItemRows.h"
#include "ui/wx/common/CommandIds.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace quenlark::test;

namespace
{

// One frame message as the router handler saw it, together with the view's state at that moment.
struct Received
{
    unsigned message;
    std::intptr_t wParam;
    int selected; // the view's selection when the message arrived
    int row;      // the row a row command carried, -1 without one
};

// Puts a CQuenlarkView filling a 900 by 500 frame. The router's handlers for the click, key, open
// and delete messages record each message with the view's selection as it arrives. Config is
// deleted before and after each test, and the documents directory points into a temporary folder.
class CQuenlarkViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts with no saved config, so sort settings read later come only from the test.
        DeleteConfig();
        m_frame = new wxFrame(nullptr, wxID_ANY, "items", wxPoint(0, 0), wxSize(900, 500));
        m_view = new CQuenlarkView(m_frame, m_router);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_view, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        using namespace FrameMessages;
        for (unsigned message :
             {WM_APP_ITEM_CLICKED, WM_APP_ITEM_KEYDOWN, WM_APP_OPEN_ITEM, WM_APP_DELETE_ITEM})
        {
            // A nonzero lParam points at the int row a row command carries.
            m_router.Register(message, [this](const CFrameCall& call) -> std::intptr_t {
                m_received.push_back(
                    Received{call.message, call.wParam, m_view->GetSelectedRow(),
                             call.lParam != 0 ? *reinterpret_cast<const int*>(call.lParam) : -1});
                return 0;
            });
        }
        // Raising the frame and waiting until the view is on screen and taller than 200 pixels
        // lets simulated input land on real rows.
        m_frame->Show();
        m_frame->Raise();
        ASSERT_TRUE(PumpUntil([this] { return m_view->IsShownOnScreen() && m_view->GetSize().y > 200; }));
    }

    void TearDown() override
    {
        m_frame->Destroy();
        // Destroy is deferred; pumping finishes it before the config is deleted.
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); });
        DeleteConfig();
    }

    // An audio kind gets an enclosure URL and type; any other kind stays a plain item. The link is
    // built from the title.
    static CItemRow Row(const std::string& title, int kind, bool read = false)
    {
        CFeedItem item;
        item.title = title.c_str();
        item.link = ("http://x/" + title).c_str();
        item.read = read;
        if (kind == kItemAudio)
        {
            item.enclosureUrl = "http://x/a.mp3";
            item.enclosureType = "audio/mpeg";
        }
        return MakeItemRow(item, std::make_shared<const std::string>("default.mdb"), nullptr);
    }

    // The centre of a row's title, or of its icon, on the screen.
    wxPoint ScreenPoint(int row, bool icon)
    {
        wxRect rect;
        m_view->GetItemRect(row, rect, icon ? wxLIST_RECT_ICON : wxLIST_RECT_LABEL);
        // Aims 8 pixels into the icon or 40 into the label, at half the row height.
        return m_view->ClientToScreen(icon ? rect.GetLeftTop() + wxPoint(8, rect.height / 2)
                                           : rect.GetLeftTop() + wxPoint(40, rect.height / 2));
    }

    bool WaitForMessages(std::size_t count)
    {
        // Waits up to ten seconds for at least count messages; extra messages do not fail it.
        return PumpUntil([&] { return m_received.size() >= count; }, std::chrono::seconds(10));
    }

    TempDir m_dir;
    // Set for the fixture's lifetime, so the documents folder lands in the temporary directory.
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    CFrameMessageRouter m_router;
    wxFrame* m_frame = nullptr;
    CQuenlarkView* m_view = nullptr;
    std::vector<Received> m_received;
};

} // namespace

TEST_F(CQuenlarkViewTest, AVirtualListShowsTenThousandRowsItHolds)
{
    std::vector<CItemRow> rows;
    for (int n = 0; n < 10000; ++n)
        rows.push_back(Row("item " + std::to_string(n), n % 2 == 0 ? kItemNews : kItemAudio));
    m_view->SetRows(std::move(rows));
    EXPECT_EQ(m_view->GetItemCount(), 10000);
    EXPECT_EQ(m_view->GetColumnCount(), 4);
    wxListItem header;
    header.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    ASSERT_TRUE(m_view->GetColumn(3, header));
    EXPECT_EQ(header.GetText(), "Publish Date");
    EXPECT_EQ(m_view->GetItemText(9999, 0), "item 9999");

    // Deleting a row above the selection keeps the selection on its row.
    ASSERT_TRUE(m_view->SelectRow(5));
    // Rows below row 2 move up by one, so the selection follows "item 5" from row 5 to row 4.
    ASSERT_TRUE(m_view->DeleteRow(2));
    EXPECT_EQ(m_view->GetSelectedRow(), 4);
    EXPECT_EQ(std::string(m_view->GetRow(4)->title), "item 5");
    // Clearing leaves no selection, reported as -1.
    m_view->ClearRows();
    EXPECT_EQ(m_view->GetItemCount(), 0);
    EXPECT_EQ(m_view->GetSelectedRow(), -1);
}

TEST_F(CQuenlarkViewTest, MouseAndKeysTellTheFrameAfterTheSelectionHasMoved)
{
    m_view->SetRows({Row("first", kItemNews), Row("second", kItemAudio), Row("third", kItemNews)});
    wxUIActionSimulator input;

    // A click on the title must send ITEM_CLICKED with wParam 0, after the selection has moved to
    // row 1.
    input.MouseMove(ScreenPoint(1, /*icon=*/false));
    input.MouseClick();
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(m_received[0].message, FrameMessages::WM_APP_ITEM_CLICKED);
    EXPECT_EQ(m_received[0].wParam, 0);
    EXPECT_EQ(m_received[0].selected, 1);

    // A click on the state icon sends kClickOnStateIcon instead of 0.
    input.MouseMove(ScreenPoint(2, /*icon=*/true));
    input.MouseClick();
    ASSERT_TRUE(WaitForMessages(2));
    EXPECT_EQ(m_received[1].wParam, kClickOnStateIcon);
    EXPECT_EQ(m_received[1].selected, 2);

    // Up is told before the list moves the selection: the frame renders the row above itself.
    input.Char(WXK_UP);
    ASSERT_TRUE(WaitForMessages(3));
    EXPECT_EQ(m_received[2].message, FrameMessages::WM_APP_ITEM_KEYDOWN);
    EXPECT_EQ(m_received[2].wParam, ItemKeys::kUp);
    // Still 2 when the message arrived; the list moves the selection to 1 afterwards.
    EXPECT_EQ(m_received[2].selected, 2);
    EXPECT_TRUE(PumpUntil([this] { return m_view->GetSelectedRow() == 1; }));

    // Return sends OPEN_ITEM with wParam 0; the double click below must send it with wParam 1.
    input.Char(WXK_RETURN);
    ASSERT_TRUE(WaitForMessages(4));
    EXPECT_EQ(m_received[3].message, FrameMessages::WM_APP_OPEN_ITEM);
    EXPECT_EQ(m_received[3].wParam, 0);

    input.MouseMove(ScreenPoint(0, /*icon=*/false));
    input.MouseDblClick();
    // The double click can send other messages first, so the search starts past the four already
    // received and finds the open message with wParam 1.
    const auto opened = [this] {
        return std::find_if(m_received.begin() + 4, m_received.end(), [](const Received& received) {
            return received.message == FrameMessages::WM_APP_OPEN_ITEM && received.wParam == 1;
        });
    };
    ASSERT_TRUE(PumpUntil([&] { return opened() != m_received.end(); }));
    EXPECT_EQ(opened()->selected, 0);
}

TEST_F(CQuenlarkViewTest, AColumnClickSortsTheRowsAndTheSelectionStaysOnItsRow)
{
    m_view->SetRows({Row("b", kItemNews), Row("c", kItemNews), Row("a", kItemNews)});
    m_view->SelectRow(1);
    // Simulates a header click on column 0 through the view's own handler.
    wxListEvent click(wxEVT_LIST_COL_CLICK, m_view->GetId());
    click.SetEventObject(m_view);
    click.m_col = 0;
    m_view->GetEventHandler()->ProcessEvent(click);
    // The first click sorts ascending: b, c, a become a, b, c, the selected "c" moves from row 1
    // to row 2, and the config stores order -1.
    EXPECT_EQ(m_view->GetItemText(0, 0) + m_view->GetItemText(1, 0) + m_view->GetItemText(2, 0), "abc");
    EXPECT_EQ(m_view->GetSelectedRow(), 2);
    EXPECT_EQ(GetConfig()->GetWindowSettings().nSortOrder, -1);
    // A second click on the same column reverses: c, b, a, with "c" now on row 0 and order 1.
    m_view->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(m_view->GetItemText(0, 0) + m_view->GetItemText(1, 0) + m_view->GetItemText(2, 0), "cba");
    EXPECT_EQ(m_view->GetSelectedRow(), 0);
    EXPECT_EQ(GetConfig()->GetWindowSettings().nSortOrder, 1);
    EXPECT_EQ(GetConfig()->GetWindowSettings().nSortColumn, 0);
}

TEST_F(CQuenlarkViewTest, ARightClickSelectsItsRowAndItsMenuCommandsCarryTheRow)
{
    m_view->SetRows({Row("news", kItemNews), Row("podcast", kItemAudio)});
    // An audio row gets the attachment menu and a news row the plain item menu; -1 gives 0 and
    // clears the hit row.
    EXPECT_EQ(m_view->PrepareRowMenu(1), kItemAttachmentMenu);
    EXPECT_EQ(m_view->GetSelectedRow(), 1);
    EXPECT_EQ(m_view->PrepareRowMenu(0), kItemMenu);
    EXPECT_EQ(m_view->PrepareRowMenu(-1), 0u);
    EXPECT_EQ(m_view->GetHitRow(), -1);
    // Three calls give three click messages, including the one on no row.
    ASSERT_EQ(m_received.size(), 3u) << "every right click counts as a click";

    m_view->PrepareRowMenu(1);
    // Acts on the hit row PrepareRowMenu set: its click plus DELETE_ITEM with row 1 bring the
    // count to 5.
    EXPECT_TRUE(m_view->RunMenuCommand(FrameCommandIds::kItemDelete));
    ASSERT_EQ(m_received.size(), 5u);
    EXPECT_EQ(m_received.back().message, FrameMessages::WM_APP_DELETE_ITEM);
    EXPECT_EQ(m_received.back().row, 1);
}

TEST_F(CQuenlarkViewTest, TheRowMenusCommandsStayEnabledUnderAFrameThatKnowsNoneOfThem)
{
    // As the main frame does: a command it has no state for is greyed.
    m_frame->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); });
    wxMenu menu;
    const unsigned rowCommands[] = {FrameCommandIds::kItemDisplayOriginal, FrameCommandIds::kItemDelete,
                                    FrameCommandIds::kItemArchive, FrameCommandIds::kItemDownloadNow,
                                    FrameCommandIds::kItemDownloadLater};
    for (unsigned command : rowCommands)
        menu.Append(ToWxId(command), "row command");
    menu.Append(ToWxId(FrameCommandIds::kRefreshNow), "frame command");
    // What the toolkit does as the menu pops up over the view.
    menu.UpdateUI(m_view->GetEventHandler());
    // The view enables its row commands itself, so the frame's handler never greys them; the frame
    // command is not answered by the view and falls through to the frame.
    for (unsigned command : rowCommands)
        EXPECT_TRUE(menu.IsEnabled(ToWxId(command))) << command;
    EXPECT_FALSE(menu.IsEnabled(ToWxId(FrameCommandIds::kRefreshNow))) << "the frame still decides its own";
}

// A list filled again (after a refresh) is put back where the user had scrolled it.
TEST_F(CQuenlarkViewTest, TheFirstRowShownIsReadAndPutBack)
{
    std::vector<CItemRow> rows;
    for (int n = 0; n < 300; ++n)
        rows.push_back(Row("item " + std::to_string(n), kItemNews));
    m_view->SetRows(rows);
    EXPECT_EQ(m_view->GetTopRow(), 0);
    // Scrolling is not immediate, so each step waits until GetTopRow reports it, both down to 120
    // and back up to 40.
    m_view->ScrollToTopRow(120);
    EXPECT_TRUE(PumpUntil([this] { return m_view->GetTopRow() == 120; })) << m_view->GetTopRow();
    m_view->ScrollToTopRow(40);
    EXPECT_TRUE(PumpUntil([this] { return m_view->GetTopRow() == 40; })) << m_view->GetTopRow();
}

// The keys that select a row far from the selected one tell the frame once the list has moved
// the selection, as a click does; a key that moves nothing tells nothing.
TEST_F(CQuenlarkViewTest, HomeEndAndThePageKeysShowTheRowTheySelect)
{
    std::vector<CItemRow> rows;
    for (int n = 0; n < 100; ++n)
        rows.push_back(Row("item " + std::to_string(n), kItemNews));
    m_view->SetRows(rows);
    // Focus lets simulated keys reach the list; the walk starts from row 0.
    m_view->SetFocus();
    m_view->SelectRow(0);
    wxUIActionSimulator input;
    struct Case
    {
        int key;
        const char* name;
    };
    // The order matters: End goes to the last row, Home back to 0, Page Down onward, and Page Up
    // back to the top.
    const Case keys[] = {
        {WXK_END, "end"}, {WXK_HOME, "home"}, {WXK_PAGEDOWN, "page down"}, {WXK_PAGEUP, "page up"}};
    for (const Case& key : keys)
    {
        // Each key must send one click with wParam 0 after the selection moved: different from
        // before and equal to the current selection.
        const int before = m_view->GetSelectedRow();
        const std::size_t received = m_received.size();
        input.Char(key.key);
        ASSERT_TRUE(WaitForMessages(received + 1)) << key.name;
        EXPECT_EQ(m_received.back().message, FrameMessages::WM_APP_ITEM_CLICKED) << key.name;
        EXPECT_EQ(m_received.back().wParam, 0) << key.name;
        EXPECT_NE(m_received.back().selected, before) << key.name;
        EXPECT_EQ(m_received.back().selected, m_view->GetSelectedRow()) << key.name;
    }
    EXPECT_EQ(m_received.back().selected, 0) << "Page Up from the second page goes back to the top";

    const std::size_t received = m_received.size();
    input.Char(WXK_HOME);
    // No message is expected, so a fixed 300 ms is pumped instead of waiting for one.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(m_received.size(), received) << "Home on the first row moves nothing";
}
