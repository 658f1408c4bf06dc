#include "feeds/CTransferItem.h"

#include "feeds/CConfig.h"
#include "feeds/WebLoginFetch.h"
#include "foundation/CMd5Digest.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace
{

const char kUserAgent[] =
    "Mozilla/4.0 (compatible; Quenlark RSS reader/podcaster +https://quenlark.example/)";
// Also enforced on redirects: a server must not send a download to file:// or any other scheme.
const char kAllowedProtocols[] = "http,https,ftp";
constexpr long kMaxRedirects = 10;

// Where the callbacks of one download put what arrives. The target is opened (emptied) only when
// the first body byte of a good answer arrives: an error page never reaches it.
struct FetchSink
{
    CURL* curl = nullptr;
    const char* path = nullptr;
    FILE* file = nullptr;
    const std::atomic<bool>* stop = nullptr;
    bool failed = false;
};

bool IsStopped(const std::atomic<bool>* stop)
{
    return stop != nullptr && stop->load();
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    FetchSink& sink = *static_cast<FetchSink*>(user);
    const std::size_t bytes = size * count;
    if (IsStopped(sink.stop))
        return 0;
    long code = 0;
    curl_easy_getinfo(sink.curl, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 400)
        return bytes;
    if (sink.file == nullptr)
    {
        sink.file = std::fopen(sink.path, "wb");
        if (sink.file == nullptr)
        {
            sink.failed = true;
            return 0;
        }
    }
    return std::fwrite(data, 1, bytes, sink.file) == bytes ? bytes : 0;
}

// The only way to end a libcurl transfer from outside: the progress callback asks for an abort.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return IsStopped(static_cast<FetchSink*>(user)->stop) ? 1 : 0;
}

template <typename T> bool Set(CURL* curl, CURLoption option, T value)
{
    return curl_easy_setopt(curl, option, value) == CURLE_OK;
}

// A plain download of `url` into `path` with the settings every fetch of the program uses (proxy,
// the site's cookie file, the protocol and redirect limits, verified TLS), which a stop flag can
// end at any time. A final status of 400 or more is a failure.
bool FetchToFile(const CUtf8String& url, const CDiskFile& path, const std::atomic<bool>* stop)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return false;
    FetchSink sink;
    sink.curl = curl;
    sink.path = path.GetPath().GetString();
    sink.stop = stop;
    bool ok = Set(curl, CURLOPT_URL, url.GetString()) &&
              Set(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) &&
              Set(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) &&
              Set(curl, CURLOPT_FOLLOWLOCATION, 1L) && Set(curl, CURLOPT_MAXREDIRS, kMaxRedirects) &&
              Set(curl, CURLOPT_NOSIGNAL, 1L) && Set(curl, CURLOPT_SSL_VERIFYPEER, 1L) &&
              Set(curl, CURLOPT_SSL_VERIFYHOST, 2L) && Set(curl, CURLOPT_USERAGENT, kUserAgent) &&
              // A transfer slower than 5 bytes a second for 10 seconds is abandoned.
              Set(curl, CURLOPT_LOW_SPEED_LIMIT, 5L) && Set(curl, CURLOPT_LOW_SPEED_TIME, 10L) &&
              Set(curl, CURLOPT_WRITEFUNCTION, &OnBody) &&
              Set(curl, CURLOPT_WRITEDATA, static_cast<void*>(&sink)) &&
              Set(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress) &&
              Set(curl, CURLOPT_XFERINFODATA, static_cast<void*>(&sink)) && Set(curl, CURLOPT_NOPROGRESS, 0L);
    CUtf8String cookiePath;
    if (CConfig* config = GetConfig())
    {
        const CProxySettings proxy = config->GetProxySettings();
        if (ok && !proxy.strHostname.IsEmpty())
        {
            const long port = std::atol(proxy.strPort.GetString());
            ok = Set(curl, CURLOPT_PROXY, proxy.strHostname.GetString()) &&
                 Set(curl, CURLOPT_PROXYPORT, port > 0 ? port : 8080L) &&
                 Set(curl, CURLOPT_PROXYTYPE,
                     static_cast<long>(proxy.bSock5 ? CURLPROXY_SOCKS5 : CURLPROXY_HTTP));
            if (ok && !proxy.strUsername.IsEmpty())
                ok = Set(curl, CURLOPT_PROXYUSERNAME, proxy.strUsername.GetString()) &&
                     Set(curl, CURLOPT_PROXYPASSWORD, proxy.strPassword.GetString());
        }
        const CDiskFile cacheFolder = config->GetCacheFolder();
        if (!cacheFolder.GetPath().IsEmpty())
            cookiePath = GetSiteCookieFile(url, cacheFolder).GetPath();
    }
    if (ok)
        ok = Set(curl, CURLOPT_COOKIEFILE, cookiePath.GetString()) &&
             (cookiePath.IsEmpty() || Set(curl, CURLOPT_COOKIEJAR, cookiePath.GetString()));
    if (ok)
    {
        const CURLcode result = curl_easy_perform(curl);
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        char* scheme = nullptr;
        curl_easy_getinfo(curl, CURLINFO_SCHEME, &scheme);
        const bool http = scheme != nullptr && strncasecmp(scheme, "http", 4) == 0;
        ok = result == CURLE_OK && !sink.failed && !IsStopped(stop) && !(http && code >= 400);
    }
    if (sink.file != nullptr && std::fclose(sink.file) != 0)
        ok = false;
    // A good answer without a body still replaces the file.
    if (ok && sink.file == nullptr)
    {
        FILE* empty = std::fopen(sink.path, "wb");
        ok = empty != nullptr && std::fclose(empty) == 0;
    }
    curl_easy_cleanup(curl); // writes the cookie file
    return ok;
}

