#include "platform/desktop/FileAssociations.h"

#include "foundation/desktop/DesktopUtilities.h"
#include "foundation/desktop/Registry.h"
#include "foundation/files/AtomicFile.h"
#include "foundation/files/CDiskFile.h"
#include "platform/desktop/CMimeAppsList.h"
#include "platform/desktop/XdgDesktop.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

struct FileType
{
    const char* extension;
    const char* progId;
    const char* description;
    const char* contentType; // the registry's "Content Type"
    int iconIndex;
    const char* mimeType; // the desktop's name for the type
    const char* xmlBase;  // the type it refines, for the shared-MIME declaration
};

constexpr FileType kFileTypes[] = {
    {".rss", "rssfile", "Really Simple Syndication File", "text/xml", 1, "application/rss+xml",
     "application/xml"},
    {".opml", "opmlfile", "Outline Processor Markup Language File", "text/xml", 2, "text/x-opml+xml",
     "application/xml"},
    {".torrent", "torrentfile", "BitTorrent File", "application/x-bittorrent", 3, "application/x-bittorrent",
     nullptr},
};

struct MediaDefault
{
    const char* extension;
    const char* progId;
    const char* mimeType;
};

constexpr MediaDefault kMediaDefaults[] = {
    {".mp3", "mp3file", "audio/mpeg"},
    {".wpl", "WPLFile", "application/vnd.ms-wpl"},
};

constexpr const char* kContentTypeValueName = "Content Type";
constexpr const char* kProgramName = "Quenlark";
// The icon's name in the icon theme, and the picture it is made from, in the program folder.
constexpr const char* kIconName = "quenlark";
constexpr const char* kIconSource[] = {"resources", "images", "program.png"};
constexpr const char* kIconSize = "16x16";
constexpr std::size_t kMaxIconBytes = 1 << 20;

// The program's own document type.
constexpr const char* kDocumentTypeId = "Quenlark.Document";
constexpr const char* kDocumentTypeName = "Quenlark Document";
constexpr const char* kDocumentExtension = ".opml";
constexpr int kDocumentIconIndex = 1;

std::u16string Wide(const CUtf8String& text)
{
    return std::u16string(text.GetWide());
}

std::u16string Wide(const char* text)
{
    return Wide(CUtf8String(text));
}

CUtf8String Join(const CUtf8String& a, const char* b)
{
    CUtf8String joined(a);
    joined << b;
    return joined;
}

// The store leaves a value that already holds the text untouched, so writing only what differs
// needs no read here.
bool WriteClassesValue(const CUtf8String& subkey, const char* name, const CUtf8String& text)
{
    return RegWriteString(RegistryRoot::ClassesRoot, Wide(subkey), Wide(name), Wide(text));
}

bool ReadClassesValue(const std::u16string& subkey, const std::u16string& name, std::u16string& text)
{
    RegistryKey key;
    return CRegistryStore().OpenKey(RegistryRoot::ClassesRoot, subkey, key) && RegReadString(key, name, text);
}

CUtf8String QuotedPathWithIcon(const CUtf8String& programPath, int iconIndex)
{
    CUtf8String text;
    text.Format("\"%s\",%d", programPath.GetString(), iconIndex);
    return text;
}

CUtf8String OpenCommand(const CUtf8String& programPath, const char* arguments)
{
    CUtf8String text;
    text.Format("\"%s\" %s", programPath.GetString(), arguments);
    return text;
}

const char* MimeTypeOf(const CUtf8String& extension)
{
    for (const FileType& type : kFileTypes)
    {
        if (extension.EqualsNoCase(type.extension))
            return type.mimeType;
    }
    for (const MediaDefault& media : kMediaDefaults)
    {
        if (extension.EqualsNoCase(media.extension))
            return media.mimeType;
    }
    return nullptr;
}

CUtf8String ApplicationsFolder()
{
    const CUtf8String dataHome = GetXdgDataHome();
    return dataHome.IsEmpty() ? dataHome : CDiskFile(dataHome.GetString(), "applications").GetPath();
}

CUtf8String DesktopEntryPath()
{
    const CUtf8String folder = ApplicationsFolder();
    return folder.IsEmpty() ? folder : CDiskFile(folder.GetString(), kDesktopEntryId).GetPath();
}

