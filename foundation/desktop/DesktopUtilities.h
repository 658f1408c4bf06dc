#pragma once

// Small desktop helpers: the program folder, the temporary folder, the user's language code, a
// time stamp, a number reader for UTF-16 texts, and child processes started from an argument
// vector.

#include "foundation/text/CUtf8String.h"

#include <string>
#include <vector>

// Folder of the running program (from /proc/self/exe) without a trailing separator; "" when it
// cannot be read.
CUtf8String GetAppFolder();
// $TMPDIR, else "/tmp", always with a trailing separator.
CUtf8String GetTempFolder();
// Three-letter language abbreviation ("ENU", "DEU", "FRA", ...) of the user's message locale
// (LC_ALL, LC_MESSAGES, then LANG); "ENU" when it is unset or not in the table.
CUtf8String GetDefaultLanguageCode();
// The current local time as "%Y%m%d%H%M%S".
CUtf8String FormatTimeStamp();
// The leading number of a UTF-16 text, read in the C locale whatever the process locale; 0 for
// null or a text without one.
double WideToDouble(const char16_t* text);
// Starts arguments[0] (looked up on PATH when it has no '/') with the remaining arguments; no
// shell is involved. Waits for it when `wait` is set; otherwise it is reaped in the background.
// False when it could not be started.
bool RunAndWait(const std::vector<std::u16string>& arguments, bool wait);
// Runs `command` through "/bin/sh -c" (the command is the one argument after "-c"), not waited
// for. Never pass it text from outside: it is a shell command line.
bool RunShellCommand(const std::u16string& command);
