/*
 * Supplies the XDG base folders and builds texts for desktop entry files. The single-folder
 * getters take an absolute variable value or a path under the home folder; the list getters split
 * a ':'-separated variable, keep its absolute entries and otherwise fall back to fixed defaults.
 * IsDesktopEntryText screens a text, EscapeDesktopValue escapes a string value, QuoteExecArgument
 * quotes one Exec argument and then value-escapes it, and DesktopApplicationEntry puts together an
 * entry's first lines.
 */
#include "platform/desktop/XdgDesktop.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/text/UtfConversion.h"
#include "platform/desktop/UserFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace
{

// An absolute value of the variable, else null.
const char* AbsoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    // An unset, empty or relative value gives null, so the caller falls back to the home folder.
    return value != nullptr && value[0] == CDiskFile::kPathSeparator ? value : nullptr;
}

CUtf8String HomeOrVariable(const char* variable, const char* belowHome)
{
    if (const char* value = AbsoluteEnv(variable))
        return CUtf8String(value);
    const CUtf8String home = GetUserHomeFolder();
    if (home.IsEmpty())
        return CUtf8String();
    return CDiskFile(home.GetString(), belowHome).GetPath();
}

// The absolute entries of a ':'-separated list, or the defaults when none is left.
std::vector<CUtf8String> FolderList(const char* variable, std::initializer_list<const char*> defaults)
{
    std::vector<CUtf8String> folders;
    if (const char* value = std::getenv(variable))
    {
        const std::string_view list(value);
        std::string_view::size_type start = 0;
        // `<=` also takes the part after the last ':'; "/a::b:/c" gives "/a" and "/c", with the
        // empty and relative entries dropped.
        while (start <= list.size())
        {
            std::string_view::size_type end = list.find(':', start);
            if (end == std::string_view::npos)
                end = list.size();
            const std::string_view entry = list.substr(start, end - start);
            if (!entry.empty() && entry[0] == CDiskFile::kPathSeparator)
                folders.emplace_back(entry.data(), 0u, static_cast<unsigned>(entry.size()));
            start = end + 1;
        }
    }
    // The defaults apply when the variable is unset or lists no absolute folder, so the result is
    // never empty.
    if (folders.empty())
        folders.assign(defaults.begin(), defaults.end());
    return folders;
}

bool IsWellFormedUtf8(const CUtf8String& text)
{
    // UTF-8 never needs more UTF-16 units than it has bytes, so this buffer is large enough and
    // strict conversion fails only on malformed input.
    std::vector<char16_t> wide(text.GetLength() + 1);
    const char* source = text.GetString();
    char16_t* target = wide.data();
    return ConvertUtf8ToUtf16(&source, source + text.GetLength(), &target, target + wide.size(),
                              UtfStrictConversion) == UtfConversionOk;
}

} // namespace

CUtf8String GetXdgDataHome()
{
    return HomeOrVariable("XDG_DATA_HOME", ".local/share");
}

CUtf8String GetXdgConfigHome()
{
    return HomeOrVariable("XDG_CONFIG_HOME", ".config");
}

std::vector<CUtf8String> GetXdgDataDirs()
{
    return FolderList("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
}

std::vector<CUtf8String> GetXdgConfigDirs()
{
    return FolderList("XDG_CONFIG_DIRS", {"/etc/xdg"});
}

CUtf8String GetProgramFilePath()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path));
    // readlink writes no terminator, and a result that fills the buffer may be cut short, so it is
    // refused.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(path))
        return CUtf8String();
    return CUtf8String(path, 0, static_cast<unsigned>(length));
}

bool IsDesktopEntryText(const CUtf8String& text)
{
    for (unsigned i = 0; i < text.GetLength(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text.GetAt(i));
        // Tab, LF and CR pass because EscapeDesktopValue writes them as escapes; DEL and the other
        // control bytes are refused.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
            return false;
    }
    return IsWellFormedUtf8(text);
}

CUtf8String EscapeDesktopValue(const CUtf8String& text)
{
    CUtf8String escaped;
    for (unsigned i = 0; i < text.GetLength(); ++i)
    {
        const char c = text.GetAt(i);
        switch (c)
        {
        case '\\':
            escaped << "\\\\";
            break;
        case '\n':
            escaped << "\\n";
            break;
        case '\t':
            escaped << "\\t";
            break;
        case '\r':
            escaped << "\\r";
            break;
        // Readers drop blanks after '='; only a leading one needs saving.
        case ' ':
            // "  a" becomes "\s a": only the first blank is escaped.
            escaped << (i == 0 ? "\\s" : " ");
            break;
        default:
            escaped << c;
            break;
        }
    }
    return escaped;
}

CUtf8String QuoteExecArgument(const CUtf8String& argument)
{
    CUtf8String quoted("\"");
    for (unsigned i = 0; i < argument.GetLength(); ++i)
    {
        const char c = argument.GetAt(i);
        // Inside double quotes these four characters take a backslash, so a"b becomes "a\"b".
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted << '\\' << c;
        else if (c == '%')
            quoted << "%%";
        else
            quoted << c;
    }
    quoted << '"';
    // The value escapes are undone first when the file is read, the quoting after them.
    return EscapeDesktopValue(quoted);
}

CUtf8String DesktopApplicationEntry(const CUtf8String& name, const CUtf8String& exec)
{
    CUtf8String entry("[Desktop Entry]\nType=Application\nName=");
    // `exec` is appended as it is because QuoteExecArgument already escaped it; only the name is
    // escaped here.
    entry << EscapeDesktopValue(name) << "\nExec=" << exec << '\n';
    return entry;
}
