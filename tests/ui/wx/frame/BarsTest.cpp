/*
 * Tests the search tool bar, the status bar and the menu bar loaded from resources. The tool-bar
 * and status-bar tests each build their own top-level frame and destroy it at the end, while the
 * menu test needs no window. Searches are submitted by sending text-enter events straight to the
 * search box's handler and collected through the bar's callback. The status-bar test pumps events
 * until no top-level window remains.
 */
#include "ui/wx/common/CDialogResource.h"
#include "ui/wx/frame/CComboToolBar.h"
#include "ui/wx/frame/CXStatusBar.h"

#include "tests/support/wx/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <string>
#include <vector>

using quenlark::test::PumpUntil;

TEST(ComboToolBarTest, EnterSubmitsTheSearchWithTheListAndKeepsItsHistory)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bars");
    std::vector<std::pair<std::string, std::string>> submitted;
    // The callback is called once per submitted request and also checks that every request carries
    // first 0 and second 1.
    auto* bar = new CComboToolBar(frame, [&submitted](const CSearchRequest& request) {
        submitted.emplace_back(request.listLabel.GetString(), request.searchText.GetString());
        EXPECT_EQ(request.first, 0);
        EXPECT_EQ(request.second, 1);
    });
    frame->Show();
    // The first label becomes the selection, and every request below carries it as its list label.
    bar->FillListSelector({"News", "Radio"});
    EXPECT_EQ(bar->GetListSelector()->GetStringSelection(), "News");

    // The texts are a plain word, a non-ASCII UTF-8 text, the first word in other case, and an
    // empty text.
    for (const char* typed : {"linux", "K\xC3\xB6ln", "LINUX", ""})
    {
        bar->GetSearchBox()->SetText(typed);
        // Enter is simulated by a text-enter event with the box's id, processed by the box's own
        // handler.
        wxCommandEvent enter(wxEVT_TEXT_ENTER, bar->GetSearchBox()->GetId());
        enter.SetEventObject(bar->GetSearchBox());
        bar->GetSearchBox()->GetEventHandler()->ProcessEvent(enter);
        EXPECT_TRUE(bar->GetSearchBox()->GetText().IsEmpty()) << "the box is emptied after each search";
    }
    // An empty search is still handed over; the history holds each search once, newest first.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"News", "linux"}, {"News", "K\xC3\xB6ln"}, {"News", "LINUX"}, {"News", ""}};
    EXPECT_EQ(submitted, expected);
    // Only two entries remain: LINUX takes the place of linux, so case is ignored in matching, and
    // the empty search is not stored. The newest entry is at index 0.
    ASSERT_EQ(bar->GetSearchBox()->GetCount(), 2u);
    EXPECT_EQ(bar->GetSearchBox()->GetString(0), "LINUX");
    // Converted from UTF-8 so the bytes compare as the same characters the box holds.
    EXPECT_EQ(bar->GetSearchBox()->GetString(1), wxString::FromUTF8("K\xC3\xB6ln"));
    frame->Destroy();
}

TEST(XStatusBarTest, FivePanesAndAStateImageThatOnlyChangesWithinItsRange)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "status");
    auto* status = new CXStatusBar(frame);
    frame->SetStatusBar(status);
    frame->Show();
    EXPECT_EQ(status->GetFieldsCount(), 5);
    EXPECT_STREQ(status->GetPaneText(0).GetString(), "Ready");
    EXPECT_EQ(status->GetStateImage(), 1) << "image 1 until the first page";
    status->SetPaneText(0, "Checking Feed \xE6\x97\xA5");
    EXPECT_STREQ(status->GetPaneText(0).GetString(), "Checking Feed \xE6\x97\xA5");
    // 3 and -1 lie outside the range and must leave image 1; 1 is in range but already shown.
    for (int index : {3, -1, 1})
    {
        status->SetStateImage(index);
        EXPECT_EQ(status->GetStateImage(), 1) << index;
    }
    // 0 is in range, so the image changes.
    status->SetStateImage(0);
    EXPECT_EQ(status->GetStateImage(), 0);
    wxRect pane;
    // Field 4 is the last of the five panes and must be wide enough for the state image.
    ASSERT_TRUE(status->GetFieldRect(4, pane));
    EXPECT_GE(pane.width, CXStatusBar::kStateImageSize);
    frame->Destroy();
    // Destroy is deferred, so events are pumped until the frame is really gone.
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }));
}

TEST(MainMenusTest, CommandsCarryTheirShortcuts)
{
    ASSERT_TRUE(CDialogResource::LoadFileOnce(CDialogResource::ResourcePath("menus.xrc")));
    // The menu bar is found by its resource name after the file is loaded once.
    std::unique_ptr<wxMenuBar> menus(wxXmlResource::Get()->LoadMenuBar("menu128"));
    ASSERT_NE(menus, nullptr);
    // Each case pairs a menu item's resource name with the shortcut text it must show.
    const struct
    {
        const char* item;
        const char* shortcut;
    } cases[] = {{"ID32770", "Ctrl+N"}, {"ID32772", "Ctrl+E"}, {"ID129", "Ctrl+S"}, {"ID32792", "Ctrl+F"}};
    for (const auto& expected : cases)
    {
        wxMenuItem* item = menus->FindItem(wxXmlResource::GetXRCID(expected.item));
        ASSERT_NE(item, nullptr) << expected.item;
        // GetAccel returns an entry the caller must delete, hence the unique_ptr.
        const std::unique_ptr<wxAcceleratorEntry> accelerator(item->GetAccel());
        ASSERT_NE(accelerator, nullptr) << expected.item;
        EXPECT_EQ(accelerator->ToString(), expected.shortcut) << expected.item;
    }
}
