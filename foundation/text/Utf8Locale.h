#pragma once

// File names are UTF-8 throughout the program, but a library that passes names through the C
// library's multibyte conversions sees them in the encoding of LC_CTYPE. Every process starts in
// the "C" locale, whose character type is ASCII, and a machine without LANG keeps it: there a name
// like "ñ.mp3" becomes "..mp3" or is not found at all. libtorrent 2.0 is such a library: it
// converts every path through the locale unless LANG ends in ".UTF-8".
//
// Only the character type is set: numbers keep being formatted and parsed in the C locale.

// Makes the process's LC_CTYPE UTF-8: the environment's when that is UTF-8, else "C.UTF-8".
// Changes nothing when it is UTF-8 already. False, with LC_CTYPE left as it was, when no UTF-8
// locale can be had. setlocale is not safe while other threads run: call it at program start.
bool UseUtf8CharacterType();

// Whether the process's LC_CTYPE is UTF-8 (the global locale; a thread's own locale is not asked).
bool IsUtf8CharacterType();
