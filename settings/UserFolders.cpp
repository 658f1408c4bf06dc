/*
 * Finds the user's home and Documents folders and saves XML documents that only the owner can
 * read. The Documents folder comes from the QUENLARK_DOCUMENTS_DIR environment variable, then from
 * the last usable XDG_DOCUMENTS_DIR line of the XDG user-dirs.dirs file, then from home/Documents.
 * Before saving, SavePrivateXmlFile removes characters that XML cannot store from every attribute,
 * text, CDATA and comment node below the root, and it changes the caller's document in place.
 */
#include "settings/UserFolders.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CXmlDocument.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>

namespace
{

// A user-dirs.dirs file is a few lines; anything far larger is not one.
constexpr std::int64_t kMaxUserDirsFileSize = 1024 * 1024;

// A variable that is set but empty counts the same as an unset one.
const char* NonEmptyEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Only spaces and tabs are skipped. The terminating '\0' is not a blank, so the scan always stops
// inside the string.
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
    // Matched as a prefix only, so a longer key such as XDG_DOCUMENTS_DIRX falls through to the
    // '=' check and is rejected there.
    static constexpr char kKey[] = "XDG_DOCUMENTS_DIR";
    const char* p = SkipBlanks(line.c_str());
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
    // "$HOME" counts only when the separator, the closing quote or the end follows it. "$HOMEX/a"
    // is neither relative nor absolute and is rejected.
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
    // Reads up to the closing quote or to the end of the line, so an unclosed quote still gives a
    // value. A backslash keeps the character after it literally, and a trailing backslash is kept
    // as itself.
    for (; *p != '\0' && *p != '"'; ++p)
    {
        if (*p == '\\' && p[1] != '\0')
        {
            ++p;
        }
        value += *p;
    }
    // For example, "$HOME/Docs" with home /home/u gives /home/u joined with /Docs. A bare "$HOME"
    // or "$HOME/" gives the home folder itself.
    if (relative)
    {
        if (home == nullptr || *home == '\0')
        {
            return false;
        }
        CDiskFile joined(home);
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

// Gives an empty result when no file, home or usable line is found, which lets the caller fall
// back to home/Documents.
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
    // Anything that is not a regular file, or is larger than the size limit, is skipped without
    // being read.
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
    // Using <= handles a last line with no newline. A file ending in a newline adds one empty
    // line, which no line can match.
    while (start <= all.size())
    {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
        {
            end = all.size();
        }
        std::string line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        CUtf8String value;
        if (ParseDocumentsLine(line, home, value) && !value.IsEmpty())
        {
            found = value;
        }
        start = end + 1;
    }
    return found;
}

// The XML 1.0 character set, tested one UTF-16 unit at a time. For example, 0x1 is dropped, while
// tab (0x9) and 0x20 are kept.
bool IsXmlCharacter(char16_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

void DropUnstorableCharacters(xercesc::DOMNode* node)
{
    const XMLCh* value = node->getNodeValue();
    if (value == nullptr)
    {
        return;
    }
    std::u16string kept;
    bool dropped = false;
    for (const XMLCh* p = value; *p != 0; ++p)
    {
        if (IsXmlCharacter(*p))
        {
            kept += *p;
        }
        else
        {
            dropped = true;
        }
    }
    // A node is rewritten only when something was actually removed, so clean nodes are left alone.
    if (dropped)
    {
        node->setNodeValue(kept.c_str());
    }
}

// Every attribute and text below the root; iterative, the depth of a document is not ours to pick.
void CleanDocument(xercesc::DOMDocument* document)
{
    // An explicit stack instead of recursion; the visiting order does not matter, because each
    // node is cleaned on its own.
    std::vector<xercesc::DOMNode*> pending;
    if (document->getDocumentElement() != nullptr)
    {
        pending.push_back(document->getDocumentElement());
    }
    while (!pending.empty())
    {
        xercesc::DOMNode* node = pending.back();
        pending.pop_back();
        // Only elements have attributes here; other node types give null and skip this step.
        if (xercesc::DOMNamedNodeMap* attributes = node->getAttributes())
        {
            for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
            {
                DropUnstorableCharacters(attributes->item(i));
            }
        }
        const auto type = node->getNodeType();
        if (type == xercesc::DOMNode::TEXT_NODE || type == xercesc::DOMNode::CDATA_SECTION_NODE ||
            type == xercesc::DOMNode::COMMENT_NODE)
        {
            DropUnstorableCharacters(node);
        }
        for (xercesc::DOMNode* child = node->getFirstChild(); child != nullptr;
             child = child->getNextSibling())
        {
            pending.push_back(child);
        }
    }
}

} // namespace

// HOME takes precedence, and the password database is consulted only when HOME is unset or empty.
// The result is empty when both give nothing.
CUtf8String GetUserHomeFolder()
{
    if (const char* home = NonEmptyEnv("HOME"))
    {
        return CUtf8String(home);
    }
    // sysconf returns -1 when there is no fixed limit, and 16384 bytes is used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry = {};
    struct passwd* result = nullptr;
    // A return of 0 with a null result means the user has no entry, so both values are checked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr)
    {
        return CUtf8String(result->pw_dir);
    }
    return CUtf8String();
}

CUtf8String GetUserDocumentsFolder()
{
    // Taken as it stands, with no check that the folder exists.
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
    // Reached only when user-dirs.dirs gave nothing. Without a home folder there is nothing to
    // join "Documents" onto, so the result is empty and callers must handle that.
    if (home.IsEmpty())
    {
        return CUtf8String();
    }
    return CDiskFile(home.GetString(), "Documents").GetPath();
}

// Returns false and fills `error`, if given, on each failure. For example, a null document at
// /x/a.opml gives Cannot write "/x/a.opml": no document.
bool SavePrivateXmlFile(CXmlDocument& document, const char* path, CUtf8String* error)
{
    // A non-zero code adds ": " and the system's text for that errno value; with 0 the message
    // ends at `what`.
    auto fail = [&](const char* what, int code) {
        if (error != nullptr)
        {
            error->Format("Cannot write \"%s\": %s%s%s", path != nullptr ? path : "", what,
                          code != 0 ? ": " : "", code != 0 ? std::strerror(code) : "");
        }
        return false;
    };
    if (path == nullptr || *path == '\0')
    {
        return fail("no file name", 0);
    }
    // A bare name would land in whatever the current folder happens to be.
    CUtf8String folder;
    if (!CDiskFile(path).GetDirectory(folder))
    {
        return fail("not a file inside a folder", 0);
    }
    if (document.GetDocument() == nullptr)
    {
        return fail("no document", 0);
    }
    // Runs before the write, so a text that XML cannot hold never reaches the serializer. The
    // caller's document keeps the stripped values afterwards.
    CleanDocument(document.GetDocument());
    // The save writes a temporary file that is owner-only from the start and renames it into place.
    if (!document.SaveFile(path, S_IRUSR | S_IWUSR))
    {
        return fail("the document could not be written", 0);
    }
    return true;
}