CUtf8String MimeAppsPath()
{
    const CUtf8String configHome = GetXdgConfigHome();
    return configHome.IsEmpty() ? configHome : CDiskFile(configHome.GetString(), "mimeapps.list").GetPath();
}

// The user's other lists of default applications: those of the desktops named in
// $XDG_CURRENT_DESKTOP ("<desktop>-mimeapps.list" beside mimeapps.list, read before it), and the
// older one in the applications folder (read after it).
std::vector<CUtf8String> OtherUserMimeAppsPaths()
{
    std::vector<CUtf8String> paths;
    const CUtf8String configHome = GetXdgConfigHome();
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    if (!configHome.IsEmpty() && desktops != nullptr)
    {
        std::string names(desktops);
        std::size_t start = 0;
        while (start <= names.size())
        {
            std::size_t end = names.find(':', start);
            end = end == std::string::npos ? names.size() : end;
            std::string name = names.substr(start, end - start);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!name.empty() && name.find('/') == std::string::npos)
                paths.push_back(
                    CDiskFile(configHome.GetString(), (name + "-mimeapps.list").c_str()).GetPath());
            start = end + 1;
        }
    }
    const CUtf8String applications = ApplicationsFolder();
    if (!applications.IsEmpty())
        paths.push_back(CDiskFile(applications.GetString(), "mimeapps.list").GetPath());
    return paths;
}

// The application another of the user's lists names first for the type; "" when none does.
CUtf8String OtherUserDefault(const char* mimeType)
{
    for (const CUtf8String& path : OtherUserMimeAppsPaths())
    {
        CMimeAppsList list;
        if (list.Load(path.GetString()))
        {
            const CUtf8String chosen = list.GetDefault(mimeType);
            if (!chosen.IsEmpty())
                return chosen;
        }
    }
    return CUtf8String();
}

// Applies `edit` to the user's mimeapps.list and writes it back when that changed it. A file that
// cannot be read is never replaced.
template <class Edit> void EditMimeApps(Edit edit)
{
    const CUtf8String path = MimeAppsPath();
    CMimeAppsList list;
    if (path.IsEmpty() || !list.Load(path.GetString()))
        return;
    const std::string before = list.GetText();
    if (!edit(list))
        return;
    const std::string after = list.GetText();
    if (after != before)
        WriteFileIfChanged(path.GetString(), after);
}

// Keeps a type's previous default application where the backup of the type's handler lives.
bool KeepBackup(const char* mimeType, const CUtf8String& previous)
{
    return RegWriteString(RegistryRoot::ClassesRoot, kMimeTypeKeyPrefix + Wide(mimeType), kBackupValueName,
                          Wide(previous));
}

bool WriteDesktopEntry(const CUtf8String& programPath)
{
    const CUtf8String path = DesktopEntryPath();
    if (path.IsEmpty() || !IsDesktopEntryText(programPath))
        return false;
    CUtf8String exec = QuoteExecArgument(programPath);
    exec << " %f";
    CUtf8String entry = DesktopApplicationEntry(kProgramName, exec);
    entry << "Icon=" << kIconName << "\nTerminal=false\nCategories=Network;Feed;\nMimeType=";
    for (const FileType& type : kFileTypes)
        entry << type.mimeType << ';';
    entry << '\n';
    return WriteFileIfChanged(path.GetString(), std::string_view(entry.GetString(), entry.GetLength()));
}

// The program's picture as the icon the desktop entry names, in the user's hicolor theme folder
// (every icon theme falls back to it). Without the picture beside the program nothing is written.
void InstallIcon(const CUtf8String& programPath)
{
    const CUtf8String dataHome = GetXdgDataHome();
    CUtf8String folder;
    if (dataHome.IsEmpty() || !CDiskFile(programPath.GetString()).GetDirectory(folder))
        return;
    CDiskFile source(folder.GetString(), kIconSource[0], kIconSource[1]);
    source.JoinPathPart(kIconSource[2]);
    std::string picture;
    if (!CDiskFile::ReadRegularFile(source.GetPath().GetString(), kMaxIconBytes, picture))
        return;
    CDiskFile target(dataHome.GetString(), "icons", "hicolor");
    target.JoinPathPart(kIconSize).JoinPathPart("apps").JoinPathPart(
        (std::string(kIconName) + ".png").c_str());
    WriteFileIfChanged(target.GetPath().GetString(), picture, 0644);
}

