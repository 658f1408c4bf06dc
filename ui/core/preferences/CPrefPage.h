#pragma once

// What every page of the Preferences sheet offers the sheet: whether its controls hold values the
// page can take. Each page holds a private copy of its section of the preferences and the values
// its controls show; the window layer fills the controls from those values and puts the user's
// changes back into them.

class CPrefPage
{
public:
    virtual ~CPrefPage() = default;
    // The control (by its number) whose value the page cannot take, such as a number field that
    // holds no whole number; 0 when the page can be taken as it stands.
    virtual unsigned FindInvalidControl() const { return 0; }
};
