/*
 * Registers the main frame's script commands and defines ReadNumber and FindTreeNodeByPath, which
 * the directory and download commands use as well. Every command reaches the UI through
 * context.frame. A wait command tests a frame condition and returns Wait until it holds. Other
 * commands act at once, or defer their action with CallAfter when it may start a modal dialog or a
 * menu loop, so the step can report Done first. OnTreeNode gathers the shared path lookup and its
 * failures for commands that act on one tree node.
 */
#include "ui/wx/testhook/ScriptCommands.h"

#include "foundation/messaging/FrameMessages.h"
#include "ui/core/frame/TreeLabels.h"
#include "ui/wx/browser/CWxBrowserPane.h"
#include "ui/wx/frame/CMainFrame.h"
#include "ui/wx/frame/CXStatusBar.h"
#include "ui/wx/items/CQuenlarkView.h"
#include "ui/wx/tree/CTreeViewEx.h"
#include "ui/wx/tree/CWxTreePort.h"

#include <cstdlib>

namespace
{

using Arguments = CScriptCommands::Arguments;

} // namespace

// Base 0 lets strtol read "0x10" as 16 and "010" as 8, and it skips leading spaces. Trailing text
// such as "12a" leaves end on 'a' and fails, and an empty string fails on its own.
bool ReadNumber(const std::string& text, long& out)
{
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 0);
    return !text.empty() && end != nullptr && *end == '\0';
}

