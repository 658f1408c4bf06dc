/*
 * Tests how CTreePropSheet builds its page tree from captions: "::" splits a caption into levels,
 * a backslash keeps the separator as text, and a group node has no page and shows a message. It
 * also covers lazy creation of page windows, vetoes through CanKillActive and OnKillActive on page
 * changes and on OK, Ctrl+Tab navigation, and plain tab mode. With the fixture's pages the nodes
 * are 0 General, 1 Network, 2 Proxy, 3 Mail and 4 Hosts::Ports, while the pages are 0 General, 1
 * Proxy, 2 Mail and 3 Hosts::Ports. So node and page indices differ after the group node.
 */
#include "ui/wx/preferences/CTreePropSheet.h"

#include "ui/wx/preferences/CPropPageFrameTab.h"

#include <gtest/gtest.h>

#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// A page that may or may not be left, and counts how often it was asked.
class TestPage final : public CTreePropPage
{
public:
    explicit TestPage(const char* caption) : m_caption(caption) {}

    wxString GetCaption() const override { return wxString::FromUTF8(m_caption); }
    // The window is recorded so tests can tell whether the sheet has created this page yet.
    wxWindow* CreatePage(wxWindow* parent) override { return window = new wxPanel(parent); }
    bool CanKillActive() override { return leavable; }
    // Counts every call whatever the result, so a test can see whether the page was asked to
    // explain a refusal.
    bool OnKillActive() override
    {
        ++refusalsShown;
        return leavable;
    }

    bool leavable = true;
    int refusalsShown = 0;
    wxWindow* window = nullptr;

private:
    const char* m_caption;
};

class CTreePropSheetTest : public ::testing::Test
{
protected:
    // Pages "General", "Network::Proxy", "Network::Mail", "Hosts\::Ports" in a sheet, made but not
    // shown modally.
    CTreePropSheet& MakeSheet(bool treeMode = true)
    {
        // The doubled backslash in the source is a single backslash in the caption, escaping the
        // separator that follows.
        for (const char* caption : {"General", "Network::Proxy", "Network::Mail", "Hosts\\::Ports"})
            m_pages.push_back(std::make_unique<TestPage>(caption));
        m_sheet = std::make_unique<CTreePropSheet>("Sheet");
        for (const auto& page : m_pages)
            m_sheet->AddPage(page.get());
        // Mode and start page are set before CreateSheet, because once the windows exist
        // EnableTreeMode returns false.
        EXPECT_TRUE(m_sheet->EnableTreeMode(treeMode, /*pageCaption=*/true, /*treeImages=*/true));
        EXPECT_TRUE(m_sheet->SetActivePage(2));
        EXPECT_TRUE(m_sheet->CreateSheet(nullptr));
        m_sheet->Show();
        return *m_sheet;
    }

    void TearDown() override
    {
        if (m_sheet)
            m_sheet->Hide();
        m_sheet.reset();
    }

    void PressCtrlTab(bool shift)
    {
        // Sends a char-hook event straight to the sheet, standing in for a real key press.
        wxKeyEvent pressed(wxEVT_CHAR_HOOK);
        pressed.m_keyCode = WXK_TAB;
        pressed.SetControlDown(true);
        pressed.SetShiftDown(shift);
        pressed.SetEventObject(m_sheet.get());
        m_sheet->ProcessWindowEvent(pressed);
    }

    std::vector<std::unique_ptr<TestPage>> m_pages;
    // Declared after m_pages, so the sheet is destroyed first and never outlives the pages it was
    // given.
    std::unique_ptr<CTreePropSheet> m_sheet;
};

std::string Label(wxTreeCtrl* tree, wxTreeItemId item)
{
    return tree->GetItemText(item).utf8_str().data();
}

} // namespace

TEST_F(CTreePropSheetTest, CaptionsBecomeATreeWhoseSharedNodeShowsAMessage)
{
    CTreePropSheet& sheet = MakeSheet();
    wxTreeCtrl* tree = sheet.GetPageTreeControl();
    ASSERT_NE(tree, nullptr);
    wxTreeItemIdValue cookie;
    // The root has three children: General, the Network group holding Proxy and Mail, and the
    // escaped Hosts::Ports.
    const wxTreeItemId general = tree->GetFirstChild(tree->GetRootItem(), cookie);
    const wxTreeItemId network = tree->GetNextSibling(general);
    const wxTreeItemId hosts = tree->GetNextSibling(network);
    EXPECT_EQ(Label(tree, general), "General");
    EXPECT_EQ(Label(tree, network), "Network");
    EXPECT_EQ(Label(tree, hosts), "Hosts::Ports") << "an escaped separator stays in the text";
    ASSERT_EQ(tree->GetChildrenCount(network, false), 2u);
    EXPECT_EQ(Label(tree, tree->GetFirstChild(network, cookie)), "Proxy");
    EXPECT_TRUE(tree->IsExpanded(network));

    // The sheet opened on page 2 (Mail), whose frame has its caption. Page windows are made when
    // a page first comes to the front.
    EXPECT_EQ(sheet.GetActivePage(), 2);
    EXPECT_NE(m_pages[2]->window, nullptr);
    EXPECT_EQ(m_pages[0]->window, nullptr);
    // The current node here is 3 (Mail), while its page index is 2.
    EXPECT_STREQ(sheet.GetNodeFrame(sheet.GetCurrentNode())->GetFrame().GetCaptionText().GetString(), "Mail");
    // The group node has no page; its frame shows the message with its text.
    const int group = 1;
    // A page index of -1 marks a node without a page.
    ASSERT_EQ(sheet.GetNodes()[group].page, -1);
    CPropPageFrameTab* frame = sheet.GetNodeFrame(group);
    EXPECT_EQ(frame->GetPage(), nullptr);
    EXPECT_STREQ(frame->GetFrame().GetMessageText().GetString(), "Please select a child item of 'Network'.");

    // The mode and the images are fixed once the windows exist.
    EXPECT_FALSE(sheet.EnableTreeMode(false));
    EXPECT_FALSE(sheet.SetTreeWidth(300));
    wxImageList two(16, 16);
    two.Add(wxBitmap(16, 16));
    two.Add(wxBitmap(16, 16));
    EXPECT_FALSE(sheet.SetDefaultTreeImages(two));
}

