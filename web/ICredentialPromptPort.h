#pragma once

// The "Access Authentication" prompt as a port: the web log-in asks the user for a user name and a
// password through it. The window layer installs its dialog at start-up; tests install recording
// fakes. Until one is installed, every prompt answers "cancelled", so code without a window never
// blocks on a dialog nobody can see.

#include "foundation/text/CUtf8String.h"

class ICredentialPromptPort
{
public:
    virtual ~ICredentialPromptPort() = default;

    // Shows the prompt modally with `title` (the URL that asked for credentials) as its window title
    // and `user` as the user name filled in; the password field starts empty. True when the user
    // chose OK: `user` and `password` then hold what was entered. False (cancelled): both untouched.
    virtual bool PromptUserPass(const CUtf8String& title, CUtf8String& user, CUtf8String& password) = 0;
};

// Installs the process-wide port (not owned; it must outlive its use). Null restores the default,
// which answers "cancelled".
void SetCredentialPromptPort(ICredentialPromptPort* port);
// The installed port, or the default one.
ICredentialPromptPort& GetCredentialPromptPort();
