#pragma once

// The "Forward to ..." dialog as a port: it asks for the recipient of a forwarded page and whether
// the page is attached. The window layer installs its dialog; until one is installed every run
// answers "cancelled".

#include "foundation/text/CUtf8String.h"

class IForwardMailDialogPort
{
public:
    virtual ~IForwardMailDialogPort() = default;
    // Runs the dialog modally with `recipient` filled in and "Attach Content" checked. True when
    // it ended with OK: `recipient` and `attach` then hold what was entered.
    virtual bool Run(CUtf8String& recipient, bool& attach) = 0;
};

// Installs the process-wide port (not owned; it must outlive its use). Null restores the default.
void SetForwardMailDialogPort(IForwardMailDialogPort* port);
IForwardMailDialogPort& GetForwardMailDialogPort();
