#include "settings/CrashLeftovers.h"

#include "foundation/files/DirectoryWalk.h"
#include "foundation/transfer/CUrlTransfer.h"
#include "platform/jet/JetLockFile.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// A fetch that is still running keeps writing its file; none takes anywhere near a day.
constexpr std::time_t kFetchLeftoverAge = 24 * 60 * 60;
constexpr std::size_t kMd5Digits = 32;
constexpr std::size_t kInfoHashDigits = 40;
constexpr std::size_t kSaveSuffixDigits = 8;
constexpr std::size_t kMaxExtensionLetters = 5;
constexpr std::size_t kMkstempLetters = 6;
// The download manager's list and the temporary it is saved through.
constexpr char kDownloadList[] = "download.xml";
constexpr char kDownloadListTemporary[] = "download.tmp";

using NameTest = bool (*)(std::string_view);

bool IsLowerHex(std::string_view text, std::size_t digits)
{
    return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool IsLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A number as "%d" writes one that is not negative: no sign, no leading zero.
bool IsFormattedNumber(std::string_view text)
{
    return !text.empty() && text.size() <= 10 && (text == "0" || text[0] != '0') &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool TakePrefix(std::string_view& text, std::string_view prefix)
{
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

bool TakeSuffix(std::string_view& text, std::string_view suffix)
{
    if (text.size() < suffix.size() || text.substr(text.size() - suffix.size()) != suffix)
        return false;
    text.remove_suffix(suffix.size());
    return true;
}

// "temp<N>.mdb" or its journal "temp<N>.mdb-journal"; `copy` is the copy's own name.
bool IsCompactionCopy(std::string_view name, std::string& copy)
{
    std::string_view rest = name;
    TakeSuffix(rest, "-journal");
    copy.assign(rest);
    return TakePrefix(rest, "temp") && TakeSuffix(rest, ".mdb") && IsFormattedNumber(rest);
}

// ".<name>.<8 hex digits>.tmp"
bool IsAtomicSaveTemporary(std::string_view name)
{
    std::string_view rest = name;
    if (!TakePrefix(rest, ".") || !TakeSuffix(rest, ".tmp") || rest.size() < kSaveSuffixDigits + 2)
        return false;
    const std::string_view digits = rest.substr(rest.size() - kSaveSuffixDigits);
    rest.remove_suffix(kSaveSuffixDigits);
    return IsLowerHex(digits, kSaveSuffixDigits) && TakeSuffix(rest, ".") && !rest.empty();
}

// "<info-hash>.resume.tmp"
bool IsResumeTemporary(std::string_view name)
{
    return TakeSuffix(name, ".resume.tmp") && IsLowerHex(name, kInfoHashDigits);
}

// The lower-case hex MD5 that fetched files are named by.
bool TakeMd5(std::string_view& text)
{
    if (!IsLowerHex(text.substr(0, kMd5Digits), kMd5Digits))
        return false;
    text.remove_prefix(kMd5Digits);
    return true;
}

// "<MD5>" or "<MD5>.<n>", n from 1
bool IsFeedFetchFile(std::string_view name)
{
    return TakeMd5(name) &&
           (name.empty() || (TakePrefix(name, ".") && IsFormattedNumber(name) && name != "0"));
}

// The URL's extension an icon keeps: "." and 1 to 5 letters or digits.
bool IsIconExtension(std::string_view text)
{
    return TakePrefix(text, ".") && !text.empty() && text.size() <= kMaxExtensionLetters &&
           std::all_of(text.begin(), text.end(), IsLetterOrDigit);
}

// "<MD5>[.<ext>].part-<process>-<n>"
bool IsIconPartial(std::string_view name)
{
    const std::string_view partMark = ".part-";
    const std::size_t part = name.find(partMark);
    if (part == std::string_view::npos)
        return false;
    std::string_view stem = name.substr(0, part);
    if (!TakeMd5(stem) || (!stem.empty() && !IsIconExtension(stem)))
        return false;
    const std::string_view numbers = name.substr(part + partMark.size());
    const std::size_t dash = numbers.find('-');
    return dash != std::string_view::npos && IsFormattedNumber(numbers.substr(0, dash)) &&
           IsFormattedNumber(numbers.substr(dash + 1));
}

// ".<MD5>.html.<6 letters or digits>"
bool IsArchivedPageTemporary(std::string_view name)
{
    return TakePrefix(name, ".") && TakeMd5(name) && TakePrefix(name, ".html.") &&
           name.size() == kMkstempLetters && std::all_of(name.begin(), name.end(), IsLetterOrDigit);
}

std::string PathIn(const CDiskFile& folder, const std::string& name)
{
    return CDiskFile(folder.GetPath().GetString(), name.c_str()).GetPath().GetString();
}

// A regular file itself, never what a link points at.
bool IsRegularFile(const std::string& path, std::time_t* modified = nullptr)
{
    struct stat info = {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (modified != nullptr)
        *modified = info.st_mtime;
    return true;
}

bool IsRealFolder(const std::string& path)
{
    struct stat info = {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int RemoveFile(const std::string& path)
{
    return IsRegularFile(path) && ::unlink(path.c_str()) == 0 ? 1 : 0;
}

std::vector<std::string> NamesIn(const CDiskFile& folder)
{
    std::vector<std::string> names;
    if (folder.GetPath().IsEmpty() || !ReadDirectoryNames(folder.GetPath().GetString(), names))
        names.clear();
    return names;
}

int RemoveMatching(const CDiskFile& folder, NameTest matches)
{
    int removed = 0;
    for (const std::string& name : NamesIn(folder))
    {
        if (matches(name))
            removed += RemoveFile(PathIn(folder, name));
    }
    return removed;
}

// Copies whose lock file is there belong to a connection: a compaction cannot be running into them
// then, and whatever has them open must keep them.
int RemoveCompactionCopies(const CDiskFile& subscription)
{
    int removed = 0;
    std::string copy;
    for (const std::string& name : NamesIn(subscription))
    {
        if (IsCompactionCopy(name, copy) &&
            !CDiskFile::FileExists(JetLockFile::PathFor(PathIn(subscription, copy)).c_str()))
            removed += RemoveFile(PathIn(subscription, name));
    }
    return removed;
}

int RemoveDownloadListTemporary(const CDiskFile& data)
{
    const std::string temporary = PathIn(data, kDownloadListTemporary);
    if (!IsRegularFile(temporary))
        return 0;
    const std::string list = PathIn(data, kDownloadList);
    struct stat info = {};
    if (::lstat(list.c_str(), &info) != 0)
    {
        // The save stopped between its two renames with no older list to fall back on.
        MovePathNoReplace(temporary.c_str(), list.c_str());
        return 0;
    }
    return RemoveFile(temporary);
}

// A resume marker is "<file>.part-url"; a fetch touches its file and marker as it goes, so the pair
// is as old as the younger of the two.
int RemoveStaleFetchFiles(const CDiskFile& folder, NameTest matches, std::time_t now)
{
    const std::string_view marker = CUrlTransfer::kResumeMarkerSuffix;
    std::map<std::string, std::time_t> newest;
    for (const std::string& name : NamesIn(folder))
    {
        std::string_view file = name;
        TakeSuffix(file, marker);
        std::time_t modified = 0;
        if (!matches(file) || !IsRegularFile(PathIn(folder, name), &modified))
            continue;
        auto [entry, added] = newest.emplace(std::string(file), modified);
        if (!added)
            entry->second = std::max(entry->second, modified);
    }
    int removed = 0;
    for (const auto& [file, modified] : newest)
    {
        if (now - modified > kFetchLeftoverAge)
            removed +=
                RemoveFile(PathIn(folder, file)) + RemoveFile(PathIn(folder, file + std::string(marker)));
    }
    return removed;
}

int RemoveStaleArchivedPageTemporaries(const CDiskFile& archive, std::time_t now)
{
    int removed = RemoveStaleFetchFiles(archive, IsArchivedPageTemporary, now);
    for (const std::string& name : NamesIn(archive))
    {
        const std::string channel = PathIn(archive, name);
        if (IsRealFolder(channel))
            removed += RemoveStaleFetchFiles(CDiskFile(channel.c_str()), IsArchivedPageTemporary, now);
    }
    return removed;
}

} // namespace

int RemoveCrashLeftovers(CConfig& config)
{
    if (config.GetDataFolder().GetPath().IsEmpty())
        return 0;
    const std::time_t now = std::time(nullptr);
    int removed = RemoveCompactionCopies(config.GetSubscriptionFolder());
    for (const CDiskFile& folder :
         {config.GetDataFolder(), config.GetSubscriptionFolder(), config.GetCacheFolder()})
        removed += RemoveMatching(folder, IsAtomicSaveTemporary);
    removed += RemoveDownloadListTemporary(config.GetDataFolder());
    removed += RemoveMatching(config.GetTorrentFolderPath(), IsResumeTemporary);
    removed += RemoveStaleFetchFiles(config.GetTempFolder(), IsFeedFetchFile, now);
    removed += RemoveStaleFetchFiles(config.GetIconsFolder(), IsIconPartial, now);
    removed += RemoveStaleArchivedPageTemporaries(config.GetArchiveFolder(), now);
    return removed;
}
