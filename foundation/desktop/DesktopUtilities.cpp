/*
 * Gathers desktop helpers that read the process's surroundings, such as the executable link,
 * environment variables, the message locale and the clock. Child processes go through SpawnProcess
 * after the UTF-16 argument vector is turned into UTF-8, one string per argument.
 */
#include "foundation/desktop/DesktopUtilities.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/system/CSysProcess.h"
#include "foundation/text/LanguageLocales.h"

#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace
{

constexpr const char* kDefaultLanguageCode = "ENU";

// Each argument is converted on its own, so an argument holding spaces stays a single argument.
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
    // One byte is held back because readlink adds no terminator; only `length` bytes are used
    // after it.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return CUtf8String();
    const std::string_view text(path, static_cast<std::size_t>(length));
    const std::string_view::size_type last = text.rfind(CDiskFile::kPathSeparator);
    if (last == std::string_view::npos)
        return CUtf8String();
    // A program in the root folder keeps the root itself.
    return CUtf8String(path, 0, last == 0 ? 1u : static_cast<unsigned>(last));
}

CUtf8String GetTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    CUtf8String folder(base && *base ? base : "/tmp");
    // "/tmp" becomes "/tmp/", while a TMPDIR of "/var/tmp/" is kept as it is.
    if (!folder.EndsWith("/"))
        folder << CDiskFile::kPathSeparator;
    return folder;
}

CUtf8String GetDefaultLanguageCode()
{
    const CUtf8String code = GetLanguageAbbreviation(LangIdFromLocaleName(GetMessageLocaleName()));
    if (code.IsEmpty())
        return CUtf8String(kDefaultLanguageCode);
    std::string upper(code.GetString());
    for (char& c : upper)
        c = static_cast<char>(c - 'a' + 'A');
    return CUtf8String(upper.c_str());
}

CUtf8String FormatTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Starts empty, so a failed local-time conversion yields "".
    char text[32] = "";
    if (localtime_r(&now, &local))
        std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", &local);
    return CUtf8String(text);
}

double WideToDouble(const char16_t* text)
{
    if (!text)
        return 0.0;
    // The C locale is made once, on the first call, and kept for the life of the process; if it
    // cannot be made, strtod runs in the process locale instead.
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
    // The whole command is one argument, so the shell, not this code, splits it into words.
    return RunAndWait({u"/bin/sh", u"-c", command}, /*wait=*/false);
}
