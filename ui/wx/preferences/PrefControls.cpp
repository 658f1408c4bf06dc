#include "ui/wx/preferences/PrefControls.h"

#include "ui/wx/common/WxText.h"

#include <wx/listctrl.h>
#include <wx/spinbutt.h>
#include <wx/timectrl.h>

#include <cstdlib>

void SetText(wxTextCtrl* control, const CUtf8String& text)
{
    // ChangeValue: filling a field is no edit of the user's.
    if (control != nullptr)
        control->ChangeValue(ToWx(text));
}

void TakeText(const wxTextCtrl* control, CUtf8String& text)
{
    if (control != nullptr)
        text = ToUtf8(control->GetValue());
}

void FillChoice(wxChoice* control, const std::vector<CUtf8String>& items, int selected)
{
    if (control == nullptr)
        return;
    control->Clear();
    for (const CUtf8String& item : items)
        control->Append(ToWx(item));
    if (selected >= 0 && selected < static_cast<int>(items.size()))
        control->SetSelection(selected);
}

void TakeChoice(const wxChoice* control, int& selected)
{
    if (control != nullptr && control->GetSelection() != wxNOT_FOUND)
        selected = control->GetSelection();
}

void SetCheck(wxCheckBox* control, bool checked)
{
    if (control != nullptr)
        control->SetValue(checked);
}

void SetRadio(wxRadioButton* control)
{
    if (control != nullptr)
        control->SetValue(true);
}

void TakeRadioValue(std::initializer_list<std::pair<const wxRadioButton*, int>> buttons, int& value)
{
    for (const auto& [button, buttonValue] : buttons)
    {
        if (button != nullptr && button->GetValue())
            value = buttonValue;
    }
}

void Enable(wxWindow* control, bool enabled)
{
    if (control != nullptr)
        control->Enable(enabled);
}

namespace
{

// An event as the control itself sends it.
void Send(wxWindow* control, wxEvent& event)
{
    event.SetEventObject(control);
    event.SetId(control->GetId());
    control->ProcessWindowEvent(event);
}

} // namespace

bool SetFieldAsUser(wxWindow* control, const std::string& value)
{
    if (auto* text = dynamic_cast<wxTextCtrl*>(control))
    {
        text->SetFocus();
        text->SetValue(ToWx(value));
        // Leaving the field, as the user moves on.
        wxFocusEvent left(wxEVT_KILL_FOCUS, text->GetId());
        Send(text, left);
        return true;
    }
    const long number = std::strtol(value.c_str(), nullptr, 10);
    if (auto* choice = dynamic_cast<wxChoice*>(control))
    {
        choice->SetSelection(static_cast<int>(number));
        wxCommandEvent chosen(wxEVT_CHOICE);
        chosen.SetInt(static_cast<int>(number));
        Send(choice, chosen);
        return true;
    }
    if (auto* check = dynamic_cast<wxCheckBox*>(control))
    {
        check->SetValue(number != 0);
        wxCommandEvent clicked(wxEVT_CHECKBOX);
        clicked.SetInt(number != 0 ? 1 : 0);
        Send(check, clicked);
        return true;
    }
    if (auto* radio = dynamic_cast<wxRadioButton*>(control))
    {
        radio->SetValue(true);
        wxCommandEvent clicked(wxEVT_RADIOBUTTON);
        clicked.SetInt(1);
        Send(radio, clicked);
        return true;
    }
    if (auto* spin = dynamic_cast<wxSpinButton*>(control))
    {
        wxSpinEvent spun(wxEVT_SPIN);
        spun.SetPosition(static_cast<int>(number));
        Send(spin, spun);
        return true;
    }
    if (auto* picker = dynamic_cast<wxTimePickerCtrl*>(control))
    {
        const std::size_t colon = value.find(':');
        return colon != std::string::npos &&
               picker->SetTime(std::atoi(value.c_str()), std::atoi(value.c_str() + colon + 1), 0);
    }
    if (auto* list = dynamic_cast<wxListCtrl*>(control))
    {
        list->SetItemState(number, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        return true;
    }
    return false;
}
