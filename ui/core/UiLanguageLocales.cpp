/*
 * Maps language ids to a three-letter abbreviation and to native and English language names, and
 * turns locale names of the form language[_territory][.codeset][@modifier] into language ids. The
 * code uses two tables: languages keyed by primary id, and locales keyed by full id with their
 * language code and territory. Name lookups use only the primary part of an id, while
 * abbreviations need an exact full id. Parsing first tries a language-and-territory match, then
 * maps alias codes, then falls back to the language's neutral id.
 */
#include "ui/core/UiLanguageLocales.h"

#include <cstring>
#include <string>

namespace
{

// One entry per primary language id.
struct Language
{
    // Compared with PrimaryLangId of a full id.
    unsigned primary;
    const char* code; // ISO 639-1
    const char* nativeName;
    const char* englishName;
};

// One entry per full id, with its language code, territory and abbreviation.
struct Locale
{
    LangId id;
    const char* code;      // language
    const char* territory; // ISO 3166 country
    // Three letters, returned by GetLanguageAbbreviation.
    const char* abbreviation;
};

// A primary id absent from this table gives empty native and English names.
constexpr Language kLanguages[] = {
    {0x01, "ar", "\u0627\u0644\u0639\u0631\u0628\u064A\u0629", "Arabic"},
    {0x02, "bg", "\u0431\u044A\u043B\u0433\u0430\u0440\u0441\u043A\u0438", "Bulgarian"},
    {0x03, "ca", "catal\u00E0", "Catalan"},
    {0x04, "zh", "\u4E2D\u6587", "Chinese"},
    {0x05, "cs", "\u010De\u0161tina", "Czech"},
    {0x06, "da", "dansk", "Danish"},
    {0x07, "de", "Deutsch", "German"},
    {0x08, "el", "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC", "Greek"},
    {0x09, "en", "English", "English"},
    {0x0A, "es", "espa\u00F1ol", "Spanish"},
    {0x0B, "fi", "suomi", "Finnish"},
    {0x0C, "fr", "fran\u00E7ais", "French"},
    {0x0D, "he", "\u05E2\u05D1\u05E8\u05D9\u05EA", "Hebrew"},
    {0x0E, "hu", "magyar", "Hungarian"},
    {0x0F, "is", "\u00EDslenska", "Icelandic"},
    {0x10, "it", "italiano", "Italian"},
    {0x11, "ja", "\u65E5\u672C\u8A9E", "Japanese"},
    {0x12, "ko", "\uD55C\uAD6D\uC5B4", "Korean"},
    {0x13, "nl", "Nederlands", "Dutch"},
    {0x14, "nb", "norsk", "Norwegian"},
    {0x15, "pl", "polski", "Polish"},
    {0x16, "pt", "portugu\u00EAs", "Portuguese"},
    {0x18, "ro", "rom\u00E2n\u0103", "Romanian"},
    {0x19, "ru", "\u0440\u0443\u0441\u0441\u043A\u0438\u0439", "Russian"},
    {0x1A, "hr", "hrvatski", "Croatian"},
    {0x1B, "sk", "sloven\u010Dina", "Slovak"},
    {0x1D, "sv", "svenska", "Swedish"},
    {0x1E, "th", "\u0E44\u0E17\u0E22", "Thai"},
    {0x1F, "tr", "T\u00FCrk\u00E7e", "Turkish"},
    {0x21, "id", "Indonesia", "Indonesian"},
    {0x22, "uk", "\u0443\u043A\u0440\u0430\u0457\u043D\u0441\u044C\u043A\u0430", "Ukrainian"},
    {0x24, "sl", "sloven\u0161\u010Dina", "Slovenian"},
    {0x25, "et", "eesti", "Estonian"},
    {0x26, "lv", "latvie\u0161u", "Latvian"},
    {0x27, "lt", "lietuvi\u0173", "Lithuanian"},
    {0x2A, "vi", "Ti\u1EBFng Vi\u1EC7t", "Vietnamese"},
};

// The entry with an empty territory is never found by territory matching, which runs only for a
// non-empty territory. It is reachable by its id alone.
constexpr Locale kLocales[] = {
    {0x0401, "ar", "SA", "ara"}, {0x0402, "bg", "BG", "bgr"}, {0x0403, "ca", "ES", "cat"},
    {0x0404, "zh", "TW", "cht"}, {0x0804, "zh", "CN", "chs"}, {0x0C04, "zh", "HK", "zhh"},
    {0x1004, "zh", "SG", "zhi"}, {0x0405, "cs", "CZ", "csy"}, {0x0406, "da", "DK", "dan"},
    {0x0407, "de", "DE", "deu"}, {0x0807, "de", "CH", "des"}, {0x0C07, "de", "AT", "dea"},
    {0x1007, "de", "LU", "del"}, {0x1407, "de", "LI", "dec"}, {0x0408, "el", "GR", "ell"},
    {0x0409, "en", "US", "enu"}, {0x0809, "en", "GB", "eng"}, {0x0C09, "en", "AU", "ena"},
    {0x1009, "en", "CA", "enc"}, {0x1409, "en", "NZ", "enz"}, {0x1809, "en", "IE", "eni"},
    {0x040A, "es", "", "esp"},   {0x080A, "es", "MX", "esm"}, {0x0C0A, "es", "ES", "esn"},
    {0x040B, "fi", "FI", "fin"}, {0x040C, "fr", "FR", "fra"}, {0x080C, "fr", "BE", "frb"},
    {0x0C0C, "fr", "CA", "frc"}, {0x100C, "fr", "CH", "frs"}, {0x140C, "fr", "LU", "frl"},
    {0x040D, "he", "IL", "heb"}, {0x040E, "hu", "HU", "hun"}, {0x040F, "is", "IS", "isl"},
    {0x0410, "it", "IT", "ita"}, {0x0810, "it", "CH", "its"}, {0x0411, "ja", "JP", "jpn"},
    {0x0412, "ko", "KR", "kor"}, {0x0413, "nl", "NL", "nld"}, {0x0813, "nl", "BE", "nlb"},
    {0x0414, "nb", "NO", "nor"}, {0x0814, "nn", "NO", "non"}, {0x0415, "pl", "PL", "plk"},
    {0x0416, "pt", "BR", "ptb"}, {0x0816, "pt", "PT", "ptg"}, {0x0418, "ro", "RO", "rom"},
    {0x0419, "ru", "RU", "rus"}, {0x041A, "hr", "HR", "hrv"}, {0x041B, "sk", "SK", "sky"},
    {0x041D, "sv", "SE", "sve"}, {0x081D, "sv", "FI", "svf"}, {0x041E, "th", "TH", "tha"},
    {0x041F, "tr", "TR", "trk"}, {0x0421, "id", "ID", "ind"}, {0x0422, "uk", "UA", "ukr"},
    {0x0424, "sl", "SI", "slv"}, {0x0425, "et", "EE", "eti"}, {0x0426, "lv", "LV", "lvi"},
    {0x0427, "lt", "LT", "lth"}, {0x042A, "vi", "VN", "vit"},
};

// Codes that name a language of the table under another code.
struct Alias
{
    const char* code;
    const char* same;
};
// Applied only after a territory match has failed, so "nn_NO" finds its own locale while a plain
// "nn" becomes the neutral id of "nb". No target is itself an alias, so one pass suffices.
constexpr Alias kAliases[] = {{"no", "nb"}, {"nn", "nb"}, {"iw", "he"}, {"in", "id"}};

// Linear search that returns the first entry with this primary id.
const Language* FindLanguage(unsigned primary)
{
    for (const Language& language : kLanguages)
    {
        if (language.primary == primary)
            return &language;
    }
    return nullptr;
}

} // namespace