// A file name taken from a link, made safe to join to a folder; the link's digest when nothing
// usable is left.
CUtf8String SafeLocalName(CUtf8String name, const CUtf8String& link)
{
    MakeSafeName(name);
    if (name.IsEmpty() || name.Equals(".") || name.Equals(".."))
        name = CTransferItem::HexMd5(link);
    return name;
}

} // namespace

void MakeSafeName(CUtf8String& name)
{
    char* copy = name.Dup();
    if (copy == nullptr)
        return;
    CDiskFile::MakeSafeFileName(copy);
    name = copy;
    std::free(copy);
}

CTransferItem::CTransferItem()
    : m_type(kTypeFile), m_state(TransferNew), m_mediaKind(0), m_retryCount(0), m_expectedSize(0),
      m_worker(nullptr)
{
}

CTransferItem::CTransferItem(int type, int mediaKind, const CUtf8String& label, const CUtf8String& ds,
                             const CUtf8String& feed, const CUtf8String& item, const CUtf8String& link)
    : m_type(type), m_state(TransferNew), m_mediaKind(mediaKind), m_retryCount(0), m_expectedSize(0),
      m_ds(ds), m_feed(feed), m_label(label), m_item(item), m_link(link), m_worker(nullptr)
{
    const int slash = link.ReverseFind('/');
    m_fileName = slash > 0 ? CUtf8String(link.GetString(), static_cast<unsigned>(slash) + 1,
                                         link.GetLength() - static_cast<unsigned>(slash) - 1)
                           : link;
    const int query = m_fileName.Find('?');
    if (query > 0)
        m_fileName.Truncate(static_cast<unsigned>(query));
    const int dot = m_fileName.ReverseFind('.');
    if (dot > 0)
        m_extension = CUtf8String(m_fileName.GetString(), static_cast<unsigned>(dot),
                                  m_fileName.GetLength() - static_cast<unsigned>(dot));
    m_key = HexMd5(ds);
    m_key << "-" << HexMd5(feed) << "-" << HexMd5(item) << "-" << HexMd5(link);
}

CTransferItem::~CTransferItem() = default;

CUtf8String CTransferItem::HexMd5(const CUtf8String& text)
{
    CMd5Digest digest(0);
    digest.DigestString(text.GetString());
    CUtf8String hex;
    digest.GetHexDigest(hex);
    return hex;
}

std::int64_t CTransferItem::ParseContentLength(const CUtf8String& headers)
{
    std::int64_t length = -1;
    const char* text = headers.GetString();
    const char* line = text;
    while (*line != '\0')
    {
        const char* end = std::strchr(line, '\n');
        if (strncasecmp(line, "HTTP/", 5) == 0)
            length = -1; // a new response begins; only the last one describes the file
        else if (strncasecmp(line, "Content-Length:", 15) == 0)
        {
            char* after = nullptr;
            const long long value = std::strtoll(line + 15, &after, 10);
            if (after != line + 15 && value >= 0)
                length = value;
        }
        if (end == nullptr)
            break;
        line = end + 1;
    }
    return length;
}

bool CTransferItem::MakeLocalPath()
{
    CConfig* config = GetConfig();
    if (config == nullptr)
        return false;
    CUtf8String name(m_link);
    const int slash = name.ReverseFind('/');
    if (slash > 0)
        name = CUtf8String(m_link.GetString(), static_cast<unsigned>(slash) + 1,
                           m_link.GetLength() - static_cast<unsigned>(slash) - 1);
    const int query = name.ReverseFind('?');
    if (query > 0)
        name.Truncate(static_cast<unsigned>(query));
    CDiskFile folder;
    if (IsTorrent())
    {
        folder = config->GetTorrentFolderPath();
        name = HexMd5(m_link);
        name.Append(".torrent");
    }
    else
    {
        // Every item gets a folder of its own, named by its key: two feeds' enclosures of one name
        // never share (or resume onto) one temporary file, and the file keeps its own name.
        folder = CDiskFile(config->GetTempFolder().GetPath().GetString(), HexMd5(m_key).GetString());
        name = SafeLocalName(name, m_link);
    }
    if (!folder.IsDirectory() && !folder.CreateDirectories())
        return false;
    m_localFile = CDiskFile(folder.GetPath().GetString(), name.GetString());
    if (m_expectedSize == 0)
    {
        CUtf8String headers;
        const int timeout = config->GetGeneralSettings().nDefaultTimeout;
        if (!FetchUrlWithLogin(m_link, headers, timeout, /*withLogin=*/false, kNeverPrompt))
        {
            m_state = TransferFailed;
            return false;
        }
        const std::int64_t length = ParseContentLength(headers);
        m_expectedSize = length > 0 ? length : 0;
    }
    return true;
}

bool CTransferItem::Download()
{
    return Download(nullptr);
}

bool CTransferItem::Download(const std::atomic<bool>* stop)
{
    m_state = TransferDownloading;
    const bool ok = FetchToFile(m_link, m_localFile, stop);
    m_state = ok ? TransferDownloaded : TransferFailed;
    return ok;
}

const char* CTransferItem::GetLocalFileName() const
{
    return !m_localFile.GetPath().IsEmpty() && m_localFile.Exists() ? m_localFile.GetFileName() : nullptr;
}

std::int64_t CTransferItem::GetLocalFileSize() const
{
    return m_localFile.GetPath().IsEmpty() ? 0 : m_localFile.GetSize();
}
