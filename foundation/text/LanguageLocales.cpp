/*
 * Maps locale names and language ids to each other through two static tables. kLanguages holds
 * each language code with its usual id and names, and kLocales holds one id per language and
 * territory pair with its three-letter abbreviation. GetMessageLocaleName takes a locale name from
 * the environment. LangIdFromLocaleName parses such a name, tries an exact language and territory
 * row, and otherwise falls back to the language's usual id. The getters go the other way, from an
 * id to table text returned as CUtf8String, which is empty when nothing matches.
 */
#include "foundation/text/LanguageLocales.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

struct Language
{
    const char* code; // ISO 639-1
    LangId usual;     // the locale a name without a known country stands for
    const char* nativeName;
    const char* englishName;
};

// The id is what LangIdFromLocaleName returns for an exact language and territory match, and the
// row GetLanguageAbbreviation reads for that id.
struct Locale
{
    LangId id;
    const char* code;      // ISO 639-1
    const char* territory; // ISO 3166; empty for a locale no POSIX name stands for
    const char* abbreviation;
};

// One entry per code; the names of a primary language are those of its first entry.
constexpr Language kLanguages[] = {
    {"ar", 0x0401, "\u0627\u0644\u0639\u0631\u0628\u064A\u0629", "Arabic"},
    {"bg", 0x0402, "\u0431\u044A\u043B\u0433\u0430\u0440\u0441\u043A\u0438", "Bulgarian"},
    {"ca", 0x0403, "catal\u00E0", "Catalan"},
    {"zh", 0x0804, "\u4E2D\u6587", "Chinese"},
    {"cs", 0x0405, "\u010De\u0161tina", "Czech"},
    {"da", 0x0406, "dansk", "Danish"},
    {"de", 0x0407, "Deutsch", "German"},
    {"el", 0x0408, "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC", "Greek"},
    {"en", 0x0409, "English", "English"},
    {"es", 0x0C0A, "espa\u00F1ol", "Spanish"},
    {"fi", 0x040B, "suomi", "Finnish"},
    {"fr", 0x040C, "fran\u00E7ais", "French"},
    {"he", 0x040D, "\u05E2\u05D1\u05E8\u05D9\u05EA", "Hebrew"},
    {"iw", 0x040D, "\u05E2\u05D1\u05E8\u05D9\u05EA", "Hebrew"},
    {"hu", 0x040E, "magyar", "Hungarian"},
    {"is", 0x040F, "\u00EDslenska", "Icelandic"},
    {"it", 0x0410, "italiano", "Italian"},
    {"ja", 0x0411, "\u65E5\u672C\u8A9E", "Japanese"},
    {"ko", 0x0412, "\uD55C\uAD6D\uC5B4", "Korean"},
    {"nl", 0x0413, "Nederlands", "Dutch"},
    {"nb", 0x0414, "norsk", "Norwegian"},
    {"no", 0x0414, "norsk", "Norwegian"},
    {"nn", 0x0814, "norsk", "Norwegian"},
    {"pl", 0x0415, "polski", "Polish"},
    {"pt", 0x0816, "portugu\u00EAs", "Portuguese"},
    {"ro", 0x0418, "rom\u00E2n\u0103", "Romanian"},
    {"ru", 0x0419, "\u0440\u0443\u0441\u0441\u043A\u0438\u0439", "Russian"},
    {"hr", 0x041A, "hrvatski", "Croatian"},
    {"sk", 0x041B, "sloven\u010Dina", "Slovak"},
    {"sv", 0x041D, "svenska", "Swedish"},
    {"th", 0x041E, "\u0E44\u0E17\u0E22", "Thai"},
    {"tr", 0x041F, "T\u00FCrk\u00E7e", "Turkish"},
    {"id", 0x0421, "Indonesia", "Indonesian"},
    {"in", 0x0421, "Indonesia", "Indonesian"},
    {"uk", 0x0422, "\u0443\u043A\u0440\u0430\u0457\u043D\u0441\u044C\u043A\u0430", "Ukrainian"},
    {"sl", 0x0424, "sloven\u0161\u010Dina", "Slovenian"},
    {"et", 0x0425, "eesti", "Estonian"},
    {"lv", 0x0426, "latvie\u0161u", "Latvian"},
    {"lt", 0x0427, "lietuvi\u0173", "Lithuanian"},
    {"vi", 0x042A, "Ti\u1EBFng Vi\u1EC7t", "Vietnamese"},
};

