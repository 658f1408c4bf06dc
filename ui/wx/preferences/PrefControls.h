#pragma once

// Filling the preferences pages' controls from the pages' values and taking the user's changes
// back, for controls that may be missing from the resources (a missing one is left alone).

#include "foundation/text/CUtf8String.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <initializer_list>
#include <utility>
#include <vector>

void SetText(wxTextCtrl* control, const CUtf8String& text);
void TakeText(const wxTextCtrl* control, CUtf8String& text);
// The box is widened to its longest item (the page's sizer places it anew when laid out).
void FillChoice(wxChoice* control, const std::vector<CUtf8String>& items, int selected);
void TakeChoice(const wxChoice* control, int& selected);
// Widens a field the resources made for numbers so that a word it may show ("No Limit" in the
// interface language) is seen whole.
void FitTextWidth(wxTextCtrl* control, const CUtf8String& text);
void SetCheck(wxCheckBox* control, bool checked);
void SetRadio(wxRadioButton* control);
// Whether a check box or radio button is checked.
template <typename Button> void TakeCheck(const Button* control, bool& checked)
{
    if (control != nullptr)
        checked = control->GetValue();
}
// The value of the radio button that is checked; unchanged when none is.
void TakeRadioValue(std::initializer_list<std::pair<const wxRadioButton*, int>> buttons, int& value);
void Enable(wxWindow* control, bool enabled);
