/*
 * Checks, and switches when needed, the process's LC_CTYPE to a UTF-8 locale, reading the global
 * locale's codeset through a duplicate of it.
 */
#include "foundation/text/Utf8Locale.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace
{

constexpr const char* kUtf8CharacterType = "C.UTF-8";

} // namespace

bool IsUtf8CharacterType()
{
    // nl_langinfo would answer for the calling thread, which may have a locale of its own.
    const locale_t global = ::duplocale(LC_GLOBAL_LOCALE);
    if (global == static_cast<locale_t>(nullptr))
    {
        return false;
    }
    // The codeset is compared before freelocale, since the returned string may belong to the
    // locale object.
    const bool utf8 = std::strcmp(::nl_langinfo_l(CODESET, global), "UTF-8") == 0;
    ::freelocale(global);
    return utf8;
}

bool UseUtf8CharacterType()
{
    if (IsUtf8CharacterType())
    {
        return true;
    }
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // The name is copied, because the next setlocale call may overwrite the string it returned.
    const std::string previous = current != nullptr ? current : "C";
    if (std::setlocale(LC_CTYPE, "") != nullptr && IsUtf8CharacterType())
    {
        return true;
    }
    if (std::setlocale(LC_CTYPE, kUtf8CharacterType) != nullptr && IsUtf8CharacterType())
    {
        return true;
    }
    std::setlocale(LC_CTYPE, previous.c_str());
    return false;
}
