#pragma once

// Converters between UTF-8, UTF-16 and UTF-32. Each call converts one run: it advances the source
// and target cursors it is given and stops at the first problem. A non-zero flags value selects
// the lenient mode (see UtfConversion.cpp for what that tolerates).

#include <cstdint>
#include <string>
#include <string_view>

enum UtfConversionResult
{
    UtfConversionOk = 0,    // the whole source was converted
    UtfSourceExhausted = 1, // a partial sequence at the end of the source
    UtfTargetExhausted = 2, // no room for the next character
    UtfSourceIllegal = 3    // an ill-formed sequence in the source
};

enum UtfConversionFlags
{
    UtfStrictConversion = 0,
    UtfLenientConversion = 1
};

UtfConversionResult ConvertUtf16ToUtf8(const char16_t** sourceStart, const char16_t* sourceEnd,
                                       char** targetStart, char* targetEnd, int flags);
UtfConversionResult ConvertUtf8ToUtf16(const char** sourceStart, const char* sourceEnd,
                                       char16_t** targetStart, char16_t* targetEnd, int flags);
UtfConversionResult ConvertUtf32ToUtf16(const char32_t** sourceStart, const char32_t* sourceEnd,
                                        char16_t** targetStart, char16_t* targetEnd, int flags);
UtfConversionResult ConvertUtf16ToUtf32(const char16_t** sourceStart, const char16_t* sourceEnd,
                                        char32_t** targetStart, char32_t* targetEnd, int flags);
UtfConversionResult ConvertUtf32ToUtf8(const char32_t** sourceStart, const char32_t* sourceEnd,
                                       char** targetStart, char* targetEnd, int flags);
UtfConversionResult ConvertUtf8ToUtf32(const char** sourceStart, const char* sourceEnd,
                                       char32_t** targetStart, char32_t* targetEnd, int flags);

// Well-formedness of one UTF-8 sequence of 1 to 4 bytes.
bool IsLegalUtf8(const char* bytes, int length);
// The same for the sequence starting at `start`; false when it would run past `end`.
bool IsLegalUtf8Sequence(const char* start, const char* end);
// Whether all of `bytes` is well-formed UTF-8: no overlong form, surrogate or code point past
// U+10FFFF (a NUL byte is well-formed).
bool IsWellFormedUtf8(std::string_view bytes);

// One character read from *source (which must lie before `end`), for writers that must keep the
// whole text: a well-formed sequence gives its code point; an ill-formed one gives U+FFFD and is
// passed over as far as it could still have been well-formed (at least one byte), so what follows
// it is read as it stands.
char32_t ReadUtf8Replacing(const char** source, const char* end);
// The whole text as UTF-16, each ill-formed sequence replaced by U+FFFD (a NUL byte is kept).
std::u16string Utf8ToUtf16Replacing(std::string_view text);

// Process-wide switch: starts unset (-1); the first query fixes it at 0 (lenient).
std::int16_t GetStrictUtfConversion();
// The flags value every converter call in the system passes.
bool IsLenientUtfConversion();
