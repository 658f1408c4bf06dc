// The script commands of the modal dialogs: input into their controls by resource name ("ID1021"),
// their buttons, menus and keys, waiting for them to close, their state as JSON and their screenshot.

#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/core/testhook/CJsonWriter.h"
#include "ui/wx/common/CommandIds.h"
#include "ui/wx/common/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/xrc/xmlres.h>

namespace
{

using Arguments = std::vector<std::string>;

// The open dialog's control of that resource name; `failure` says why there is none.
wxWindow* DialogControl(const std::string& name, CScriptResult& failure)
{
    wxDialog* dialog = FindModalDialog();
    if (dialog == nullptr)
    {
        failure = CScriptResult::Wait();
        return nullptr;
    }
    wxWindow* control = dialog->FindWindow(XRCID(name.c_str()));
    if (control == nullptr)
        failure = CScriptResult::Fail("the dialog has no control " + name);
    return control;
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

void WriteTree(CJsonWriter& json, wxTreeCtrl* tree, const wxTreeItemId& parent)
{
    json.BeginArray();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
         item = tree->GetNextChild(parent, cookie))
    {
        json.BeginObject()
            .Key("label")
            .String(ToStdUtf8(tree->GetItemText(item)))
            .Key("expanded")
            .Bool(tree->IsExpanded(item))
            .Key("selected")
            .Bool(tree->IsSelected(item))
            .Key("children");
        WriteTree(json, tree, item);
        json.EndObject();
    }
    json.EndArray();
}

void WriteControl(CJsonWriter& json, wxWindow* control)
{
    json.BeginObject().Key("enabled").Bool(control->IsEnabled());
    if (auto* text = dynamic_cast<wxTextCtrl*>(control))
        json.Key("value").String(ToStdUtf8(text->GetValue()));
    else if (auto* check = dynamic_cast<wxCheckBox*>(control))
        json.Key("value").Bool(check->GetValue());
    else if (auto* date = dynamic_cast<wxDatePickerCtrl*>(control))
        json.Key("value").String(date->GetValue().IsValid() ? ToStdUtf8(date->GetValue().FormatISODate())
                                                            : "");
    else if (auto* choice = dynamic_cast<wxChoice*>(control))
    {
        json.Key("selection")
            .Number(static_cast<std::int64_t>(choice->GetSelection()))
            .Key("items")
            .BeginArray();
        for (unsigned n = 0; n < choice->GetCount(); ++n)
            json.String(ToStdUtf8(choice->GetString(n)));
        json.EndArray();
    }
    else if (auto* list = dynamic_cast<wxListCtrl*>(control))
    {
        json.Key("rows").BeginArray();
        for (long row = 0; row < list->GetItemCount(); ++row)
        {
            json.BeginObject().Key("checked").Bool(list->IsItemChecked(row)).Key("texts").BeginArray();
            for (int column = 0; column < list->GetColumnCount(); ++column)
                json.String(ToStdUtf8(list->GetItemText(row, column)));
            json.EndArray().EndObject();
        }
        json.EndArray();
    }
    else if (auto* tree = dynamic_cast<wxTreeCtrl*>(control))
    {
        json.Key("tree");
        WriteTree(json, tree, tree->GetRootItem());
    }
    json.EndObject();
}

void WriteControls(CJsonWriter& json, wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren())
    {
        const std::string name = ToStdUtf8(child->GetName());
        if (name.rfind("ID", 0) == 0)
        {
            json.Key(name);
            WriteControl(json, child);
        }
        WriteControls(json, child);
    }
}

} // namespace

