#pragma once

// What every page of the Preferences sheet offers the sheet: whether its controls hold values the
// page can take. Each page holds a private copy of its section of the preferences and the values
// its controls show; the window layer fills the controls from those values and puts the user's
// changes back into them.

#include "foundation/text/CUtf8String.h"

class CPrefPage
{
public:
    virtual ~CPrefPage() = default;
    // The control (by its number) whose value the page cannot take, such as a number field that
    // holds no whole number or one outside the field's range; 0 when the page can be taken as it
    // stands.
    virtual unsigned FindInvalidControl() const { return 0; }
    // Why the control FindInvalidControl names is refused, for the user: the field's name and the
    // numbers it takes.
    virtual CUtf8String DescribeInvalidControl() const { return CUtf8String(); }
};
