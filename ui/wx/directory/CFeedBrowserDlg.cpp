/*
 * Builds the directory browser from opml.xrc and runs it modally, with a CFeedBrowserCore making
 * every decision. The tree control reaches the core through a CWxTreePort. Each handler calls the
 * core and then recomputes the button states through one shared lambda. The core is opened before
 * the modal run and closed only when the run ends with OK.
 */
#include "ui/wx/directory/CFeedBrowserDlg.h"
#include "ui/wx/common/CDialogResource.h"

#include "settings/StringTable.h"
#include "ui/core/directory/CFeedBrowserCore.h"
#include "ui/core/directory/DirectoryList.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/wx/common/CommandIds.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/tree/CWxTreePort.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <memory>

namespace
{

using namespace FrameCommandIds;

// The directory's menu (218) and the feed's (221).
wxMenu* MakeNodeMenu(int kind)
{
    auto* menu = new wxMenu();
    // Directory nodes get refresh and remove, and any other kind gets subscribe; both menus end
    // with view source.
    if (kind == TreeNodeDirectory)
    {
        menu->Append(ToWxId(kTreeRefreshDirectory), LoadWxString(kIdsRefreshNow));
        menu->Append(ToWxId(kTreeRemoveDirectory), LoadWxString(kIdsRemoveDirectory));
    }
    else
    {
        menu->Append(ToWxId(kTreeSubscribeNow), LoadWxString(kIdsSubscribeNow));
    }
    menu->AppendSeparator();
    menu->Append(ToWxId(kTreeViewSource), LoadWxString(kIdsViewSource));
    return menu;
}

} // namespace

CFeedBrowserDlg::CFeedBrowserDlg(CFrameMessageRouter& frame, wxWindow* parent)
    : m_frame(frame), m_parent(parent)
{
}

int CFeedBrowserDlg::DoModal()
{
    wxDialog dialog;
    CDialogResource resource("opml.xrc", kResource, dialog, m_parent);
    auto* control = resource.Find<wxTreeCtrl>(kDirectory);
    auto* address = resource.Find<wxTextCtrl>(kAddress);
    auto* add = resource.Find<wxButton>(kAdd);
    auto* refresh = resource.Find<wxButton>(kRefresh);
    auto* subscribe = resource.Find<wxButton>(kSubscribe);
    // Each Find reports a missing control, so one HasFailed check covers the dialog and all five
    // look-ups.
    if (resource.HasFailed())
        return CDialogResource::kDialogFailed;
    control->AssignImageList(CreateStripImageList("tree"));
    CWxTreePort tree(control);
    CFeedBrowserCore core(
        tree, m_frame, [&dialog](const CUtf8String& caption) { dialog.SetTitle(ToWx(caption)); },
        GetDirectoryListPath());

    // Subscribe is enabled only for a feed inside a directory and refresh only for a directory;
    // after that, the core hears of the change.
    const auto selectionChanged = [&]() {
        const int kind = core.GetSelectedKind();
        subscribe->Enable(kind == TreeNodeDirectoryFeed);
        refresh->Enable(kind == TreeNodeDirectory);
        core.SelectionChanged();
    };
    add->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        core.Add(ToUtf8(address->GetValue()));
        selectionChanged();
    });
    refresh->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { core.Refresh(); });
    subscribe->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { core.Subscribe(); });
    control->Bind(wxEVT_TREE_SEL_CHANGED, [&](wxTreeEvent&) { selectionChanged(); });
    control->Bind(wxEVT_TREE_ITEM_ACTIVATED, [&](wxTreeEvent&) {
        core.Subscribe();
        core.SelectionChanged();
    });
    control->Bind(wxEVT_TREE_ITEM_EXPANDING, [&](wxTreeEvent& event) {
        // A false answer from the core vetoes the expansion, and the node stays closed.
        if (!core.Expanding(tree.ToHandle(event.GetItem())))
            event.Veto();
    });
    control->Bind(wxEVT_TREE_KEY_DOWN, [&](wxTreeEvent& event) {
        const int key = event.GetKeyCode();
        // Delete, keypad Delete and Backspace remove the selection; other keys are skipped on to
        // the tree's default handling.
        if (key == WXK_DELETE || key == WXK_NUMPAD_DELETE || key == WXK_BACK)
        {
            core.DeleteKey();
            selectionChanged();
        }
        else
            event.Skip();
    });
    control->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [&](wxTreeEvent& event) {
        // Selects the clicked item first, so that the core's selected kind, and with it the menu,
        // apply to that item.
        control->SelectItem(event.GetItem());
        const int kind = core.GetSelectedKind();
        if (kind == TreeNodeDirectory || kind == TreeNodeDirectoryFeed)
        {
            // The menu is owned here and freed after PopupMenu returns; its choice propagates up
            // as a wxEVT_MENU to the dialog's handler below.
            std::unique_ptr<wxMenu> menu(MakeNodeMenu(kind));
            control->PopupMenu(menu.get());
        }
        selectionChanged();
    });
    dialog.Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
        // FromWxId turns the toolkit id back into a command number; any other id is skipped on so
        // that other handlers can take it.
        switch (FromWxId(event.GetId()))
        {
        case kTreeRefreshDirectory:
            core.Refresh();
            break;
        case kTreeRemoveDirectory:
            core.RemoveDirectory();
            break;
        case kTreeSubscribeNow:
            core.Subscribe();
            break;
        case kTreeViewSource:
            core.ViewSource();
            break;
        default:
            event.Skip();
            return;
        }
        selectionChanged();
    });

    // The core fills the tree before the first button-state pass and before the modal run.
    core.Open();
    selectionChanged();
    const int result = dialog.ShowModal();
    // Cancel leaves Close uncalled, so the directory list is not written.
    if (result == wxID_OK)
        core.Close();
    // The handlers above use the core and the port, which go before the dialog's windows do.
    control->SetEvtHandlerEnabled(false);
    dialog.SetEvtHandlerEnabled(false);
    return result;
}
