/*
 * Adds script commands that drive the preferences sheet: waiting for it, choosing a page by its
 * tree text, setting and clicking controls of the page in front, sending keys, dumping its state
 * as JSON and taking a screenshot. Every command except "wait prefs" starts with ShownSheet and
 * returns Wait while no window is shown or its sheet is hidden, so a script can issue them right
 * after opening the preferences. Controls are looked up only on the page in front through
 * ActivePage and PageControl. A "select prefs pages" must therefore come before setting or
 * clicking controls that belong to another page.
 */
#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/core/testhook/CJsonWriter.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/preferences/CPreferencesWindow.h"
#include "ui/wx/preferences/CPromptUserPassDlg.h"
#include "ui/wx/preferences/CPropPageFrameTab.h"
#include "ui/wx/testhook/ScriptControls.h"

#include <wx/listctrl.h>

namespace
{

using Arguments = CScriptCommands::Arguments;

CTreePropSheet* ShownSheet()
{
    // Null both when no preferences window is shown and when the window exists but its sheet is
    // hidden, so callers wait in either case.
    CPreferencesWindow* window = CPreferencesWindow::GetShown();
    return window != nullptr && window->GetSheet().IsShown() ? &window->GetSheet() : nullptr;
}

// The window of the page in front (null for a node without a page).
wxWindow* ActivePage(CTreePropSheet& sheet)
{
    // GetNodeFrame may give null for the current node, which is how a node without a page yields
    // null here.
    CPropPageFrameTab* frame = sheet.GetNodeFrame(sheet.GetCurrentNode());
    return frame != nullptr ? frame->GetPage() : nullptr;
}

// The named control of the page in front given as the first argument.
wxWindow* PageControl(CTreePropSheet& sheet, const Arguments& arguments, CScriptResult& failure)
{
    wxWindow* page = ActivePage(sheet);
    if (page == nullptr)
    {
        // Fails instead of waiting, since a shown sheet whose current node has no page will not
        // change by waiting.
        failure = CScriptResult::Fail("no page in front");
        return nullptr;
    }
    // ArgumentControl takes the control name from the arguments and fills `failure` itself when
    // the name is missing or unknown.
    return ArgumentControl(*page, arguments, failure);
}

std::string DumpSheet(CTreePropSheet& sheet)
{
    CJsonWriter json;
    json.BeginObject();
    json.Key("title").String(ToStdUtf8(sheet.GetTitle()));
    const wxSize size = sheet.GetSize();
    json.Key("width").Number(static_cast<std::int64_t>(size.x));
    json.Key("height").Number(static_cast<std::int64_t>(size.y));
    json.Key("nodes").BeginArray();
    // Nodes are written in the sheet's order, so an entry's array position is the index that
    // "node" below and NodeByText use.
    for (const CPageTreeNode& node : sheet.GetNodes())
        json.BeginObject()
            .Key("text")
            .String(node.text.GetString())
            .Key("depth")
            .Number(static_cast<std::int64_t>(node.depth))
            .Key("page")
            .Number(static_cast<std::int64_t>(node.page))
            .EndObject();
    json.EndArray();
    // "node" is the index into the nodes array, while "page" is the sheet's active page number,
    // which the nodes' own "page" values refer to.
    json.Key("node").Number(static_cast<std::int64_t>(sheet.GetCurrentNode()));
    json.Key("page").Number(static_cast<std::int64_t>(sheet.GetActivePage()));
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* page = ActivePage(sheet);
    // The focused control is named relative to the page in front; with no focus or no page the key
    // is an empty string.
    json.Key("focus").String(focus != nullptr && page != nullptr ? ScriptControlName(*page, *focus)
                                                                 : std::string());
    json.Key("fields").BeginObject();
    if (page != nullptr)
        WriteScriptControls(json, *page);
    json.EndObject();
    // WriteWindowTexts adds its keys to the outer object, so it must run before the closing
    // EndObject.
    WriteWindowTexts(json, sheet);
    json.EndObject();
    return json.GetText();
}

// Linear search in which the first equal text wins, so with duplicate labels the earlier node is
// chosen; gives -1 when none matches.
int NodeByText(CTreePropSheet& sheet, const std::string& text)
{
    const std::vector<CPageTreeNode>& nodes = sheet.GetNodes();
    for (std::size_t node = 0; node < nodes.size(); ++node)
    {
        if (nodes[node].text.Equals(text.c_str()))
            return static_cast<int>(node);
    }
    return -1;
}

} // namespace

