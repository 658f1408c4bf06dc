#pragma once

// The "Forward to ..." dialog as a port: it asks for the recipient of a forwarded page and whether
// the page is attached. The window layer attaches its dialog to the frame (CFrameServices); without
// one every run answers "cancelled".

#include "foundation/text/CUtf8String.h"

class IForwardMailDialogPort
{
public:
    virtual ~IForwardMailDialogPort() = default;
    // Runs the dialog modally with `recipient` filled in and "Attach Content" checked. True when
    // it ended with OK: `recipient` and `attach` then hold what was entered.
    virtual bool Run(CUtf8String& recipient, bool& attach) = 0;
};

// The dialog attached to the frame, or one that answers "cancelled" when none is (`attached` null).
IForwardMailDialogPort& GetForwardMailDialog(IForwardMailDialogPort* attached);
