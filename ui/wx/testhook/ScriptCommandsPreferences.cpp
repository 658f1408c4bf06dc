#include "ui/wx/testhook/ScriptCommands.h"

#include "ui/core/testhook/CJsonWriter.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/preferences/CPreferencesWindow.h"
#include "ui/wx/preferences/CPromptUserPassDlg.h"
#include "ui/wx/preferences/CPropPageFrameTab.h"
#include "ui/wx/preferences/PrefControls.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <cstdlib>

namespace
{

using Arguments = std::vector<std::string>;

CTreePropSheet* ShownSheet()
{
    CPreferencesWindow* window = CPreferencesWindow::GetShown();
    return window != nullptr && window->GetSheet().IsShown() ? &window->GetSheet() : nullptr;
}

// The window of the page in front (null for a node without a page).
wxWindow* ActivePage(CTreePropSheet& sheet)
{
    CPropPageFrameTab* frame = sheet.GetNodeFrame(sheet.GetCurrentNode());
    return frame != nullptr ? frame->GetPage() : nullptr;
}

wxWindow* FindField(CTreePropSheet& sheet, const std::string& number)
{
    wxWindow* page = ActivePage(sheet);
    return page != nullptr ? page->FindWindow(ToWx("ID" + number)) : nullptr;
}

void WriteField(CJsonWriter& json, wxWindow* control)
{
    json.BeginObject().Key("enabled").Bool(control->IsEnabled());
    if (auto* text = dynamic_cast<wxTextCtrl*>(control))
        json.Key("text").String(ToStdUtf8(text->GetValue())).Key("editable").Bool(text->IsEditable());
    else if (auto* choice = dynamic_cast<wxChoice*>(control))
    {
        json.Key("selection").Number(static_cast<std::int64_t>(choice->GetSelection()));
        json.Key("text").String(ToStdUtf8(choice->GetStringSelection()));
        json.Key("items").BeginArray();
        for (unsigned n = 0; n < choice->GetCount(); ++n)
            json.String(ToStdUtf8(choice->GetString(n)));
        json.EndArray();
    }
    else if (auto* check = dynamic_cast<wxCheckBox*>(control))
        json.Key("checked").Bool(check->GetValue());
    else if (auto* radio = dynamic_cast<wxRadioButton*>(control))
        json.Key("checked").Bool(radio->GetValue());
    else if (auto* spin = dynamic_cast<wxSpinButton*>(control))
        json.Key("value").Number(static_cast<std::int64_t>(spin->GetValue()));
    else if (auto* picker = dynamic_cast<wxTimePickerCtrl*>(control))
    {
        int hour = 0;
        int minute = 0;
        int second = 0;
        picker->GetTime(&hour, &minute, &second);
        json.Key("text").String(ToStdUtf8(wxString::Format("%02d:%02d", hour, minute)));
    }
    else if (auto* list = dynamic_cast<wxListCtrl*>(control))
    {
        json.Key("items").BeginArray();
        for (long row = 0; row < list->GetItemCount(); ++row)
            json.String(ToStdUtf8(list->GetItemText(row)));
        json.EndArray();
        json.Key("selection")
            .Number(static_cast<std::int64_t>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)));
    }
    else if (auto* label = dynamic_cast<wxStaticText*>(control))
        json.Key("text").String(ToStdUtf8(label->GetLabelText()));
    json.EndObject();
}

void WriteFields(CJsonWriter& json, wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren())
    {
        const wxString name = child->GetName();
        if (name.StartsWith("ID"))
        {
            json.Key(ToStdUtf8(name.Mid(2)));
            WriteField(json, child);
        }
        WriteFields(json, child);
    }
}

std::string DumpSheet(CTreePropSheet& sheet)
{
    CJsonWriter json;
    json.BeginObject();
    json.Key("title").String(ToStdUtf8(sheet.GetTitle()));
    json.Key("nodes").BeginArray();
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
    json.Key("node").Number(static_cast<std::int64_t>(sheet.GetCurrentNode()));
    json.Key("page").Number(static_cast<std::int64_t>(sheet.GetActivePage()));
    wxWindow* focus = wxWindow::FindFocus();
    json.Key("focus").String(focus != nullptr ? ToStdUtf8(focus->GetName()) : std::string());
    json.Key("fields").BeginObject();
    if (wxWindow* page = ActivePage(sheet))
        WriteFields(json, page);
    json.EndObject();
    json.EndObject();
    return json.GetText();
}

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

