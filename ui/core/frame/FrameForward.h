#pragma once

// A file handed to the program from outside (the desktop, a second start) may open a dialog while
// the main window is minimised or in the tray: the window comes back first, as a restore from the
// tray brings it, so that the dialog is not left behind it.

class CMainFrameCore;

// Restores the window when it is minimised or in the tray; a window shown normally (or maximised)
// stays as it is.
void BringFrameForward(CMainFrameCore& frame);