// The commands wait for the sheet to be shown.
void RegisterPreferencesScriptCommands(CScriptCommands& commands)
{
    commands.Register("wait prefs", [](CScriptContext&, const Arguments&) {
        return ShownSheet() != nullptr ? CScriptResult::Done() : CScriptResult::Wait();
    });

    // The page (or node) with that text, as a click in the sheet's tree of pages chooses it.
    commands.Register("select prefs pages", [](CScriptContext&, const Arguments& arguments) {
        CTreePropSheet* sheet = ShownSheet();
        if (sheet == nullptr)
            return CScriptResult::Wait();
        // A missing argument is treated like an unmatched text and fails with "no page " and
        // nothing after it.
        const int node = arguments.empty() ? -1 : NodeByText(*sheet, arguments[0]);
        if (node < 0)
            return CScriptResult::Fail("no page " + (arguments.empty() ? std::string() : arguments[0]));
        sheet->SelectNode(node);
        // SelectNode may leave the current node unchanged, so success is read back from the sheet
        // rather than assumed.
        return sheet->GetCurrentNode() == node ? CScriptResult::Done()
                                               : CScriptResult::Fail("the page in front stayed");
    });

    // set prefs <control> [value]: a missing value is passed as an empty string, so the control is
    // set to empty instead of the command failing.
    commands.Register("set prefs", [](CScriptContext&, const Arguments& arguments) {
        CTreePropSheet* sheet = ShownSheet();
        if (sheet == nullptr)
            return CScriptResult::Wait();
        CScriptResult failure;
        wxWindow* control = PageControl(*sheet, arguments, failure);
        if (control == nullptr)
            return failure;
        // SetControlAsUser reports failure as text; an empty string means the value was taken.
        const std::string error =
            SetControlAsUser(control, arguments.size() > 1 ? arguments[1] : std::string());
        return error.empty() ? CScriptResult::Done() : CScriptResult::Fail(arguments[0] + ": " + error);
    });

    // key prefs <list> delete: the Delete key on a list of the page in front; key prefs ctrl-tab
    // (or ctrl-shift-tab): to the next (previous) page, on the sheet.
    commands.Register("key prefs", [](CScriptContext&, const Arguments& arguments) {
        CTreePropSheet* sheet = ShownSheet();
        if (sheet == nullptr)
            return CScriptResult::Wait();
        // The delete form is tested first, so any first argument followed by "delete" is treated
        // as a list name.
        if (arguments.size() > 1 && arguments[1] == "delete")
        {
            CScriptResult failure;
            wxWindow* control = PageControl(*sheet, arguments, failure);
            auto* list = dynamic_cast<wxListCtrl*>(control);
            // Keeps the lookup's own failure when no control was found, and otherwise reports that
            // the named control is not a list.
            if (list == nullptr)
                return control == nullptr ? failure : CScriptResult::Fail(arguments[0] + " is no list");
            // The Delete key is delivered as a list key-down event with m_code set, through the
            // list's own handlers.
            wxListEvent pressed(wxEVT_LIST_KEY_DOWN, list->GetId());
            pressed.m_code = WXK_DELETE;
            pressed.SetEventObject(list);
            list->ProcessWindowEvent(pressed);
            return CScriptResult::Done();
        }
        if (arguments.empty() || (arguments[0] != "ctrl-tab" && arguments[0] != "ctrl-shift-tab"))
            return CScriptResult::Fail(
                "usage: key prefs <list> delete, or key prefs ctrl-tab|ctrl-shift-tab");
        // Ctrl-Tab goes to the sheet as a char-hook event, with Shift held only for
        // "ctrl-shift-tab", so the sheet's page switching sees it before any control does.
        wxKeyEvent pressed(wxEVT_CHAR_HOOK);
        pressed.m_keyCode = WXK_TAB;
        pressed.SetControlDown(true);
        pressed.SetShiftDown(arguments[0] == "ctrl-shift-tab");
        pressed.SetEventObject(sheet);
        sheet->ProcessWindowEvent(pressed);
        return CScriptResult::Done();
    });

    // click prefs ok: the sheet's OK (it stays when a page holds a value it cannot take); any other
    // name: that button of the page in front.
    commands.Register("click prefs", [](CScriptContext&, const Arguments& arguments) {
        CTreePropSheet* sheet = ShownSheet();
        if (sheet == nullptr)
            return CScriptResult::Wait();
        if (!arguments.empty() && arguments[0] == "ok")
        {
            // Returns Done whether or not the sheet closes, since TryOk may keep it open when a
            // page refuses its value; a later dump shows which happened.
            sheet->TryOk();
            return CScriptResult::Done();
        }
        CScriptResult failure;
        wxWindow* control = PageControl(*sheet, arguments, failure);
        // With no arguments, PageControl supplies the failure before arguments[0] is read.
        return control == nullptr ? failure : ClickButton(control, arguments[0]);
    });

    // The sheet's nodes, the page in front with its fields, and the focus.
    commands.Register("dump prefs", [](CScriptContext&, const Arguments& arguments) {
        CTreePropSheet* sheet = ShownSheet();
        if (sheet == nullptr)
            return CScriptResult::Wait();
        // The dump is written only once the sheet is shown; until then the command waits.
        return WriteScriptFile(arguments, DumpSheet(*sheet));
    });

    commands.Register("shot prefs", [](CScriptContext& context, const Arguments& arguments) {
        CTreePropSheet* sheet = ShownSheet();
        if (sheet == nullptr)
            return CScriptResult::Wait();
        if (arguments.empty())
            return CScriptResult::Fail("no file");
        // SaveSettledShot takes the sheet's rectangle on the screen.
        return SaveSettledShot(context, sheet->GetScreenRect(), arguments[0]);
    });
}
