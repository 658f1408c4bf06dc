// The tree pane's control events reach the tree view's decisions: selecting, opening, renaming
// (with the mouse's editor or F2) and what the frame is sent for each.

#include "ui/wx/tree/CTreeViewEx.h"

#include "ui/core/frame/FrameCommandIds.h"
#include "ui/wx/common/CommandIds.h"

#include "tests/support/TreeViewContract.h"
#include "tests/support/wx/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using namespace quenlark::test;

namespace
{

// Fixture with a shown 300x300 frame holding the tree view, which sends to the recording frame's
// router. The tree has Main at the top with the News list and the Watch under it, and the Yellow
// Page directory root beside Main.
class CTreeViewExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = new wxFrame(nullptr, wxID_ANY, "tree", wxDefaultPosition, wxSize(300, 300));
        m_view = new CTreeViewEx(m_window, m_frame.router);
        m_window->Show();
        ITreePort& tree = m_view->GetPort();
        m_main = tree.InsertItem(kNoTreeItem, kNoTreeItem, "Main", 0, 0, Record("", TreeNodeChannel));
        m_list = tree.InsertItem(m_main, kNoTreeItem, "News", 5, 5, Record("user0.mdb", TreeNodeList));
        // This child has an empty text and no record, so the list has a child and can be opened.
        // Opening the list is expected to remove it.
        tree.InsertItem(m_list, kNoTreeItem, "", 5, 5, nullptr);
        m_watch = tree.InsertItem(m_main, kNoTreeItem, "Watch", 17, 17, Record("linux", TreeNodeWatch));
        m_directory = tree.InsertItem(kNoTreeItem, kNoTreeItem, "Yellow Page", 20, 20,
                                      Record("", TreeNodeDirectoryRoot));
        // Main is opened before the recorded messages are cleared, so messages from building the
        // tree do not reach a test's counts.
        tree.Expand(m_main, TreeExpand::Expand);
        m_frame.sent.clear();
    }

    void TearDown() override { m_window->Destroy(); }

    // Turns the port's TreeItem into the control's wxTreeItemId, which the wx calls and events
    // below need.
    wxTreeItemId Id(TreeItem item) { return m_view->GetPort().ToId(item); }

    // What the control's editor reports when it closes with the text.
    bool EndEdit(TreeItem item, const char* text)
    {
        // The event is built for the view and processed synchronously, so the view's handler has
        // run by the time IsAllowed is read.
        wxTreeEvent event(wxEVT_TREE_END_LABEL_EDIT, m_view, Id(item));
        event.SetLabel(text);
        m_view->ProcessWindowEvent(event);
        // False means the handler vetoed the edit, so the control keeps the label the handler set
        // instead of the typed text.
        return event.IsAllowed();
    }

    // Collects each message the view sends through its router, in the order sent. Tests read
    // `sent` and clear it to start counting from zero.
    RecordingFrame m_frame;
    wxFrame* m_window = nullptr;
    CTreeViewEx* m_view = nullptr;
    TreeItem m_main = kNoTreeItem;
    TreeItem m_list = kNoTreeItem;
    TreeItem m_watch = kNoTreeItem;
    TreeItem m_directory = kNoTreeItem;
};

} // namespace

// Checks that selecting and opening each send one message, carrying the node as lParam where it is
// checked.
TEST_F(CTreeViewExTest, SelectingAndOpeningSendTheFrameTheirNode)
{
    m_view->SelectItem(Id(m_watch));
    ASSERT_EQ(m_frame.sent.size(), 1u);
    EXPECT_EQ(m_frame.sent[0].message, FrameMessages::WM_APP_TREE_SELCHANGED);
    // The node travels to the frame as its TreeItem value, cast to std::intptr_t.
    EXPECT_EQ(m_frame.sent[0].lParam, static_cast<std::intptr_t>(m_watch));
    // Selecting also makes the node the core's context item.
    EXPECT_EQ(m_view->GetCore().GetContextItem(), m_watch);

    m_frame.sent.clear();
    m_view->Expand(Id(m_list));
    ASSERT_EQ(m_frame.sent.size(), 1u);
    EXPECT_EQ(m_frame.sent[0].message, FrameMessages::WM_APP_LIST_EXPANDING);
    // The recording frame sends nothing back, so once the placeholder is removed the list has no
    // children.
    EXPECT_FALSE(m_view->GetPort().ItemHasChildren(m_list)) << "the placeholder made way for the feeds";
}

TEST_F(CTreeViewExTest, AnEditedLabelFollowsTheRenameRuleAndKeepsWhatTheFrameMadeOfIt)
{
    // A non-null editor means the rename rule allows editing the Watch node.
    EXPECT_TRUE(m_view->EditLabel(Id(m_watch)) != nullptr);
    // The Watch editor is discarded so that only the directory root's attempt is tested next.
    m_view->EndEditLabel(Id(m_watch), /*discardChanges=*/true);
    EXPECT_TRUE(m_view->EditLabel(Id(m_directory)) == nullptr) << "the directory is not renamed";

    // The decisions set an accepted label themselves (the frame may add a count to it): the
    // control is told not to put the typed text over it.
    m_frame.sent.clear();
    // Here the edit is vetoed (false) while the label still becomes "Kernel". The view set the
    // label itself and sent one rename message.
    EXPECT_FALSE(EndEdit(m_watch, "Kernel"));
    EXPECT_STREQ(m_view->GetPort().GetItemText(m_watch).GetString(), "Kernel");
    ASSERT_EQ(m_frame.sent.size(), 1u);
    EXPECT_EQ(m_frame.sent[0].message, FrameMessages::WM_APP_TREE_RENAMED);
    // "NEWS" is refused: the label stays "Kernel" and no second message is recorded.
    EXPECT_FALSE(EndEdit(m_watch, "NEWS"));
    EXPECT_STREQ(m_view->GetPort().GetItemText(m_watch).GetString(), "Kernel");
    EXPECT_EQ(m_frame.sent.size(), 1u);
}

TEST_F(CTreeViewExTest, EnterActsAsADoubleClickDeleteIsTheFramesCommandAndF2Renames)
{
    unsigned command = 0;
    // The Delete key arrives as a menu command on the window, not as a frame message, so its id is
    // captured here.
    m_window->Bind(wxEVT_MENU, [&command](wxCommandEvent& event) { command = FromWxId(event.GetId()); });
    m_view->SetFocus();
    m_view->SelectItem(Id(m_watch));
    // Simulated keys go to the focused window. Events are pumped until the host reports the tree
    // pane active, so the keys reach the view.
    ASSERT_TRUE(PumpUntil([this] { return m_view->GetHost().IsActivePane(); }));
    m_frame.sent.clear();
    // Return on the selected Watch node is sent to the frame as a double-click on that node.
    wxUIActionSimulator().Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([this] { return !m_frame.sent.empty(); }));
    EXPECT_EQ(m_frame.sent[0].message, FrameMessages::WM_APP_TREE_DBLCLK);
    EXPECT_EQ(m_frame.sent[0].lParam, static_cast<std::intptr_t>(m_watch));

    wxUIActionSimulator().Char(WXK_DELETE);
    ASSERT_TRUE(PumpUntil([&command] { return command != 0; }));
    EXPECT_EQ(command, FrameCommandIds::kDelete);

    // F2 opens the editor. It is then closed without saving, so the label stays "Kernel" and no
    // rename is sent.
    wxUIActionSimulator().Char(WXK_F2);
    ASSERT_TRUE(PumpUntil([this] { return m_view->GetEditControl() != nullptr; }));
    m_view->EndEditLabel(Id(m_watch), /*discardChanges=*/true);
}
