#pragma once

// Interface languages by their 16-bit language id (primary language in the low 10 bits, the
// sub-language above them, as the stored "LanguageId" keeps them), and what is known of each: the
// three-letter abbreviation that names its pack's folder, its native and English names, and the
// POSIX locale names that stand for it.

#include "foundation/CUtf8String.h"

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

// "deu" for German (Germany); empty for an id that names no known language and country.
CUtf8String GetLanguageAbbreviation(LangId id);
// The language's own name ("Deutsch") and its English name ("German"); empty when unknown.
CUtf8String GetLanguageNativeName(LangId id);
CUtf8String GetLanguageEnglishName(LangId id);
// A locale name as the environment gives it ("de_AT.UTF-8@euro", "fr", "C"): the id of its
// language and country, of its language alone when the country is unknown, or 0.
LangId LangIdFromLocaleName(const char* name);
