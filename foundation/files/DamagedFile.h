#pragma once

// A file of the program's own that could not be read whole is moved out of the way before anything
// is written in its place, so that what it still holds is never lost.

#include "foundation/text/CUtf8String.h"

// Renames the file to "<path>.bad", or "<path>.bad.2", ".bad.3" ... when that name is taken (an
// older damaged copy is kept too). True with the new path in `keptPath`; false, the file left where
// it is, with the system's reason in `error` (when given).
bool SetAsideDamagedFile(const char* path, CUtf8String& keptPath, CUtf8String* error = nullptr);
