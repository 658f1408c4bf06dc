#pragma once

#include <wx/window.h>

// The modal About box (dialog resource 100); it has no behaviour of its own.
void ShowAboutDialog(wxWindow* parent);