TEST_F(CTreePropSheetTest, DefaultImagesAreTakenOnlyAsAPair)
{
    CTreePropSheet sheet("Sheet");
    wxImageList images(16, 16);
    images.Add(wxBitmap(16, 16));
    EXPECT_FALSE(sheet.SetDefaultTreeImages(images));
    images.Add(wxBitmap(16, 16));
    EXPECT_TRUE(sheet.SetDefaultTreeImages(images));
    images.Add(wxBitmap(16, 16));
    EXPECT_FALSE(sheet.SetDefaultTreeImages(images));
}

TEST_F(CTreePropSheetTest, APageThatCannotBeLeftKeepsItsPlaceForAnotherPageAndForOk)
{
    CTreePropSheet& sheet = MakeSheet();
    TestPage& mail = *m_pages[2];
    mail.leavable = false;
    // Node 0 is General; the change is refused because Mail, the page in front, cannot be left.
    sheet.SelectNode(0);
    EXPECT_EQ(sheet.GetActivePage(), 2) << "the change was vetoed";
    EXPECT_EQ(mail.refusalsShown, 1);

    EXPECT_EQ(m_pages[0]->window, nullptr) << "not made for a change that was refused";

    mail.leavable = true;
    sheet.SelectNode(0);
    EXPECT_EQ(sheet.GetActivePage(), 0);
    EXPECT_NE(m_pages[0]->window, nullptr);

    // OK brings the first page that cannot be left to the front and lets it say why.
    TestPage& hosts = *m_pages[3];
    hosts.leavable = false;
    // OK fails, makes page 3 active, and calls its OnKillActive once; the sheet stays shown.
    EXPECT_FALSE(sheet.TryOk());
    EXPECT_EQ(sheet.GetActivePage(), 3);
    EXPECT_EQ(hosts.refusalsShown, 1);
    EXPECT_TRUE(sheet.IsShown());
    hosts.leavable = true;
    EXPECT_TRUE(sheet.TryOk());
    EXPECT_EQ(sheet.GetReturnCode(), wxID_OK);
}

TEST_F(CTreePropSheetTest, CtrlTabWalksThePagesInTheTreesOrderAndWraps)
{
    CTreePropSheet& sheet = MakeSheet();
    sheet.SelectNode(4); // Hosts::Ports, the last node
    PressCtrlTab(/*shift=*/false);
    EXPECT_EQ(sheet.GetCurrentNode(), 0) << "Ctrl+Tab on the last page selects the first";
    PressCtrlTab(/*shift=*/false);
    EXPECT_EQ(sheet.GetCurrentNode(), 1) << "the group node";
    // Starting from node 1, two backward steps go 1 to 0, then wrap to 4.
    PressCtrlTab(/*shift=*/true);
    PressCtrlTab(/*shift=*/true);
    EXPECT_EQ(sheet.GetCurrentNode(), 4) << "Ctrl+Shift+Tab before the first wraps to the last";
}

TEST_F(CTreePropSheetTest, TabModeIsAPlainSheetWithOneTabPerPage)
{
    CTreePropSheet& sheet = MakeSheet(/*treeMode=*/false);
    EXPECT_EQ(sheet.GetPageTreeControl(), nullptr);
    auto* tabs = dynamic_cast<wxNotebook*>(sheet.GetBookCtrl());
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetPageCount(), 4u);
    // In tab mode the caption is not split, so the separator stays in the tab text.
    EXPECT_EQ(tabs->GetPageText(1), "Network::Proxy");
    EXPECT_EQ(sheet.GetActivePage(), 2);
    PressCtrlTab(/*shift=*/false);
    PressCtrlTab(/*shift=*/false);
    // From page 2, two forward steps go to page 3, then wrap to page 0.
    EXPECT_EQ(sheet.GetActivePage(), 0);
}
