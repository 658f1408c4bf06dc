#pragma once

// Languages by their 16-bit language id (the primary language in the low 10 bits, the
// sub-language above them, as the stored "LanguageId" keeps them) and what is known of each: the
// three-letter abbreviation ("deu" for German (Germany)), its native and English names, and the
// POSIX locale names ("de_DE.UTF-8") that stand for it.

#include "foundation/text/CUtf8String.h"

#include <cstdint>

using LangId = std::uint16_t;

constexpr unsigned kSubLangNeutral = 0;
constexpr unsigned kSubLangDefault = 1;

constexpr LangId MakeLangId(unsigned primary, unsigned sub)
{
    return static_cast<LangId>((sub << 10) | (primary & 0x3FF));
}
constexpr unsigned PrimaryLangId(LangId id)
{
    return id & 0x3FFu;
}
constexpr unsigned SubLangId(LangId id)
{
    return static_cast<unsigned>(id) >> 10;
}

// The locale name that decides the language of messages, as the C library picks it: the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty; null when none is.
const char* GetMessageLocaleName();

// A locale name ("de_AT.UTF-8@euro", "fr", "C"): the id of its language and country; for a country
// the table does not know, or none, the language's usual one ("fr" is French (France)); 0 for an
// unknown language.
LangId LangIdFromLocaleName(const char* name);
// Lower case ("deu"); empty for an id that names no known language and country.
CUtf8String GetLanguageAbbreviation(LangId id);
// The language's own name ("Deutsch") and its English name ("German"); empty when unknown.
CUtf8String GetLanguageNativeName(LangId id);
CUtf8String GetLanguageEnglishName(LangId id);
