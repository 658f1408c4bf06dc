#pragma once

// The one crossing of text between the program (UTF-8) and wxWidgets. wxGTK leaves the C locale
// at "C", where an implicit conversion of UTF-8 bytes quietly yields an empty string, so text goes
// into and out of wx only through these.

#include "foundation/text/CUtf8String.h"

#include <string>
#include <wx/string.h>

wxString ToWx(const CUtf8String& text);
wxString ToWx(const char* utf8);
wxString ToWx(const std::string& utf8);

// A text of the string table, in the interface language.
wxString LoadWxString(unsigned id);

CUtf8String ToUtf8(const wxString& text);
std::string ToStdUtf8(const wxString& text);
