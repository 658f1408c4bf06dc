#pragma once

// The one way files holding passwords are written.

#include "foundation/text/CUtf8String.h"

class CXmlDocument;

// Writes `document` to `path` with mode 0600, atomically: the file is built in a private (0700)
// folder made beside the target and renamed into place, so no other user can open it at any point
// and a crash never leaves half a file. The path must name a file inside an existing folder. On
// failure the old file stays as it was and `error` (when given) receives the reason.
//
// Characters that XML 1.0 cannot hold (control characters other than tab, line feed and carriage
// return) are first dropped from the document's attribute values and texts: a single one would
// make the whole file unwritable, and every later save would fail with it.
bool SavePrivateXmlFile(CXmlDocument& document, const char* path, CUtf8String* error = nullptr);