// Splits the path at '/' and matches each part among the children of the node matched before it,
// starting with the roots. A label matches when it equals the part, either as shown or as
// BareFeedTitle reduces it. The first matching sibling wins, and a part with no match gives
// kNoTreeItem.
TreeItem FindTreeNodeByPath(const ITreePort& tree, const std::string& path)
{
    TreeItem parent = kNoTreeItem;
    std::size_t start = 0;
    // The test uses <= so the part after the last slash is still searched even when empty. "A/"
    // therefore looks for a child of A with an empty label.
    while (start <= path.size())
    {
        const std::size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        TreeItem found = kNoTreeItem;
        for (TreeItem item = parent == kNoTreeItem ? tree.GetRootItem() : tree.GetChildItem(parent);
             item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
        {
            const CUtf8String label = tree.GetItemText(item);
            if (label.Equals(part.c_str()) || BareFeedTitle(label).Equals(part.c_str()))
            {
                found = item;
                break;
            }
        }
        if (found == kNoTreeItem)
            return kNoTreeItem;
        parent = found;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parent;
}

namespace
{

// Shared by the commands that act on one named node. A missing path or node fails the step before
// action runs.
CScriptResult OnTreeNode(CScriptContext& context, const Arguments& arguments,
                         const std::function<void(CWxTreePort& tree, TreeItem item)>& action)
{
    if (arguments.empty())
        return CScriptResult::Fail("no path");
    CWxTreePort& tree = context.frame->GetTreePort();
    const TreeItem item = FindTreeNodeByPath(tree, arguments[0]);
    if (item == kNoTreeItem)
        return CScriptResult::Fail("no node " + arguments[0]);
    action(tree, item);
    return CScriptResult::Done();
}

} // namespace

void RegisterFrameScriptCommands(CScriptCommands& commands)
{
    commands.Register("wait frame idle", [](CScriptContext& context, const Arguments&) {
        // The wait ends only once the frame core reports IsRefreshIdle.
        return context.frame->GetCore().IsRefreshIdle() ? CScriptResult::Done() : CScriptResult::Wait();
    });

    commands.Register("wait frame message", [](CScriptContext& context, const Arguments& arguments) {
        long message = 0;
        if (arguments.empty() || !ReadNumber(arguments[0], message))
            return CScriptResult::Fail("no message number");
        // Any message in context.messages with that number ends the wait. Entries are not filtered
        // by when they were recorded.
        for (const CScriptContext::Message& seen : context.messages)
        {
            if (seen.call.message == static_cast<unsigned>(message))
                return CScriptResult::Done();
        }
        return CScriptResult::Wait();
    });

    commands.Register("wait frame tree", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no path");
        // Waits until the whole path resolves, for nodes the tree adds later.
        return FindTreeNodeByPath(context.frame->GetTreePort(), arguments[0]) == kNoTreeItem
                   ? CScriptResult::Wait()
                   : CScriptResult::Done();
    });

    commands.Register("wait frame browser", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.size() < 2 || (arguments[0] != "page" && arguments[0] != "title"))
            return CScriptResult::Fail("usage: wait frame browser <page|title> <text>");
        CWxBrowserPane* browser = context.frame->GetBrowserPane();
        // A title must match exactly, while a page only needs its source to contain the text.
        if (arguments[0] == "title")
            return browser->GetPageTitle().Equals(arguments[1].c_str()) ? CScriptResult::Done()
                                                                        : CScriptResult::Wait();
        // A page other than the first blank one, loaded, whose source holds the text.
        if (browser->GetLoadedCount() < 2 || browser->IsBusy())
            return CScriptResult::Wait();
        CUtf8String source;
        browser->GetPageSource(source);
        return source.Contains(arguments[1].c_str()) ? CScriptResult::Done() : CScriptResult::Wait();
    });

    commands.Register("select frame tree", [](CScriptContext& context, const Arguments& arguments) {
        return OnTreeNode(context, arguments,
                          [](CWxTreePort& tree, TreeItem item) { tree.SelectItem(item); });
    });
    commands.Register("expand frame tree", [](CScriptContext& context, const Arguments& arguments) {
        return OnTreeNode(context, arguments,
                          [](CWxTreePort& tree, TreeItem item) { tree.Expand(item, TreeExpand::Expand); });
    });

    // As a click on the row: it is selected and the frame told.
    commands.Register("click frame items", [](CScriptContext& context, const Arguments& arguments) {
        long row = -1;
        // A row that SelectRow rejects fails the step before any message is sent.
        // WM_APP_ITEM_CLICKED goes out with no further parameters.
        if (arguments.empty() || !ReadNumber(arguments[0], row) ||
            !context.frame->GetItemList()->SelectRow(row))
            return CScriptResult::Fail("no such row");
        context.frame->GetCore().GetRouter().Send(FrameMessages::WM_APP_ITEM_CLICKED);
        return CScriptResult::Done();
    });

    // As a click on the status bar's feed picture (the button let go over it).
    commands.Register("click frame status", [](CScriptContext& context, const Arguments&) {
        wxWindow* picture = context.frame->GetXStatusBar()->GetStatePicture();
        wxMouseEvent click(wxEVT_LEFT_UP);
        click.SetEventObject(picture);
        // The release lands at the picture's centre; a 32 by 16 picture is hit at (16, 8).
        click.SetPosition(wxPoint(picture->GetSize().x / 2, picture->GetSize().y / 2));
        picture->ProcessWindowEvent(click);
        // The command is done, but the runner is asked to yield after it.
        return CScriptResult::DoneThenYield();
    });

    // A right click on the row, after this step: its menu runs a loop of its own while the script
    // goes on ("wait menu", "dump menu", "press app escape").
    commands.Register("menu frame items", [](CScriptContext& context, const Arguments& arguments) {
        long row = -1;
        CQuenlarkView* view = context.frame->GetItemList();
        wxRect rect;
        if (arguments.empty() || !ReadNumber(arguments[0], row) || row < 0 || row >= view->GetRowCount() ||
            !view->GetItemRect(row, rect))
            return CScriptResult::Fail("no such row");
        // Cleared before the deferred click, so a true value afterwards cannot come from an
        // earlier menu.
        context.menuOpened = false;
        // 40 pixels in from the row's left edge and halfway down it. A row rect of (0, 60, 300,
        // 20) gives (40, 70).
        const wxPoint point = rect.GetLeftTop() + wxPoint(40, rect.height / 2);
        view->CallAfter([view, point]() {
            wxMouseEvent click(wxEVT_RIGHT_DOWN);
            click.SetPosition(point);
            click.SetEventObject(view);
            view->ProcessWindowEvent(click);
        });
        return CScriptResult::Done();
    });

    commands.Register("focus frame items", [](CScriptContext& context, const Arguments&) {
        context.frame->GetItemList()->SetFocus();
        return CScriptResult::Done();
    });

    // Commands run after this script step: they may open a modal dialog, which later steps handle.
    commands.Register("command frame", [](CScriptContext& context, const Arguments& arguments) {
        long id = 0;
        if (arguments.empty() || !ReadNumber(arguments[0], id))
            return CScriptResult::Fail("no command number");
        // Availability is checked now, so an unavailable command fails the step instead of being
        // deferred and then ignored.
        const CCommandState state =
            context.frame->GetCore().GetCommands().GetState(static_cast<unsigned>(id));
        if (!state.enabled)
            return CScriptResult::Fail("command " + arguments[0] + " is not available");
        CMainFrame* frame = context.frame;
        frame->CallAfter([frame, id]() { frame->RunCommand(static_cast<unsigned>(id)); });
        return CScriptResult::Done();
    });
    commands.Register("command frame tree", [](CScriptContext& context, const Arguments& arguments) {
        long command = 0;
        // The command number must be positive. The path is resolved below, and OnContextMenu is
        // asked for the node's menu now, while the chosen command runs after this step.
        if (arguments.size() < 2 || !ReadNumber(arguments[1], command) || command <= 0)
            return CScriptResult::Fail("usage: command frame tree <path> <command>");
        CTreeViewEx* view = context.frame->GetTreeView();
        const TreeItem item = FindTreeNodeByPath(view->GetPort(), arguments[0]);
        if (view->GetCore().OnContextMenu(item).menu == 0)
            return CScriptResult::Fail("no menu on " + arguments[0]);
        context.frame->CallAfter(
            [view, command]() { view->GetCore().OnCommand(static_cast<unsigned>(command)); });
        return CScriptResult::Done();
    });

    // send: handled before the next step; post: after this step (it may open a modal dialog).
    commands.Register("send frame", [](CScriptContext& context, const Arguments& arguments) {
        long message = 0;
        long wParam = 0;
        // wParam and text are optional, and lParam is always 0. A wParam that is present but not a
        // number fails the step.
        if (arguments.empty() || !ReadNumber(arguments[0], message) ||
            (arguments.size() > 1 && !ReadNumber(arguments[1], wParam)))
            return CScriptResult::Fail("usage: send frame <message> [wParam] [text]");
        const CUtf8String text(arguments.size() > 2 ? arguments[2].c_str() : "");
        context.frame->GetCore().GetRouter().Send(static_cast<unsigned>(message), wParam, 0, text);
        return CScriptResult::Done();
    });
    commands.Register("post frame", [](CScriptContext& context, const Arguments& arguments) {
        long message = 0;
        if (arguments.empty() || !ReadNumber(arguments[0], message))
            return CScriptResult::Fail("usage: post frame <message> [text]");
        const CUtf8String text(arguments.size() > 1 ? arguments[1].c_str() : "");
        CMainFrame* frame = context.frame;
        // The lambda holds its own copy of text, because it runs after this step's arguments are
        // gone. A posted message always carries wParam 0.
        frame->CallAfter([frame, message, text]() {
            frame->GetCore().GetRouter().Send(static_cast<unsigned>(message), 0, 0, text);
        });
        return CScriptResult::Done();
    });

    commands.Register("set frame browser", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no address");
        context.frame->GetBrowserPane()->Navigate(CUtf8String(arguments[0].c_str()));
        return CScriptResult::Done();
    });

    commands.Register("resize frame", [](CScriptContext& context, const Arguments& arguments) {
        long width = 0;
        long height = 0;
        if (arguments.size() < 2 || !ReadNumber(arguments[0], width) || !ReadNumber(arguments[1], height))
            return CScriptResult::Fail("usage: resize frame <width> <height>");
        // Width and height are in pixels, and both arguments are required.
        context.frame->SetSize(static_cast<int>(width), static_cast<int>(height));
        return CScriptResult::Done();
    });

    // Once the window has shut down, the report says what could not be stopped.
    commands.Register("close frame", [](CScriptContext& context, const Arguments& arguments) {
        // The report name is kept even when no frame exists. Closing is deferred, so the step
        // returns Done before the frame shuts down.
        if (!arguments.empty())
            context.closeReport = arguments[0];
        if (context.frame != nullptr)
        {
            CMainFrame* frame = context.frame;
            frame->CallAfter([frame]() { frame->Close(); });
        }
        return CScriptResult::Done();
    });
}