void RegisterPreferencesScriptCommands(CScriptCommands& commands)
{
    // prefs-wait [seconds]: the Preferences sheet is shown.
    commands.Register("prefs-wait", [](CScriptContext&, const Arguments&) {
        return ShownSheet() != nullptr ? CScriptResult::Done() : CScriptResult::Wait();
    });

    // prefs-page <text>: chooses the page (or node) with that text, as a click in the tree does.
    commands.Register("prefs-page", [](CScriptContext&, const Arguments& arguments) {
        CTreePropSheet* sheet = ShownSheet();
        if (sheet == nullptr || arguments.empty())
            return CScriptResult::Fail("no sheet or no page");
        const int node = NodeByText(*sheet, arguments[0]);
        if (node < 0)
            return CScriptResult::Fail("no page " + arguments[0]);
        sheet->SelectNode(node);
        return sheet->GetCurrentNode() == node ? CScriptResult::Done()
                                               : CScriptResult::Fail("the page in front stayed");
    });

    // prefs-set <number> <value>: a field of the page in front (text, choice index, 0 or 1 for a
    // check, a radio button, a spin position, "hh:mm", a list row), set as the user would.
    commands.Register("prefs-set", [](CScriptContext&, const Arguments& arguments) {
        CTreePropSheet* sheet = ShownSheet();
        if (sheet == nullptr || arguments.empty())
            return CScriptResult::Fail("no sheet or no field");
        wxWindow* field = FindField(*sheet, arguments[0]);
        if (field == nullptr)
            return CScriptResult::Fail("no field " + arguments[0] + " on the page in front");
        return SetFieldAsUser(field, arguments.size() > 1 ? arguments[1] : std::string())
                   ? CScriptResult::Done()
                   : CScriptResult::Fail("field " + arguments[0] + " cannot be set");
    });

    // prefs-key <delete <list number>|ctrl-tab|ctrl-shift-tab>: a key as the user presses it.
    commands.Register("prefs-key", [](CScriptContext&, const Arguments& arguments) {
        CTreePropSheet* sheet = ShownSheet();
        if (sheet == nullptr || arguments.empty())
            return CScriptResult::Fail("no sheet or no key");
        if (arguments[0] == "delete" && arguments.size() > 1)
        {
            auto* list = dynamic_cast<wxListCtrl*>(FindField(*sheet, arguments[1]));
            if (list == nullptr)
                return CScriptResult::Fail("no list " + arguments[1]);
            wxListEvent pressed(wxEVT_LIST_KEY_DOWN, list->GetId());
            pressed.m_code = WXK_DELETE;
            pressed.SetEventObject(list);
            list->ProcessWindowEvent(pressed);
            return CScriptResult::Done();
        }
        if (arguments[0] != "ctrl-tab" && arguments[0] != "ctrl-shift-tab")
            return CScriptResult::Fail("unknown key " + arguments[0]);
        wxKeyEvent pressed(wxEVT_CHAR_HOOK);
        pressed.m_keyCode = WXK_TAB;
        pressed.SetControlDown(true);
        pressed.SetShiftDown(arguments[0] == "ctrl-shift-tab");
        pressed.SetEventObject(sheet);
        sheet->ProcessWindowEvent(pressed);
        return CScriptResult::Done();
    });

    // prefs-ok: the OK button (the sheet stays when a page holds a value it cannot take).
    commands.Register("prefs-ok", [](CScriptContext&, const Arguments&) {
        CTreePropSheet* sheet = ShownSheet();
        if (sheet == nullptr)
            return CScriptResult::Fail("no sheet");
        sheet->TryOk();
        return CScriptResult::Done();
    });

    // prefs-dump <file>: the sheet's nodes, the page in front with its fields, and the focus.
    commands.Register("prefs-dump", [](CScriptContext&, const Arguments& arguments) {
        CTreePropSheet* sheet = ShownSheet();
        if (sheet == nullptr || arguments.empty())
            return CScriptResult::Fail("no sheet or no file");
        return WriteScriptOutput(arguments[0], DumpSheet(*sheet))
                   ? CScriptResult::Done()
                   : CScriptResult::Fail("cannot write " + arguments[0]);
    });

    // prompt-fill <user> <password> [seconds]: waits for the credential prompt and types into it.
    commands.Register("prompt-fill", [](CScriptContext&, const Arguments& arguments) {
        if (arguments.size() < 2)
            return CScriptResult::Fail("usage: prompt-fill <user> <password>");
        for (wxWindow* window : wxTopLevelWindows)
        {
            auto* prompt = dynamic_cast<CPromptUserPassDlg*>(window);
            if (prompt == nullptr || !prompt->IsModal())
                continue;
            if (!SetFieldAsUser(prompt->FindWindow("ID1121"), arguments[0]) ||
                !SetFieldAsUser(prompt->FindWindow("ID1123"), arguments[1]))
                return CScriptResult::Fail("the prompt has no fields");
            return CScriptResult::Done();
        }
        return CScriptResult::Wait();
    });

    // prefs-shot <file>: a PNG of the sheet.
    commands.Register("prefs-shot", [](CScriptContext& context, const Arguments& arguments) {
        CTreePropSheet* sheet = ShownSheet();
        if (sheet == nullptr || arguments.empty())
            return CScriptResult::Fail("no sheet or no file");
        return SaveSettledShot(context, sheet->GetScreenRect(), arguments[0]);
    });
}
