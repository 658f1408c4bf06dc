#pragma once

// Text on the clipboard, through the process-wide clipboard port (IClipboardPort.h). Each call
// opens the clipboard and closes it again; when it cannot be opened the call does nothing.

#include "foundation/desktop/IClipboardPort.h"
#include "foundation/text/CUtf8String.h"

// Installs the port every clipboard function uses from now on and returns the previous one; null
// goes back to the built-in in-process clipboard. The caller keeps ownership and keeps the port
// alive while it is installed.
IClipboardPort* InstallClipboardPort(IClipboardPort* port);
IClipboardPort& GetClipboardPort();

// True when text in either format is on the clipboard.
bool IsClipboardTextAvailable();
// `out` emptied, then the narrow text when there is one, replaced by the Unicode text (as UTF-8)
// when there is that.
void GetClipboardText(CUtf8String& out);
// Empties the clipboard, puts `text` on it as Unicode text and assigns it to `target`.
void SetClipboardText(CUtf8String& target, const CUtf8String& text);
