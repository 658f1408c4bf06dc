#pragma once

// The "Access Authentication" dialog on the screen. Called on the UI thread only.

#include "foundation/text/CUtf8String.h"

class IUserPassDialogPort
{
public:
    virtual ~IUserPassDialogPort() = default;
    // Runs the dialog modally with `title` as its window title, `user` filled in and an empty
    // password. True when it ended with OK: `user` and `password` then hold what was entered.
    virtual bool Run(const CUtf8String& title, CUtf8String& user, CUtf8String& password) = 0;
    // Ends the dialog being shown as if it was cancelled; nothing when none is shown.
    virtual void EndShown() = 0;
};