// Territories are compared case-sensitively against these upper-case entries, and the first row
// with a matching pair or id wins.
constexpr Locale kLocales[] = {
    {0x0401, "ar", "SA", "ara"}, {0x0402, "bg", "BG", "bgr"}, {0x0403, "ca", "ES", "cat"},
    {0x0404, "zh", "TW", "cht"}, {0x0804, "zh", "CN", "chs"}, {0x0C04, "zh", "HK", "zhh"},
    {0x1004, "zh", "SG", "zhi"}, {0x1404, "zh", "MO", "zhm"}, {0x0405, "cs", "CZ", "csy"},
    {0x0406, "da", "DK", "dan"}, {0x0407, "de", "DE", "deu"}, {0x0807, "de", "CH", "des"},
    {0x0C07, "de", "AT", "dea"}, {0x1007, "de", "LU", "del"}, {0x1407, "de", "LI", "dec"},
    {0x0408, "el", "GR", "ell"}, {0x0409, "en", "US", "enu"}, {0x0809, "en", "GB", "eng"},
    {0x0C09, "en", "AU", "ena"}, {0x1009, "en", "CA", "enc"}, {0x1409, "en", "NZ", "enz"},
    {0x1809, "en", "IE", "eni"}, {0x1C09, "en", "ZA", "ens"}, {0x040A, "es", "", "esp"},
    {0x080A, "es", "MX", "esm"}, {0x0C0A, "es", "ES", "esn"}, {0x2C0A, "es", "AR", "ess"},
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

// Returns the first row whose usual id has the given primary part, so among rows sharing one, such
// as "he" and "iw", the earlier row supplies the names. Returns null when no row matches.
const Language* FindLanguage(unsigned primary)
{
    for (const Language& language : kLanguages)
    {
        if (PrimaryLangId(language.usual) == primary)
            return &language;
    }
    return nullptr;
}

} // namespace

const char* GetMessageLocaleName()
{
    // The first set, non-empty variable wins, in the order LC_ALL, LC_MESSAGES, LANG. The result
    // points into the environment and is not copied.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return nullptr;
}

// Example: "de_CH.UTF-8" is cut to "de_CH", split into "de" and "CH", and matches the row 0x0807.
// "fr.UTF-8" has no territory and returns the usual id 0x040C. A code with no row, such as the "c"
// of "C", returns 0.
LangId LangIdFromLocaleName(const char* name)
{
    if (name == nullptr)
        return 0;
    // language[_territory][.codeset][@modifier]
    const std::string text(name, std::strcspn(name, ".@"));
    const std::size_t underscore = text.find('_');
    std::string code = text.substr(0, underscore);
    const std::string territory =
        underscore == std::string::npos ? std::string() : text.substr(underscore + 1);
    // Only the code is lowered, so the territory must already be upper case: "en_us" falls back to
    // the usual id of "en".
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
    // A territory without a row, such as "de_BE", also ends here and gets the language's usual id.
    for (const Language& language : kLanguages)
    {
        if (code == language.code)
            return language.usual;
    }
    return 0;
}

CUtf8String GetLanguageAbbreviation(LangId id)
{
    // Needs an id that appears exactly in kLocales. Any other id gives an empty string.
    for (const Locale& locale : kLocales)
    {
        if (locale.id == id)
            return CUtf8String(locale.abbreviation);
    }
    return CUtf8String();
}

CUtf8String GetLanguageNativeName(LangId id)
{
    // Looks up by primary part only, so every territory of a language gets the same name. An
    // unknown language gives an empty string.
    const Language* language = FindLanguage(PrimaryLangId(id));
    return CUtf8String(language != nullptr ? language->nativeName : "");
}

CUtf8String GetLanguageEnglishName(LangId id)
{
    const Language* language = FindLanguage(PrimaryLangId(id));
    return CUtf8String(language != nullptr ? language->englishName : "");
}
