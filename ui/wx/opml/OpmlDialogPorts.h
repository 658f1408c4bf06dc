#pragma once

// The outline, search and directory dialogs ("opml.xrc"): loading them, and installing them as the
// ports the frame's handlers ask through. Each dialog's parent is the program's top window at the
// time it opens.

#include <wx/dialog.h>

// Loads the resource `name` ("dialog170") into `dialog`; false when the file or the resource is
// missing.
bool LoadOpmlDialog(wxDialog& dialog, wxWindow* parent, const char* name);

// Installs the import and list-chooser, search and directory browser dialogs as the program's ports.
void InstallOpmlDialogPorts();
