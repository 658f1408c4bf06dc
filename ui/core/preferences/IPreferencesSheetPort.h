#pragma once

// The Preferences sheet on the screen, as CPreferences runs it: the window layer shows the pages
// modally over the main window and returns once the sheet has closed. The window layer attaches its
// sheet to the frame (CFrameServices); without one (tests, a frame without windows) the preferences
// cannot be shown and nothing changes.

class CPreferences;

class IPreferencesSheetPort
{
public:
    virtual ~IPreferencesSheetPort() = default;
    // Shows the pages of `preferences` with the page at position `activePage` in front, the
    // controls filled from the pages' values, and puts the user's changes back into them. True when
    // the sheet ended with OK; the sheet closes with OK only once every page can be taken as it
    // stands (CPreferences::FindInvalidControl).
    virtual bool Run(CPreferences& preferences, int activePage) = 0;
};
