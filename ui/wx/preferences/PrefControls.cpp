/*
 * Helpers that move values between wx controls and a page's values. Each one does nothing when its
 * control is null.
 */
#include "ui/wx/preferences/PrefControls.h"

#include "ui/wx/common/WxText.h"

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
    // An index out of range, such as -1, sets no selection, and Clear has already dropped the old
    // one.
    if (selected >= 0 && selected < static_cast<int>(items.size()))
        control->SetSelection(selected);
    // The resources give the box a width that fits the English items; a longer one (a translated
    // "4 hour", "No Limit") widens it, so no item is cut short.
    control->InvalidateBestSize();
    // Only the width grows, and only when the best width is larger; the height of the minimum size
    // is kept.
    wxSize least = control->GetMinSize();
    if (least.x < control->GetBestSize().x)
    {
        least.x = control->GetBestSize().x;
        control->SetMinSize(least);
    }
}

void FitTextWidth(wxTextCtrl* control, const CUtf8String& text)
{
    if (control == nullptr)
        return;
    // Turns the text's pixel extent into the control's outer width, borders included. The minimum
    // width only ever grows.
    const int width = control->GetSizeFromTextSize(control->GetTextExtent(ToWx(text)).x).x;
    wxSize least = control->GetMinSize();
    if (least.x < width)
    {
        least.x = width;
        control->SetMinSize(least);
    }
}

void TakeChoice(const wxChoice* control, int& selected)
{
    // A box with no selection leaves the value unchanged.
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
    // Every pair is checked in turn, so if more than one button reports checked, the last one in
    // the list wins.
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
