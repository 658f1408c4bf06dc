/*
 * Classifies media by MIME type, file name or URL. Each test lowercases its own by-value copy and
 * then matches prefixes or suffixes. MimeTypeFromExtension maps a name's extension to a type
 * through an ordered rule table. GetResponseContentType reads the Content-Type of the last
 * response in a raw header block. IsTorrentResource uses it after fetching the URL's headers
 * without a log-in.
 */
#include "web/MediaTypes.h"

#include "settings/CConfig.h"
#include "web/WebLoginFetch.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace
{

// These lists serve IsMediaFile and IsAudioFile; type mapping uses the separate rule table below.
constexpr std::initializer_list<const char*> kAudioExtensions = {
    ".mpga", ".mp2", ".mp3", ".m4a", ".wma", ".mka", ".ra", ".ram", ".mid", ".midi", ".aiff", ".wav"};
constexpr std::initializer_list<const char*> kVideoExtensions = {
    ".wmv", ".mpeg", ".mpg", ".mpe", ".m4v", ".mp4", ".mov", ".qt", ".rm", ".swf", ".divx", ".mkv", ".avi"};

struct ExtensionRule
{
    std::initializer_list<const char*> suffixes;
    const char* type;
};

// Tested in this order; the first rule whose suffix matches gives the type.
const ExtensionRule kExtensionRules[] = {
    {{".mpga", ".mp2", ".mp3", ".m4a"}, "audio/mpeg"},
    {{".wma", ".mka"}, "audio/ms-audio"},
    {{".ra", ".ram"}, "audio/x-realaudio"},
    {{".mid", ".midi"}, "audio/midi"},
    {{".aiff"}, "audio/x-aiff"},
    {{".wav"}, "audio/x-wav"},
    {{".wmv"}, "video/ms-video"},
    {{".mpeg", ".mpg", ".mpe", ".m4v", ".mp4"}, "video/mpeg"},
    {{".mov", ".qt"}, "video/quicktime"},
    {{".rm"}, "video/x-realmedia"},
    {{".divx", ".mkv", ".avi"}, "video/x-msvideo"},
};

// Matching is case-sensitive, so every caller lowercases the text first.
bool EndsWithAny(const CUtf8String& text, std::initializer_list<const char*> suffixes)
{
    for (const char* suffix : suffixes)
    {
        if (text.EndsWith(suffix))
        {
            return true;
        }
    }
    return false;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Works on a view and copies nothing. It also strips the '\r' left by CRLF line ends.
std::string_view TrimView(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back()))
    {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

// Matches the prefix only: "Audio/MPEG" is lowercased and accepted, and so is any type starting
// with "audio" without a slash.
bool IsAudioType(CUtf8String type)
{
    type.MakeLower();
    return type.StartsWith("audio") || type.StartsWith("x-audio");
}

bool IsVideoType(CUtf8String type)
{
    type.MakeLower();
    return type.StartsWith("video") || type.StartsWith("x-video");
}

// Accepts any application type except Flash, plus the exact word "unknown".
bool IsOtherMediaType(CUtf8String type)
{
    type.MakeLower();
    return (type.StartsWith("application") && !type.EndsWith("x-shockwave-flash")) || type.Equals("unknown");
}

bool IsTorrentType(CUtf8String typeOrUrl)
{
    typeOrUrl.MakeLower();
    return typeOrUrl.StartsWith("application/x-bittorrent") || typeOrUrl.EndsWith(".torrent");
}

bool IsStreamOrFlash(CUtf8String typeOrUrl)
{
    typeOrUrl.MakeLower();
    return typeOrUrl.StartsWith("application/x-shockwave-flash") || typeOrUrl.EndsWith(".swf") ||
           typeOrUrl.StartsWith("rtsp://") || typeOrUrl.StartsWith("mms://");
}

bool IsMediaFile(CUtf8String name)
{
    name.MakeLower();
    return EndsWithAny(name, kAudioExtensions) || EndsWithAny(name, kVideoExtensions);
}

bool IsAudioFile(CUtf8String name)
{
    name.MakeLower();
    return EndsWithAny(name, kAudioExtensions);
}

// The first matching rule in table order wins: "Song.MP3" gives "audio/mpeg". A name that already
// starts with audio or video is returned lowercased as it is.
CUtf8String MimeTypeFromExtension(CUtf8String name)
{
    name.MakeLower();
    for (const ExtensionRule& rule : kExtensionRules)
    {
        if (EndsWithAny(name, rule.suffixes))
        {
            return CUtf8String(rule.type);
        }
    }
    if (name.StartsWith("audio") || name.StartsWith("video"))
    {
        return name;
    }
    return CUtf8String("application/unknown");
}

CUtf8String GetResponseContentType(const CUtf8String& headers)
{
    // Lines of the last response only: a new block begins at each status line.
    std::vector<std::string_view> lines;
    // A view over the header text, so splitting it into lines copies nothing.
    const std::string_view all(headers.GetString(), headers.GetLength());
    std::size_t start = 0;
    while (start < all.size())
    {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
        {
            end = all.size();
        }
        const std::string_view line = TrimView(all.substr(start, end - start));
        // Each status line starts a new response block. For a 302 followed by a 200, only the
        // 200's lines remain, so earlier redirect headers cannot supply the type.
        if (line.size() >= 5 && CUtf8String(line.data(), 0, 5).EqualsNoCase("HTTP/"))
        {
            lines.clear();
        }
        lines.push_back(line);
        start = end + 1;
    }
    for (const std::string_view line : lines)
    {
        // The first Content-Type in the block wins. Its value, including parameters such as ";
        // charset=", is returned lowercased, so callers compare by prefix.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
        {
            continue;
        }
        const std::string_view name = TrimView(line.substr(0, colon));
        if (CUtf8String(name.data(), 0, static_cast<unsigned>(name.size())).EqualsNoCase("content-type"))
        {
            const std::string_view value = TrimView(line.substr(colon + 1));
            CUtf8String type(value.data(), 0, static_cast<unsigned>(value.size()));
            type.MakeLower();
            return type;
        }
    }
    return CUtf8String();
}

bool IsTorrentResource(CUtf8String url)
{
    CUtf8String lower(url);
    lower.MakeLower();
    // A name that is nothing but the extension names no file.
    if (lower.Find(".torrent") < 1)
    {
        return false;
    }
    // A server that never answers must not hold a download worker for ever.
    const CConfig* config = GetConfig();
    // Without a loaded configuration, the time-out passed to the fetch is 0.
    const int timeout = config != nullptr ? config->GetGeneralSettings().nDefaultTimeout : 0;
    CUtf8String headers;
    // The headers are fetched without the log-in. Any fetch failure means the URL is not treated
    // as a torrent.
    if (!FetchUrlWithLogin(url, headers, timeout, /*withLogin=*/false, kNeverPrompt))
    {
        return false;
    }
    // Comparing by prefix ignores parameters after the type, such as "; name=...".
    return GetResponseContentType(headers).StartsWith("application/x-bittorrent");
}
