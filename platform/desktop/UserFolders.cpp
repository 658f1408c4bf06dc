/*
 * Finds the user's home and documents folders from the environment and the xdg-user-dirs
 * configuration. GetUserDocumentsFolder tries an override variable, then the XDG_DOCUMENTS_DIR
 * line of user-dirs.dirs, then "Documents" under the home folder, which comes from $HOME or the
 * password database. DocumentsFromUserDirs reads the file whole and hands each line to
 * ParseDocumentsLine, which expands a leading $HOME against the home folder it is given.
 */
#include "platform/desktop/UserFolders.h"

#include "foundation/files/CDiskFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// A user-dirs.dirs file is a few lines; anything far larger is not one.
constexpr std::int64_t kMaxUserDirsFileSize = 1024 * 1024;

const char* NonEmptyEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
    {
        ++p;
    }
    return p;
}

// One line of the file, as xdg-user-dirs' own look-up reads it: XDG_DOCUMENTS_DIR="$HOME/yyy" or
// XDG_DOCUMENTS_DIR="/yyy", with backslash escapes inside the quotes. False for any other line.
bool ParseDocumentsLine(const std::string& line, const char* home, CUtf8String& out)
{
    static constexpr char kKey[] = "XDG_DOCUMENTS_DIR";
    const char* p = SkipBlanks(line.c_str());
    // A prefix match: "XDG_DOCUMENTS_DIRX=..." passes here but fails at the '=' test below.
    if (std::strncmp(p, kKey, sizeof(kKey) - 1) != 0)
    {
        return false;
    }
    p = SkipBlanks(p + sizeof(kKey) - 1);
    if (*p != '=')
    {
        return false;
    }
    p = SkipBlanks(p + 1);
    if (*p != '"')
    {
        return false;
    }
    ++p;
    std::string value;
    bool relative = false;
    // $HOME counts only as a whole word, followed by a separator, the closing quote or the end, so
    // "$HOMEDIR/x" is refused; any other value must be absolute.
    if (std::strncmp(p, "$HOME", 5) == 0 &&
        (p[5] == CDiskFile::kPathSeparator || p[5] == '"' || p[5] == '\0'))
    {
        relative = true;
        p += 5;
    }
    else if (*p != CDiskFile::kPathSeparator)
    {
        return false;
    }
    for (; *p != '\0' && *p != '"'; ++p)
    {
        if (*p == '\\' && p[1] != '\0')
        {
            ++p;
        }
        value += *p;
    }
    if (relative)
    {
        if (home == nullptr || *home == '\0')
        {
            return false;
        }
        CDiskFile joined(home);
        // "$HOME" or "$HOME/" alone gives the home folder itself; "$HOME/Docs" leaves "/Docs" in
        // `value`, which is joined under the home folder.
        if (!value.empty() && value != std::string(1, CDiskFile::kPathSeparator))
        {
            joined.AppendPathPart(value.c_str());
        }
        out = joined.GetPath();
        return true;
    }
    out = value.c_str();
    return true;
}

CUtf8String DocumentsFromUserDirs(const char* home)
{
    CDiskFile file;
    const char* configHome = NonEmptyEnv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (configHome != nullptr && configHome[0] == CDiskFile::kPathSeparator)
    {
        file = CDiskFile(configHome, "user-dirs.dirs");
    }
    else if (home != nullptr && *home != '\0')
    {
        file = CDiskFile(home, ".config", "user-dirs.dirs");
    }
    else
    {
        return CUtf8String();
    }
    // A missing, non-regular, oversized or unopenable file gives no answer from it.
    if (!file.IsFile() || file.GetSize() > kMaxUserDirsFileSize || !file.Open())
    {
        return CUtf8String();
    }
    CUtf8String text;
    file.ReadAll(text);
    file.Close();

    // The last usable line wins, as when the file is sourced by a shell.
    CUtf8String found;
    const std::string all(text.GetString(), text.GetLength());
    std::size_t start = 0;
    // `<=` also visits the text after the last newline; when the text ends with a newline that is
    // an empty line, which matches nothing.
    while (start <= all.size())
    {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
        {
            end = all.size();
        }
        std::string line = all.substr(start, end - start);
        // Drops the CR of CRLF line endings before parsing.
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        CUtf8String value;
        // An empty result does not replace an earlier usable line.
        if (ParseDocumentsLine(line, home, value) && !value.IsEmpty())
        {
            found = value;
        }
        start = end + 1;
    }
    return found;
}

} // namespace

CUtf8String GetUserHomeFolder()
{
    if (const char* home = NonEmptyEnv("HOME"))
    {
        return CUtf8String(home);
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when there is no fixed limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry = {};
    struct passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr)
    {
        return CUtf8String(result->pw_dir);
    }
    // No entry and a failed look-up both give "".
    return CUtf8String();
}

CUtf8String GetUserDocumentsFolder()
{
    if (const char* forced = NonEmptyEnv("QUENLARK_DOCUMENTS_DIR"))
    {
        return CUtf8String(forced);
    }
    const CUtf8String home = GetUserHomeFolder();
    CUtf8String documents = DocumentsFromUserDirs(home.GetString());
    if (!documents.IsEmpty())
    {
        return documents;
    }
    if (home.IsEmpty())
    {
        return CUtf8String();
    }
    // Reached when there is no usable line; with home "/home/a" this gives "/home/a/Documents".
    return CDiskFile(home.GetString(), "Documents").GetPath();
}
