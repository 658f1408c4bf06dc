#pragma once

// The outline, search and directory dialogs ("opml.xrc") and installing them as the
// ports the frame's handlers ask through. Each dialog's parent is the program's top window at the
// time it opens.

#include "ui/wx/common/CDialogResource.h"

#include <wx/dialog.h>

inline constexpr const char* kOpmlResources = "opml.xrc";

// Installs the import and list-chooser, search and directory browser dialogs as the program's ports.
void InstallOpmlDialogPorts();
