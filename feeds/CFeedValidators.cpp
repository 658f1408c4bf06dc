/*
 * Reads the ETag and Last-Modified values out of captured response headers, turns them into
 * conditional request lines, and keeps them per feed in a small two-line file. FromHeaders and
 * LastStatus both go through WalkLastResponse, so after a redirect only the final response's
 * headers and status count. FileOf builds the path from the configured subscription folder, the
 * list file name plus ".validators", and the hex MD5 of the feed address. Load reads back exactly
 * the format Save writes (entity tag line, then date line), and Save removes the file when both
 * values are empty.
 */
#include "feeds/CFeedValidators.h"

#include "foundation/codecs/CMd5Digest.h"
#include "foundation/files/AtomicFile.h"
#include "foundation/files/CDiskFile.h"
#include "settings/CConfig.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace
{

// Entity tags and HTTP dates are short; anything longer is not one.
constexpr std::size_t kLongestValue = 1024;
constexpr const char* kFolderSuffix = ".validators";

bool IsStorable(std::string_view value)
{
    // Rejecting every byte below 0x20 also rejects '\n', which keeps a value from breaking the
    // two-line file; bytes of 0x80 and above pass.
    if (value.empty() || value.size() > kLongestValue)
        return false;
    for (const char c : value)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // Lines are split at '\n', so the '\r' of a CRLF ending is stripped here.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool HasName(std::string_view line, const char* name, std::string_view& value)
{
    const std::size_t length = std::strlen(name);
    // The colon must follow the name directly, matched ignoring case: "etag: \"abc\"" gives
    // "\"abc\"", while "ETag :" or "ETags:" do not match.
    if (line.size() <= length || line[length] != ':' || strncasecmp(line.data(), name, length) != 0)
        return false;
    value = Trimmed(line.substr(length + 1));
    return true;
}

// Calls `onLine` for each header line of the last response in `headers`.
template <typename OnLine> long WalkLastResponse(const CUtf8String& headers, OnLine onLine)
{
    const std::string_view all(headers.GetString(), headers.GetLength());
    // Each response starts with its status line; the last one is what the body belongs to.
    std::size_t start = std::string_view::npos;
    // Every line starting with "HTTP/" moves `start`, so for a 301 followed by a 200, only the
    // 200's block is walked.
    for (std::size_t at = 0; at < all.size();)
    {
        if (all.compare(at, 5, "HTTP/") == 0)
            start = at;
        const std::size_t end = all.find('\n', at);
        at = end == std::string_view::npos ? all.size() : end + 1;
    }
    if (start == std::string_view::npos)
        return 0;
    long status = 0;
    bool first = true;
    for (std::size_t at = start; at < all.size();)
    {
        const std::size_t end = all.find('\n', at);
        const std::string_view line = Trimmed(all.substr(at, end == std::string_view::npos ? end : end - at));
        at = end == std::string_view::npos ? all.size() : end + 1;
        if (first)
        {
            first = false;
            const std::size_t space = line.find(' ');
            if (space != std::string_view::npos)
                status = std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
            continue;
        }
        onLine(line);
    }
    return status;
}

} // namespace

CFeedValidators CFeedValidators::FromHeaders(const CUtf8String& headers)
{
    CFeedValidators validators;
    WalkLastResponse(headers, [&validators](std::string_view line) {
        std::string_view value;
        // A repeated header overwrites the earlier value, and a rejected value keeps whatever was
        // found before.
        if (HasName(line, "ETag", value) && IsStorable(value))
            validators.etag = CUtf8String(std::string(value).c_str());
        else if (HasName(line, "Last-Modified", value) && IsStorable(value))
            validators.lastModified = CUtf8String(std::string(value).c_str());
    });
    return validators;
}

long CFeedValidators::LastStatus(const CUtf8String& headers)
{
    return WalkLastResponse(headers, [](std::string_view) {});
}

std::vector<CUtf8String> CFeedValidators::RequestHeaders() const
{
    std::vector<CUtf8String> lines;
    // Empty validators give no lines, so the request stays unconditional.
    if (!etag.IsEmpty())
        lines.emplace_back(CUtf8String("If-None-Match: ") << etag);
    if (!lastModified.IsEmpty())
        lines.emplace_back(CUtf8String("If-Modified-Since: ") << lastModified);
    return lines;
}

CUtf8String CFeedValidators::FolderOf(const CUtf8String& listFile)
{
    const CConfig* config = GetConfig();
    // Without a config, a subscription folder or a list name there is no folder, and FileOf, Load
    // and Save then do nothing.
    if (config == nullptr || config->GetSubscriptionFolder().GetPath().IsEmpty() || listFile.IsEmpty())
        return CUtf8String();
    CUtf8String name = listFile;
    name << kFolderSuffix;
    return CDiskFile(config->GetSubscriptionFolder().GetPath().GetString(), name.GetString()).GetPath();
}

CUtf8String CFeedValidators::FileOf(const CUtf8String& listFile, const CUtf8String& feed)
{
    const CUtf8String folder = FolderOf(listFile);
    if (folder.IsEmpty() || feed.IsEmpty())
        return CUtf8String();
    // The digest's hex keeps the address's own characters out of the file name.
    return CDiskFile(folder.GetString(), CMd5Digest::HexOf(feed).GetString()).GetPath();
}

CFeedValidators CFeedValidators::Load(const CUtf8String& listFile, const CUtf8String& feed)
{
    CFeedValidators validators;
    const CUtf8String path = FileOf(listFile, feed);
    std::string text;
    // Reads at most 4096 bytes; a missing or unreadable file gives empty validators.
    if (path.IsEmpty() || !CDiskFile::ReadRegularFile(path.GetString(), 4 * kLongestValue, text))
        return validators;
    // Two lines: the entity tag, then the date; either may be empty.
    const std::size_t end = text.find('\n');
    // Text without a newline is not in Save's format and is ignored whole.
    if (end == std::string::npos)
        return validators;
    const std::string_view etag(text.data(), end);
    std::string_view rest(text.data() + end + 1, text.size() - end - 1);
    // Drops the newline Save appends. For example, "W/\"x\"\nTue, 01 Jan\n" gives etag W/"x" and
    // rest "Tue, 01 Jan"; an empty line fails IsStorable and stays empty.
    if (!rest.empty() && rest.back() == '\n')
        rest.remove_suffix(1);
    if (IsStorable(etag))
        validators.etag = CUtf8String(std::string(etag).c_str());
    if (IsStorable(rest))
        validators.lastModified = CUtf8String(std::string(rest).c_str());
    return validators;
}

bool CFeedValidators::Save(const CUtf8String& listFile, const CUtf8String& feed) const
{
    const CUtf8String path = FileOf(listFile, feed);
    if (path.IsEmpty())
        return false;
    // Deleting the file instead of writing empty lines means Load finds nothing.
    if (IsEmpty())
    {
        CDiskFile(path.GetString()).Delete();
        return true;
    }
    std::string text(etag.GetString());
    // The etag line comes first even when it is empty, so Load always finds the date after the
    // first newline.
    text.append("\n").append(lastModified.GetString()).append("\n");
    CDiskFile folder(FolderOf(listFile).GetString());
    if (!folder.IsDirectory() && !folder.CreateDirectories())
        return false;
    // Lost validators only cost a whole fetch: no flush to disk for each feed of a pass.
    return WriteFileIfChanged(path.GetString(), text, 0600, nullptr, nullptr, WriteDurability::Cache);
}
