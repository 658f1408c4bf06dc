// The script commands of the modal dialogs (the innermost one shown): input into their named
// controls, their buttons, menus and keys, waiting for them, their state as JSON and their
// screenshot; and the answers of the message boxes and file dialogs to come.

#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/testhook/CJsonWriter.h"
#include "ui/wx/common/CommandIds.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/testhook/ScriptControls.h"

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

namespace
{

using Arguments = CScriptCommands::Arguments;

// The innermost modal dialog's control named by the first argument; Wait while no dialog is open.
wxWindow* DialogControl(const Arguments& arguments, CScriptResult& failure)
{
    wxDialog* dialog = FindModalDialog();
    if (dialog == nullptr)
    {
        failure = CScriptResult::Wait();
        return nullptr;
    }
    return ArgumentControl(*dialog, arguments, failure);
}

// The control as a `Control`, or null with the failure: Wait, no such control, or another kind.
template <typename Control>
Control* DialogControlOf(const Arguments& arguments, CScriptResult& failure, const char* kind)
{
    wxWindow* window = DialogControl(arguments, failure);
    auto* control = dynamic_cast<Control*>(window);
    if (window != nullptr && control == nullptr)
        failure = CScriptResult::Fail(arguments[0] + " is no " + kind);
    return control;
}

int AnswerCode(const std::string& answer)
{
    if (answer == "yes")
        return kMessageBoxResultYes;
    if (answer == "no")
        return kMessageBoxResultNo;
    if (answer == "cancel")
        return kMessageBoxResultCancel;
    return answer == "ok" ? kMessageBoxResultOk : 0;
}

// A tree item by its labels from the top level, "a/b/c".
wxTreeItemId FindTreeLabelPath(wxTreeCtrl* tree, const std::string& path)
{
    wxTreeItemId parent = tree->GetRootItem();
    std::size_t start = 0;
    while (parent.IsOk() && start <= path.size())
    {
        const std::size_t slash = path.find('/', start);
        const wxString part =
            ToWx(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        wxTreeItemIdValue cookie;
        wxTreeItemId found;
        for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
             item = tree->GetNextChild(parent, cookie))
        {
            if (tree->GetItemText(item) == part)
            {
                found = item;
                break;
            }
        }
        parent = found;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parent;
}

// The action on the node of a dialog's tree: arguments <tree> <path>.
CScriptResult OnTreeNode(const Arguments& arguments,
                         const std::function<void(wxTreeCtrl* tree, const wxTreeItemId& item)>& action)
{
    if (arguments.size() < 2)
        return CScriptResult::Fail("usage: <verb> dialog <tree> <path>");
    CScriptResult failure;
    auto* tree = DialogControlOf<wxTreeCtrl>(arguments, failure, "tree");
    if (tree == nullptr)
        return failure;
    const wxTreeItemId item = FindTreeLabelPath(tree, arguments[1]);
    if (!item.IsOk())
        return CScriptResult::Fail("no node " + arguments[1]);
    action(tree, item);
    return CScriptResult::Done();
}

} // namespace

void RegisterDialogScriptCommands(CScriptCommands& commands)
{
    // wait dialog: one is open; wait dialog title <text>: the innermost has that title (one dialog
    // may open another a while after a click, when its work is done); wait dialog closed: none is
    // open and its own event loop has ended, so the command that opened it has finished what it
    // does after it.
    commands.Register("wait dialog", [](CScriptContext&, const Arguments& arguments) {
        const wxDialog* dialog = FindModalDialog();
        if (!arguments.empty() && arguments[0] == "closed")
        {
            const wxEventLoopBase* active = wxEventLoopBase::GetActive();
            const bool inMainLoop = active == nullptr || active->IsMain();
            return dialog == nullptr && inMainLoop ? CScriptResult::Done() : CScriptResult::Wait();
        }
        if (!arguments.empty() && arguments[0] == "title")
        {
            if (arguments.size() < 2)
                return CScriptResult::Fail("no title");
            return dialog != nullptr && ToUtf8(dialog->GetTitle()).Equals(arguments[1].c_str())
                       ? CScriptResult::Done()
                       : CScriptResult::Wait();
        }
        // wait dialog node <tree> <path>: the tree has that node (a branch filled once fetched).
        if (!arguments.empty() && arguments[0] == "node")
        {
            if (arguments.size() < 3 || dialog == nullptr)
                return arguments.size() < 3 ? CScriptResult::Fail("usage: wait dialog node <tree> <path>")
                                            : CScriptResult::Wait();
            const Arguments rest(arguments.begin() + 1, arguments.end());
            CScriptResult failure;
            auto* tree = DialogControlOf<wxTreeCtrl>(rest, failure, "tree");
            if (tree == nullptr)
                return failure;
            return FindTreeLabelPath(tree, rest[1]).IsOk() ? CScriptResult::Done() : CScriptResult::Wait();
        }
        return dialog != nullptr ? CScriptResult::Done() : CScriptResult::Wait();
    });

    commands.Register("set dialog", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.size() < 2)
            return CScriptResult::Fail("usage: set dialog <control> <value>");
        CScriptResult failure;
        wxWindow* control = DialogControl(arguments, failure);
        if (control == nullptr)
            return failure;
        const std::string error = SetControlAsUser(control, arguments[1]);
        return error.empty() ? CScriptResult::Done() : CScriptResult::Fail(arguments[0] + ": " + error);
    });

    // As the user's click, so that the dialog's own checks run (unlike "end dialog").
    commands.Register("click dialog", [](CScriptContext&, const Arguments& arguments) {
        CScriptResult failure;
        wxWindow* control = DialogControl(arguments, failure);
        if (control == nullptr)
            return failure;
        return ClickButton(control, arguments[0]);
    });

    // Ends the dialog with that result, as its own code would.
    commands.Register("end dialog", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.empty() || (arguments[0] != "ok" && arguments[0] != "cancel"))
            return CScriptResult::Fail("end dialog ok or cancel");
        wxDialog* dialog = FindModalDialog();
        if (dialog == nullptr)
            return CScriptResult::Wait();
        dialog->EndModal(arguments[0] == "ok" ? wxID_OK : wxID_CANCEL);
        return CScriptResult::DoneThenYield();
    });

    // A row's check box in a list.
    commands.Register("check dialog", [](CScriptContext&, const Arguments& arguments) {
        long row = -1;
        if (arguments.size() < 3 || !ReadNumber(arguments[1], row))
            return CScriptResult::Fail("usage: check dialog <list> <row> <0|1>");
        CScriptResult failure;
        auto* list = DialogControlOf<wxListCtrl>(arguments, failure, "list");
        if (list == nullptr)
            return failure;
        if (row < 0 || row >= list->GetItemCount())
            return CScriptResult::Fail("no row " + arguments[1]);
        list->CheckItem(row, arguments[2] == "1");
        return CScriptResult::Done();
    });

    // A tree's node by its labels, "a/b".
    commands.Register("select dialog", [](CScriptContext&, const Arguments& arguments) {
        return OnTreeNode(arguments,
                          [](wxTreeCtrl* tree, const wxTreeItemId& item) { tree->SelectItem(item); });
    });

    // The Delete key on a tree.
    commands.Register("key dialog", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.size() < 2 || arguments[1] != "delete")
            return CScriptResult::Fail("usage: key dialog <tree> delete");
        CScriptResult failure;
        auto* tree = DialogControlOf<wxTreeCtrl>(arguments, failure, "tree");
        if (tree == nullptr)
            return failure;
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_DELETE;
        wxTreeEvent event(wxEVT_TREE_KEY_DOWN, tree, wxTreeItemId());
        event.SetKeyEvent(key);
        tree->ProcessWindowEvent(event);
        return CScriptResult::Done();
    });

    // A command of the dialog's context menu.
    commands.Register("command dialog", [](CScriptContext&, const Arguments& arguments) {
        long id = 0;
        if (arguments.empty() || !ReadNumber(arguments[0], id))
            return CScriptResult::Fail("usage: command dialog <number>");
        wxDialog* dialog = FindModalDialog();
        if (dialog == nullptr)
            return CScriptResult::Wait();
        wxCommandEvent command(wxEVT_MENU, ToWxId(static_cast<unsigned>(id)));
        command.SetEventObject(dialog);
        dialog->ProcessWindowEvent(command);
        return CScriptResult::Done();
    });

    // The context menu of a tree's node, as a right click opens it, after this step: the menu runs a
    // loop of its own while the script goes on ("wait menu", "dump menu", "press app escape").
    commands.Register("menu dialog", [](CScriptContext& context, const Arguments& arguments) {
        context.menuOpened = false;
        return OnTreeNode(arguments, [](wxTreeCtrl* tree, const wxTreeItemId& item) {
            tree->CallAfter([tree, item]() {
                wxTreeEvent click(wxEVT_TREE_ITEM_RIGHT_CLICK, tree, item);
                tree->ProcessWindowEvent(click);
            });
        });
    });

    // wait menu: one has opened since the last "menu" command; wait menu closed: none is shown.
    commands.Register("wait menu", [](CScriptContext& context, const Arguments& arguments) {
        const bool reached =
            !arguments.empty() && arguments[0] == "closed" ? !context.menuShown : context.menuOpened;
        return reached ? CScriptResult::Done() : CScriptResult::Wait();
    });

    // The labels of the last menu that opened, and whether each item was enabled.
    commands.Register("dump menu", [](CScriptContext& context, const Arguments& arguments) {
        CJsonWriter json;
        json.BeginObject().Key("items").BeginArray();
        for (const std::string& label : context.lastMenu)
            json.String(label);
        json.EndArray().Key("enabled").BeginArray();
        for (bool enabled : context.lastMenuEnabled)
            json.Bool(enabled);
        json.EndArray().EndObject();
        return WriteScriptFile(arguments, json.GetText());
    });

    // The title and the named controls.
    commands.Register("dump dialog", [](CScriptContext&, const Arguments& arguments) {
        wxDialog* dialog = FindModalDialog();
        if (dialog == nullptr)
            return CScriptResult::Wait();
        CJsonWriter json;
        json.BeginObject().Key("title").String(ToStdUtf8(dialog->GetTitle())).Key("controls").BeginObject();
        WriteScriptControls(json, *dialog);
        json.EndObject().EndObject();
        return WriteScriptFile(arguments, json.GetText());
    });

    // As it is on the screen, once two captures in a row are alike.
    commands.Register("shot dialog", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no file");
        wxDialog* dialog = FindModalDialog();
        if (dialog == nullptr || !dialog->IsShownOnScreen())
            return CScriptResult::Wait();
        return SaveSettledShot(context, dialog->GetScreenRect(), arguments[0]);
    });

    // The answer of the next message box; none queued: OK, or No for a question.
    commands.Register("answer message-box", [](CScriptContext& context, const Arguments& arguments) {
        const int code = arguments.empty() ? 0 : AnswerCode(arguments[0]);
        if (code == 0)
            return CScriptResult::Fail("answer message-box yes, no, ok or cancel");
        context.prompts.QueueAnswer(code);
        return CScriptResult::Done();
    });

    // That many message boxes have been shown.
    commands.Register("wait message-box", [](CScriptContext& context, const Arguments& arguments) {
        long count = -1;
        if (arguments.empty() || !ReadNumber(arguments[0], count) || count < 0)
            return CScriptResult::Fail("wait message-box <count>");
        return context.prompts.GetShown().size() >= static_cast<std::size_t>(count) ? CScriptResult::Done()
                                                                                    : CScriptResult::Wait();
    });

    // How the next file dialog is answered: a path, or cancel.
    commands.Register("answer file-dialog", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("answer file-dialog with a path or cancel");
        context.fileDialogs.QueueAnswer(arguments[0] == "cancel" ? std::string() : arguments[0]);
        return CScriptResult::Done();
    });
}
