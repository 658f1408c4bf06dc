#pragma once

// Text values written into SQL by the engine: the UTF-16LE hexadecimal literal of the Jet dialect
// ("0x" and, per UTF-16 code unit, "%02X%02X" low byte first; '' for an empty text). The layer
// binds it as a parameter, so no quote or other character in the value can change the statement.
// The text ends at its NUL; each ill-formed UTF-8 sequence in it is written as U+FFFD.

#include "foundation/text/CUtf8String.h"

CUtf8String dbTextLiteral(const char* text);