void RegisterOpmlScriptCommands(CScriptCommands& commands)
{
    // dialog-set <control> <value>: a text, a check box (0 or 1), a date ("YYYY-MM-DD") or a choice
    // (its text) of the open dialog.
    commands.Register("dialog-set", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.size() < 2)
            return CScriptResult::Fail("usage: dialog-set <control> <value>");
        CScriptResult failure;
        wxWindow* control = DialogControl(arguments[0], failure);
        if (control == nullptr)
            return failure;
        return SetDialogControl(control, arguments[1]);
    });

    // dialog-click <control>: a button of the open dialog, as a click.
    commands.Register("dialog-click", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("usage: dialog-click <button>");
        CScriptResult failure;
        auto* button = dynamic_cast<wxButton*>(DialogControl(arguments[0], failure));
        if (button == nullptr)
            return failure.kind == CScriptResult::Kind::Wait
                       ? failure
                       : CScriptResult::Fail(arguments[0] + " is no button");
        if (!button->IsEnabled())
            return CScriptResult::Fail(arguments[0] + " is disabled");
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        return CScriptResult::DoneThenYield();
    });

    // dialog-check <list> <row> <0|1>: a row's check box.
    commands.Register("dialog-check", [](CScriptContext&, const Arguments& arguments) {
        long row = -1;
        if (arguments.size() < 3 || !ReadNumber(arguments[1], row))
            return CScriptResult::Fail("usage: dialog-check <list> <row> <0|1>");
        CScriptResult failure;
        auto* list = dynamic_cast<wxListCtrl*>(DialogControl(arguments[0], failure));
        if (list == nullptr)
            return failure.kind == CScriptResult::Kind::Wait
                       ? failure
                       : CScriptResult::Fail(arguments[0] + " is no list");
        if (row < 0 || row >= list->GetItemCount())
            return CScriptResult::Fail("no row " + arguments[1]);
        list->CheckItem(row, arguments[2] == "1");
        return CScriptResult::Done();
    });

    // dialog-select <tree> <path>: a tree node by its labels, "a/b".
    commands.Register("dialog-select", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.size() < 2)
            return CScriptResult::Fail("usage: dialog-select <tree> <path>");
        CScriptResult failure;
        auto* tree = dynamic_cast<wxTreeCtrl*>(DialogControl(arguments[0], failure));
        if (tree == nullptr)
            return failure.kind == CScriptResult::Kind::Wait
                       ? failure
                       : CScriptResult::Fail(arguments[0] + " is no tree");
        const wxTreeItemId item = FindTreeLabelPath(tree, arguments[1]);
        if (!item.IsOk())
            return CScriptResult::Fail("no node " + arguments[1]);
        tree->SelectItem(item);
        return CScriptResult::Done();
    });

    // dialog-key <tree> delete: the Delete key on a tree of the open dialog.
    commands.Register("dialog-key", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.size() < 2 || arguments[1] != "delete")
            return CScriptResult::Fail("usage: dialog-key <tree> delete");
        CScriptResult failure;
        auto* tree = dynamic_cast<wxTreeCtrl*>(DialogControl(arguments[0], failure));
        if (tree == nullptr)
            return failure.kind == CScriptResult::Kind::Wait
                       ? failure
                       : CScriptResult::Fail(arguments[0] + " is no tree");
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_DELETE;
        wxTreeEvent event(wxEVT_TREE_KEY_DOWN, tree, wxTreeItemId());
        event.SetKeyEvent(key);
        tree->ProcessWindowEvent(event);
        return CScriptResult::Done();
    });

    // dialog-command <number>: a command of the open dialog's context menu.
    commands.Register("dialog-command", [](CScriptContext&, const Arguments& arguments) {
        long id = 0;
        if (arguments.empty() || !ReadNumber(arguments[0], id))
            return CScriptResult::Fail("usage: dialog-command <number>");
        wxDialog* dialog = FindModalDialog();
        if (dialog == nullptr)
            return CScriptResult::Wait();
        wxCommandEvent command(wxEVT_MENU, ToWxId(static_cast<unsigned>(id)));
        command.SetEventObject(dialog);
        dialog->ProcessWindowEvent(command);
        return CScriptResult::Done();
    });

    // wait-dialog-closed [seconds]: no modal dialog is open and the dialog's own event loop has
    // ended, so the command that opened it has finished what it does after the dialog.
    commands.Register("wait-dialog-closed", [](CScriptContext&, const Arguments&) {
        const wxEventLoopBase* active = wxEventLoopBase::GetActive();
        const bool inMainLoop = active == nullptr || active->IsMain();
        return FindModalDialog() == nullptr && inMainLoop ? CScriptResult::Done() : CScriptResult::Wait();
    });

    // wait-dialog <title> [seconds]: the innermost modal dialog has that title (one dialog may open
    // another a while after a click, when its work is done).
    commands.Register("wait-dialog", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no title");
        const wxDialog* dialog = FindModalDialog();
        return dialog != nullptr && ToUtf8(dialog->GetTitle()).Equals(arguments[0].c_str())
                   ? CScriptResult::Done()
                   : CScriptResult::Wait();
    });

    // dialog-dump <file>: the open dialog's title and its named controls as JSON.
    commands.Register("dialog-dump", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no file");
        wxDialog* dialog = FindModalDialog();
        if (dialog == nullptr)
            return CScriptResult::Wait();
        CJsonWriter json;
        json.BeginObject().Key("title").String(ToStdUtf8(dialog->GetTitle())).Key("controls").BeginObject();
        WriteControls(json, dialog);
        json.EndObject().EndObject();
        return WriteScriptOutput(arguments[0], json.GetText())
                   ? CScriptResult::Done()
                   : CScriptResult::Fail("cannot write " + arguments[0]);
    });

    // dialog-shot <file>: a PNG of the open dialog as it is on the screen, once two captures in a
    // row are alike.
    commands.Register("dialog-shot", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no file");
        wxDialog* dialog = FindModalDialog();
        if (dialog == nullptr || !dialog->IsShownOnScreen())
            return CScriptResult::Wait();
        return SaveSettledShot(context, dialog->GetScreenRect(), arguments[0]);
    });
}
