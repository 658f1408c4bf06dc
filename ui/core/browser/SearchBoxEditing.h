#pragma once

// Cut, Copy and Paste on the search box's edit field while it has the keyboard focus. When a
// condition does not hold the operation does nothing and says so, and the frame passes the command
// on to the other panes.

#include "ui/core/frame/IEditFieldPort.h"

// The focus is in the field and part of its text is selected.
bool CanCutOrCopySearchText(const IEditFieldPort& field);
// The focus is in the field.
bool CanPasteIntoSearchText(const IEditFieldPort& field);
// The selected part goes to the clipboard.
bool CopySearchText(IEditFieldPort& field);
// As Copy, then the selection is removed and the caret put where it began.
bool CutSearchText(IEditFieldPort& field);
// The clipboard's text replaces the selection; false when there is none.
bool PasteIntoSearchText(IEditFieldPort& field);