// The (type, pattern) pairs the system's shared-MIME databases declare, from their globs2 files
// ("weight:type:pattern[:flags]" lines). The user's own folder does not count: our declarations
// there must not make themselves unnecessary.
std::set<std::pair<std::string, std::string>> SystemGlobs(const CUtf8String& dataHome)
{
    std::set<std::pair<std::string, std::string>> globs;
    for (const CUtf8String& folder : GetXdgDataDirs())
    {
        CDiskFile folderFile(folder.GetString());
        CUtf8String full;
        if (folderFile.GetFullPath(full) && !dataHome.IsEmpty() && full.Equals(dataHome))
            continue;
        CDiskFile file(folder.GetString(), "mime", "globs2");
        if (!file.Open())
            continue;
        while (char* line = file.ReadLine())
        {
            const std::string text(line);
            free(line);
            if (text.empty() || text[0] == '#')
                continue;
            const auto first = text.find(':');
            const auto second = first == std::string::npos ? first : text.find(':', first + 1);
            if (second == std::string::npos)
                continue;
            const auto third = text.find(':', second + 1);
            globs.emplace(text.substr(first + 1, second - first - 1),
                          text.substr(second + 1, third == std::string::npos ? third : third - second - 1));
        }
    }
    return globs;
}

// Declares the types of ours the system does not know in the user's shared-MIME package, and
// rebuilds the user's MIME database when the package changed. With nothing to declare there is
// no package.
void WriteMimePackage()
{
    const CUtf8String dataHome = GetXdgDataHome();
    if (dataHome.IsEmpty())
        return;
    CUtf8String homeFull;
    CDiskFile(dataHome.GetString()).GetFullPath(homeFull);
    const auto known = SystemGlobs(homeFull);
    std::string types;
    for (const FileType& type : kFileTypes)
    {
        const std::string pattern = std::string("*") + type.extension;
        if (known.count({type.mimeType, pattern}) != 0)
            continue;
        types += std::string("  <mime-type type=\"") + type.mimeType + "\">\n    <comment>" +
                 type.description + "</comment>\n";
        if (type.xmlBase != nullptr)
            types += std::string("    <sub-class-of type=\"") + type.xmlBase + "\"/>\n";
        types += "    <glob pattern=\"" + pattern + "\"/>\n  </mime-type>\n";
    }
    const CDiskFile mimeFolder(dataHome.GetString(), "mime");
    const CDiskFile package(mimeFolder.GetPath().GetString(), "packages", kMimePackageName);
    bool changed = false;
    if (types.empty())
    {
        changed = package.Exists();
        CDiskFile(package).Delete();
    }
    else
    {
        const std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
            types + "</mime-info>\n";
        WriteFileIfChanged(package.GetPath().GetString(), text, 0666, nullptr, &changed);
    }
    if (changed)
        RunAndWait({u"update-mime-database", Wide(mimeFolder.GetPath())}, /*wait=*/true);
}

// The program as the default application of the type, when its desktop entry is in place: where
// the user has chosen none (in any of the user's lists), or, with `takeOver` (the user's consent),
// over the choice in mimeapps.list, which is kept as the type's backup.
void SetDesktopDefault(const char* mimeType, bool takeOver)
{
    if (!CDiskFile::IsFilePath(DesktopEntryPath().GetString()))
        return;
    EditMimeApps([&](CMimeAppsList& list) {
        CUtf8String previous = list.GetDefault(mimeType);
        if (previous.IsEmpty() && !takeOver)
            previous = OtherUserDefault(mimeType);
        if (previous.Equals(kDesktopEntryId) || (!previous.IsEmpty() && !takeOver))
            return false;
        if (!previous.IsEmpty() && !KeepBackup(mimeType, previous))
            return false;
        list.SetDefault(mimeType, kDesktopEntryId);
        return true;
    });
}

} // namespace

void RegisterFileTypes(const CUtf8String& programPath, bool userConsents)
{
    if (programPath.IsEmpty())
        return;
    if (userConsents)
    {
        for (const MediaDefault& media : kMediaDefaults)
            RestoreFileTypeDefault(media.extension, media.progId);
    }
    if (WriteDesktopEntry(programPath))
        InstallIcon(programPath);
    WriteMimePackage();
    for (const FileType& type : kFileTypes)
    {
        RegisterFileType(type.extension, type.progId, type.description, kContentTypeValueName,
                         type.contentType, programPath, type.iconIndex, userConsents);
    }
}

