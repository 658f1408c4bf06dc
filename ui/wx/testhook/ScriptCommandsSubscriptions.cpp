#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/core/testhook/CJsonWriter.h"
#include "ui/wx/browser/CWxBrowserPane.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/frame/CMainFrame.h"
#include "ui/wx/items/CQuenlarkView.h"
#include "ui/wx/tree/CTreeViewEx.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <cstdlib>

namespace
{

using Arguments = std::vector<std::string>;

// The modal dialog's control named "ID" and the number, searched through all its children.
wxWindow* FindNamedControl(wxWindow* parent, const wxString& name)
{
    for (wxWindow* child : parent->GetChildren())
    {
        if (child->GetName() == name)
            return child;
        if (wxWindow* found = FindNamedControl(child, name))
            return found;
    }
    return nullptr;
}

void WriteControls(CJsonWriter& json, wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren())
    {
        const wxString name = child->GetName();
        if (name.StartsWith("ID"))
        {
            json.Key(ToStdUtf8(name.Mid(2))).BeginObject();
            if (auto* combo = dynamic_cast<wxComboBox*>(child))
            {
                json.Key("text").String(ToStdUtf8(combo->GetValue())).Key("items").BeginArray();
                for (unsigned n = 0; n < combo->GetCount(); ++n)
                    json.String(ToStdUtf8(combo->GetString(n)));
                json.EndArray();
            }
            else if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                json.Key("text").String(ToStdUtf8(text->GetValue()));
            else if (auto* choice = dynamic_cast<wxChoice*>(child))
            {
                json.Key("text").String(ToStdUtf8(choice->GetStringSelection())).Key("items").BeginArray();
                for (unsigned n = 0; n < choice->GetCount(); ++n)
                    json.String(ToStdUtf8(choice->GetString(n)));
                json.EndArray();
            }
            else if (auto* check = dynamic_cast<wxCheckBox*>(child))
                json.Key("checked").Bool(check->GetValue());
            json.Key("focused").Bool(wxWindow::FindFocus() == child);
            json.EndObject();
        }
        WriteControls(json, child);
    }
}

} // namespace

void RegisterSubscriptionScriptCommands(CScriptCommands& commands)
{
    // modal-set <control> <value>: waits for a modal dialog and sets its control "ID<control>" (a
    // text, a list entry by its text, a check box by 1 or 0).
    commands.Register("modal-set", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.size() < 2)
            return CScriptResult::Fail("usage: modal-set <control> <value>");
        wxDialog* dialog = FindModalDialog();
        if (dialog == nullptr)
            return CScriptResult::Wait();
        wxWindow* control = FindNamedControl(dialog, ToWx("ID" + arguments[0]));
        if (control == nullptr)
            return CScriptResult::Fail("no control " + arguments[0]);
        return SetDialogControl(control, arguments[1]);
    });

    // modal-press <ok|cancel>: waits for a modal dialog and clicks the button, so that the dialog's
    // own checks run (unlike "dialog", which ends it).
    commands.Register("modal-press", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.empty() || (arguments[0] != "ok" && arguments[0] != "cancel"))
            return CScriptResult::Fail("modal-press ok or cancel");
        wxDialog* dialog = FindModalDialog();
        if (dialog == nullptr)
            return CScriptResult::Wait();
        const int id = arguments[0] == "ok" ? wxID_OK : wxID_CANCEL;
        auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
        if (button == nullptr)
            return CScriptResult::Fail("the dialog has no such button");
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        return CScriptResult::DoneThenYield();
    });

    // modal-dump <file>: waits for a modal dialog; its caption and named controls as JSON.
    commands.Register("modal-dump", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no file");
        wxDialog* dialog = FindModalDialog();
        if (dialog == nullptr)
            return CScriptResult::Wait();
        CJsonWriter json;
        json.BeginObject().Key("title").String(ToStdUtf8(dialog->GetTitle())).Key("controls").BeginObject();
        WriteControls(json, dialog);
        json.EndObject().EndObject();
        if (!WriteScriptOutput(arguments[0], json.GetText()))
            return CScriptResult::Fail("cannot write " + arguments[0]);
        return CScriptResult::Done();
    });

    // tree-command-after <path> <command>: the tree's context command on the node, run after this
    // script step.
    commands.Register("tree-command-after", [](CScriptContext& context, const Arguments& arguments) {
        char* end = nullptr;
        const unsigned long command = arguments.size() < 2 ? 0 : std::strtoul(arguments[1].c_str(), &end, 10);
        if (command == 0 || *end != '\0')
            return CScriptResult::Fail("usage: tree-command-after <path> <command>");
        CTreeViewEx* view = context.frame->GetTreeView();
        const TreeItem item = FindTreeNodeByPath(view->GetPort(), arguments[0]);
        if (view->GetCore().OnContextMenu(item).menu == 0)
            return CScriptResult::Fail("no menu on " + arguments[0]);
        context.frame->CallAfter(
            [view, command]() { view->GetCore().OnCommand(static_cast<unsigned>(command)); });
        return CScriptResult::Done();
    });

    // focus-item-list: the keyboard focus goes to the item list (the frame's Delete then acts on it).
    commands.Register("focus-item-list", [](CScriptContext& context, const Arguments&) {
        context.frame->GetItemList()->SetFocus();
        return CScriptResult::Done();
    });

    // wait-title <text> [seconds]: the browser pane's page has that title (a written page's source is
    // known before the view has loaded it, its title only after).
    commands.Register("wait-title", [](CScriptContext& context, const Arguments& arguments) {
        if (arguments.empty())
            return CScriptResult::Fail("no title");
        return context.frame->GetBrowserPane()->GetPageTitle().Equals(arguments[0].c_str())
                   ? CScriptResult::Done()
                   : CScriptResult::Wait();
    });

    // send-after <message> [text]: a frame message with a text, sent after this script step.
    commands.Register("send-after", [](CScriptContext& context, const Arguments& arguments) {
        long message = 0;
        if (arguments.empty() || !ReadNumber(arguments[0], message))
            return CScriptResult::Fail("usage: send-after <message> [text]");
        const CUtf8String text(arguments.size() > 1 ? arguments[1].c_str() : "");
        CMainFrame* frame = context.frame;
        frame->CallAfter([frame, message, text]() {
            frame->GetCore().GetRouter().Send(static_cast<unsigned>(message), 0, 0, text);
        });
        return CScriptResult::Done();
    });
}
