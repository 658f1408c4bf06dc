#pragma once

// What the file dialog makes of a request, decided without a toolkit: the flags in force, the
// filter in the toolkit's wildcard form, and the proposed name.

#include "foundation/text/CUtf8String.h"

// The operating-system class the dialog once chose its layout by; this platform is always the
// "other systems" class.
constexpr int kFileDialogOsClass = 2;

// One file is chosen, and the process's working folder never changes.
struct FileDialogOptions
{
    unsigned flags = 0; // the kOfn* flags in force
    bool fileMustExist = false;
    bool confirmOverwrite = false;
};

// The caller's flags are replaced by the dialog's fixed ones (read-only box hidden, working folder
// kept, folder must exist), whatever the caller gave; an open dialog also insists on an existing
// file, and a save dialog asks before it replaces one.
FileDialogOptions GetFileDialogOptions(bool open, unsigned callerFlags);

// "Text|*.a; *b|All Files (*.*)|*.*||" as "Text|*.a;*b|All Files (*.*)|*": pairs up to the first
// empty description, blanks around each pattern dropped, "*.*" (every file, with or without a dot)
// as "*". A description without patterns ends the list. The texts are kept as they are written.
CUtf8String ConvertFileDialogFilter(const CUtf8String& filter);

// The name a save dialog proposes: a name without an extension gets the default one, so that the
// file saved by accepting it has its type (and the overwrite question sees the real name). Open
// dialogs propose the name as it is.
CUtf8String ProposedFileName(bool open, const CUtf8String& fileName, const CUtf8String& defaultExtension);