// Needs an exact full id; an unknown id gives an empty string.
CUtf8String GetLanguageAbbreviation(LangId id)
{
    for (const Locale& locale : kLocales)
    {
        if (locale.id == id)
            return CUtf8String(locale.abbreviation);
    }
    return CUtf8String();
}

CUtf8String GetLanguageNativeName(LangId id)
{
    // Any full id that shares a listed primary part gets the same name.
    const Language* language = FindLanguage(PrimaryLangId(id));
    return CUtf8String(language != nullptr ? language->nativeName : "");
}

CUtf8String GetLanguageEnglishName(LangId id)
{
    const Language* language = FindLanguage(PrimaryLangId(id));
    return CUtf8String(language != nullptr ? language->englishName : "");
}

LangId LangIdFromLocaleName(const char* name)
{
    // 0 also ends every failed lookup below.
    if (name == nullptr)
        return 0;
    // language[_territory][.codeset][@modifier]
    const std::string text(name, std::strcspn(name, ".@"));
    const std::size_t underscore = text.find('_');
    std::string code = text.substr(0, underscore);
    const std::string territory =
        underscore == std::string::npos ? std::string() : text.substr(underscore + 1);
    // Only the language code is lowercased. The territory is compared as given, so "de_at" misses
    // the locale and falls back to German's neutral id.
    for (char& c : code)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (!territory.empty())
    {
        for (const Locale& locale : kLocales)
        {
            if (code == locale.code && territory == locale.territory)
                return locale.id;
        }
    }
    for (const Alias& alias : kAliases)
    {
        if (code == alias.code)
            code = alias.same;
    }
    for (const Language& language : kLanguages)
    {
        // A match here drops any territory: the result carries the neutral sublanguage.
        if (code == language.code)
            return MakeLangId(language.primary, kSubLangNeutral);
    }
    return 0;
}