void RegisterFileType(const CUtf8String& extension, const CUtf8String& progId, const CUtf8String& description,
                      const CUtf8String& contentTypeValueName, const CUtf8String& contentType,
                      const CUtf8String& programPath, int iconIndex, bool takeOver)
{
    CUtf8String openWith = Join(extension, "\\OpenWithList\\");
    openWith << CDiskFile(programPath.GetString()).GetFileName();

    WriteClassesValue(extension, "", progId);
    WriteClassesValue(extension, contentTypeValueName.GetString(), contentType);
    WriteClassesValue(openWith, "", "");
    WriteClassesValue(progId, "", description);
    WriteClassesValue(Join(progId, "\\DefaultIcon"), "", QuotedPathWithIcon(programPath, iconIndex));
    WriteClassesValue(Join(progId, "\\Shell\\open\\command"), "", OpenCommand(programPath, "\"%1\""));
    WriteClassesValue(Join(progId, "\\Shell\\open\\ddeexec"), "", "[open(\"%1\")]");

    if (const char* mimeType = MimeTypeOf(extension))
        SetDesktopDefault(mimeType, takeOver);
}

void RestoreFileTypeDefault(const CUtf8String& extension, const CUtf8String& progId)
{
    std::u16string current;
    if (ReadClassesValue(Wide(extension), u"", current) && !current.empty() && current != Wide(progId))
    {
        // The handler found is kept before it is replaced.
        if (RegWriteString(RegistryRoot::ClassesRoot, Wide(extension), kBackupValueName, current))
            RegWriteString(RegistryRoot::ClassesRoot, Wide(extension), u"", Wide(progId));
    }

    const char* mimeType = MimeTypeOf(extension);
    if (mimeType == nullptr)
        return;
    EditMimeApps([&](CMimeAppsList& list) {
        const CUtf8String previous = list.GetDefault(mimeType);
        if (previous.IsEmpty() || !KeepBackup(mimeType, previous))
            return false;
        list.RemoveDefault(mimeType);
        return true;
    });
}

void RegisterShellFileTypesEx(const CUtf8String& programPath, bool compat, bool registerTypes)
{
    const CUtf8String ddeKey = Join(CUtf8String(kDocumentTypeId), "\\shell\\open\\ddeexec");
    CRegistryStore store;
    if (!registerTypes)
    {
        store.DeleteKey(RegistryRoot::ClassesRoot, Wide(ddeKey));
        store.DeleteKey(RegistryRoot::ClassesRoot, Wide(kDocumentTypeId));
        std::u16string current;
        if (ReadClassesValue(Wide(kDocumentExtension), u"", current) && current == Wide(kDocumentTypeId))
            store.DeleteKey(RegistryRoot::ClassesRoot, Wide(kDocumentExtension));
        return;
    }
    if (programPath.IsEmpty())
        return;

    const CUtf8String typeId(kDocumentTypeId);
    WriteClassesValue(typeId, "", kDocumentTypeName);
    WriteClassesValue(Join(typeId, "\\DefaultIcon"), "", QuotedPathWithIcon(programPath, kDocumentIconIndex));
    WriteClassesValue(Join(typeId, "\\shell\\open\\command"), "", OpenCommand(programPath, "\"%1\""));
    if (compat)
    {
        WriteClassesValue(Join(typeId, "\\shell\\print\\command"), "", OpenCommand(programPath, "/p \"%1\""));
        WriteClassesValue(Join(typeId, "\\shell\\printto\\command"), "",
                          OpenCommand(programPath, "/pt \"%1\" \"%2\" \"%3\" \"%4\""));
    }
    // The extension is taken only when no other program holds it.
    std::u16string current;
    if (!ReadClassesValue(Wide(kDocumentExtension), u"", current) || current.empty() ||
        current == Wide(kDocumentTypeId))
    {
        WriteClassesValue(kDocumentExtension, "", typeId);
        if (compat)
            WriteClassesValue(Join(CUtf8String(kDocumentExtension), "\\ShellNew"), "NullFile", "");
    }

    // The DDE application name is the program's own by default; a stale one is removed.
    if (WriteClassesValue(ddeKey, "", "[open(\"%1\")]"))
        store.DeleteKey(RegistryRoot::ClassesRoot, Wide(Join(ddeKey, "\\Application")));
}
