#pragma once

// What the desktop's shared conventions need from us: the XDG base folders, and texts in the
// form desktop entries (".desktop" files) require.

#include "foundation/text/CUtf8String.h"

#include <vector>

// The XDG base folders. A relative value is invalid and ignored, as the base-folder rules say; an
// empty result means there is no home folder to go by.
CUtf8String GetXdgDataHome();                // $XDG_DATA_HOME, else ~/.local/share
CUtf8String GetXdgConfigHome();              // $XDG_CONFIG_HOME, else ~/.config
std::vector<CUtf8String> GetXdgDataDirs();   // $XDG_DATA_DIRS, else /usr/local/share and /usr/share
std::vector<CUtf8String> GetXdgConfigDirs(); // $XDG_CONFIG_DIRS, else /etc/xdg

// The running program's file (from /proc/self/exe); "" when it cannot be read.
CUtf8String GetProgramFilePath();

// Whether a text can stand in a desktop entry at all: well-formed UTF-8 without control
// characters other than tab, line feed and carriage return (which the escapes below carry).
bool IsDesktopEntryText(const CUtf8String& text);

// A text as the value of a string key: backslash, line feed, tab and carriage return escaped, and
// a leading blank kept as "\s".
CUtf8String EscapeDesktopValue(const CUtf8String& text);

// One argument of an Exec key, ready to stand in the file: always in double quotes, with the
// quoting rule's escapes inside them, "%" doubled so that it is no field code, and then the value
// escapes, so that a launcher hands the program exactly `argument`.
CUtf8String QuoteExecArgument(const CUtf8String& argument);

// The start of an application's desktop entry: the group header, Type, Name and Exec (`exec`
// as it is to stand in the file). Callers append their own keys.
CUtf8String DesktopApplicationEntry(const CUtf8String& name, const CUtf8String& exec);
