/*
 * Desktop helpers for a POSIX system. They find the program's folder through /proc/self/exe and
 * the temporary folder from TMPDIR, map the message locale to a three-letter language code through
 * a fixed table, stamp the local time, parse numbers in the C locale, and start processes.
 * Argument lists are converted from UTF-16 to UTF-8 before SpawnProcess receives them.
 */
#include "foundation/DesktopUtilities.h"

#include "foundation/CDiskFile.h"
#include "foundation/CSysProcess.h"

#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace
{

struct LanguageEntry
{
    const char* language; // ISO 639-1
    const char* region;   // ISO 3166 region, or null for the language's default
    const char* code;
};

// Region-specific entries come before the language's default.
constexpr LanguageEntry kLanguages[] = {
    {"en", "GB", "ENG"},    {"en", "AU", "ENA"},    {"en", "CA", "ENC"},    {"en", "NZ", "ENZ"},
    {"en", "IE", "ENI"},    {"en", "ZA", "ENS"},    {"en", nullptr, "ENU"}, {"de", "CH", "DES"},
    {"de", "AT", "DEA"},    {"de", "LU", "DEL"},    {"de", nullptr, "DEU"}, {"fr", "BE", "FRB"},
    {"fr", "CA", "FRC"},    {"fr", "CH", "FRS"},    {"fr", "LU", "FRL"},    {"fr", nullptr, "FRA"},
    {"es", "MX", "ESM"},    {"es", "AR", "ESS"},    {"es", nullptr, "ESN"}, {"it", "CH", "ITS"},
    {"it", nullptr, "ITA"}, {"nl", "BE", "NLB"},    {"nl", nullptr, "NLD"}, {"pt", "BR", "PTB"},
    {"pt", nullptr, "PTG"}, {"sv", "FI", "SVF"},    {"sv", nullptr, "SVE"}, {"da", nullptr, "DAN"},
    {"nb", nullptr, "NOR"}, {"no", nullptr, "NOR"}, {"nn", nullptr, "NON"}, {"fi", nullptr, "FIN"},
    {"is", nullptr, "ISL"}, {"pl", nullptr, "PLK"}, {"cs", nullptr, "CSY"}, {"sk", nullptr, "SKY"},
    {"hu", nullptr, "HUN"}, {"ro", nullptr, "ROM"}, {"hr", nullptr, "HRV"}, {"sl", nullptr, "SLV"},
    {"bg", nullptr, "BGR"}, {"ru", nullptr, "RUS"}, {"uk", nullptr, "UKR"}, {"el", nullptr, "ELL"},
    {"tr", nullptr, "TRK"}, {"lt", nullptr, "LTH"}, {"lv", nullptr, "LVI"}, {"et", nullptr, "ETI"},
    {"ca", nullptr, "CAT"}, {"he", nullptr, "HEB"}, {"ar", nullptr, "ARA"}, {"th", nullptr, "THA"},
    {"vi", nullptr, "VIT"}, {"id", nullptr, "IND"}, {"ja", nullptr, "JPN"}, {"ko", nullptr, "KOR"},
    {"zh", "TW", "CHT"},    {"zh", "HK", "ZHH"},    {"zh", "SG", "ZHI"},    {"zh", "MO", "ZHM"},
    {"zh", nullptr, "CHS"},
};

constexpr const char* kDefaultLanguageCode = "ENU";

// The locale name that decides the message language, as setlocale would pick it.
const char* MessageLocaleName()
{
    // LC_ALL is checked first and LANG last; a variable that is set but empty falls through to the
    // next one.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return nullptr;
}

std::vector<std::string> ToUtf8(const std::vector<std::u16string>& arguments)
{
    std::vector<std::string> result;
    result.reserve(arguments.size());
    for (const std::u16string& argument : arguments)
    {
        CUtf8String text(argument.c_str());
        result.emplace_back(text.GetString(), text.GetLength());
    }
    return result;
}

} // namespace

CUtf8String GetAppFolder()
{
    char path[4096];
    // readlink writes no terminating NUL, so one byte is held back and the length travels in a
    // string_view instead; a failed or empty read gives an empty string.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return CUtf8String();
    const std::string_view text(path, static_cast<std::size_t>(length));
    // For /usr/bin/app the last separator is at 8, giving /usr/bin; for /app it is at 0, and the
    // length 1 keeps "/".
    const std::string_view::size_type last = text.rfind(CDiskFile::kPathSeparator);
    if (last == std::string_view::npos)
        return CUtf8String();
    // A program in the root folder keeps the root itself.
    return CUtf8String(path, 0, last == 0 ? 1u : static_cast<unsigned>(last));
}

CUtf8String GetTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp, and a separator is appended unless the text
    // already ends with "/".
    CUtf8String folder(base && *base ? base : "/tmp");
    if (!folder.EndsWith("/"))
        folder << CDiskFile::kPathSeparator;
    return folder;
}

CUtf8String GetDefaultLanguageCode()
{
    const char* name = MessageLocaleName();
    if (!name)
        return CUtf8String(kDefaultLanguageCode);
    // "ll_CC.charset@modifier": language letters, then an optional region after '_'.
    const std::string_view locale(name);
    // Example: "de_CH.UTF-8" gives language "de" and region "CH" (with ".UTF-8" cut off) and
    // matches DES; "de_DE" has no DE row and reaches the de default DEU; "C" matches nothing and
    // gives ENU.
    const std::string_view::size_type languageEnd = locale.find_first_of("_.@");
    const std::string_view language = locale.substr(0, languageEnd);
    std::string_view region;
    if (languageEnd != std::string_view::npos && locale[languageEnd] == '_')
    {
        region = locale.substr(languageEnd + 1);
        region = region.substr(0, region.find_first_of(".@"));
    }
    // The first match wins, so a region row must come before its language's default row, or the
    // default would hide it.
    for (const LanguageEntry& entry : kLanguages)
    {
        if (language == entry.language && (!entry.region || region == entry.region))
            return CUtf8String(entry.code);
    }
    return CUtf8String(kDefaultLanguageCode);
}

CUtf8String FormatTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    // If the local time cannot be computed, the text stays empty; otherwise it is year, month,
    // day, hour, minute and second as 14 digits.
    if (localtime_r(&now, &local))
        std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", &local);
    return CUtf8String(text);
}

double WideToDouble(const char16_t* text)
{
    if (!text)
        return 0.0;
    // Created once; in the C locale strtod_l takes '.' as the decimal point whatever the process
    // locale is, and plain strtod is used if newlocale failed.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const CUtf8String narrow(text);
    return cLocale ? strtod_l(narrow.GetString(), nullptr, cLocale)
                   : std::strtod(narrow.GetString(), nullptr);
}

bool RunAndWait(const std::vector<std::u16string>& arguments, bool wait)
{
    return SpawnProcess(ToUtf8(arguments), wait);
}

bool RunShellCommand(const std::u16string& command)
{
    // The whole command is passed to /bin/sh -c as a single argument, and the call does not wait
    // for it.
    return RunAndWait({u"/bin/sh", u"-c", command}, /*wait=*/false);
}
