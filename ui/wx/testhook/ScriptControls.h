#pragma once

// The controls of the program's dialogs, Preferences pages and download windows as the test script
// names them: each window's named ids (its class's CControlId constants; the Preferences pages'
// numbers under names of their own), "ok" and "cancel" for the standard buttons. What a script sets
// in a control, and how a control is written into a dump, is the same for every window.

#include "ui/core/testhook/CJsonWriter.h"

#include <wx/window.h>

#include <string>

// The control of that name in `window` (a dialog, a page or a download window, searched through
// its children); null when the window names no such control or does not hold it.
wxWindow* FindScriptControl(wxWindow& window, const std::string& name);

// The name of `control`, a child of `window`, as a script gives it (its resource name when the
// window does not name it); empty for a control the resources do not name.
std::string ScriptControlName(const wxWindow& window, const wxWindow& control);

// Gives the control a value as the user would, with the events the user's change sends (a text
// field is also left, as the user moves on): a text or a combo box's text, 1 or 0 for a check box,
// a radio button (any value), a date "YYYY-MM-DD", a choice's item by its text (or, when no item
// has that text, by its index), a spin button's position, "hh:mm" for a time, a list's row. An
// error text when it cannot; empty when done.
std::string SetControlAsUser(wxWindow* control, const std::string& value);

// Every named control below `parent` as "name": {enabled, focused and what it holds}; a control of
// the resources that the window's names miss is written under its resource name ("ID" and number).
void WriteScriptControls(CJsonWriter& json, wxWindow& window);

// Every text the user reads in `window` and the shown windows below it, as "texts": [{text,
// clipped}]: the labels of texts, buttons, boxes and check boxes, a choice's or combo box's items,
// a report list's headings, a book's page names, a tree's labels (not what a text field holds).
// "clipped" when the control is narrower than its text needs. A one-line text field's value is
// written too, with "field": true (the user's own texts are there).
void WriteWindowTexts(CJsonWriter& json, wxWindow& window);
