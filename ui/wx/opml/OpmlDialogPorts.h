#pragma once

// The resource file of the outline, search and directory dialogs ("opml.xrc").

#include <wx/dialog.h>

// Loads the resource `name` ("dialog170") into `dialog`; false when the file or the resource is
// missing.
bool LoadOpmlDialog(wxDialog& dialog, wxWindow* parent, const char* name);
