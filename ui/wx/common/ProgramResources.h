#pragma once

// The program's own resources in its folder: menus and dialogs as XRC files and the images as PNG
// strips in "resources", loaded once at start-up.

#include <wx/bitmap.h>
#include <wx/imaglist.h>
#include <wx/string.h>

// Loads the menus and dialogs; false (with a message on standard error) when a file is missing.
bool LoadProgramResources();
wxString GetResourcesFolder();

// The strip's images of `size` pixels square; an empty list when the strip cannot be read.
wxImageList* CreateStripImageList(const wxString& strip, int size = 16);
// One image of a strip; an invalid bitmap when there is none.
wxBitmap LoadStripImage(const wxString& strip, int index, int size = 16);
