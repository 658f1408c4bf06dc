#include "foundation/transfer/CUrlTransfer.h"

#include "foundation/files/CDiskFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <string.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char kUserAgent[] =
    "Mozilla/4.0 (compatible; Quenlark RSS reader/podcaster +https://quenlark.example/)";
// Also enforced on redirects: a server must not be able to send us to file:// or any other scheme.
const char kAllowedProtocols[] = "http,https,ftp";
// A marker larger than this is not one of ours.
constexpr std::int64_t kMaxMarkerBytes = 64 * 1024;
// libcurl's floor for transfers that set no time-out at all, so that a connection that never ends
// cannot hold its thread for ever.
constexpr long kDefaultLowSpeedLimit = 5;
constexpr long kDefaultLowSpeedSeconds = 10;
// The most of a server's reason phrase that goes into an error text.
constexpr std::size_t kMaxReasonBytes = 80;
constexpr std::int64_t kBytesPerMegabyte = 1024 * 1024;
const char kMalformedAnswer[] = "The server's answer was malformed";

void EnsureCurlGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int ProtocolTypeOf(const CUtf8String& url)
{
    if (strncasecmp(url.GetString(), "https://", 8) == 0)
        return CUrlTransfer::kProtocolHttps;
    if (strncasecmp(url.GetString(), "ftp://", 6) == 0)
        return CUrlTransfer::kProtocolFtp;
    return CUrlTransfer::kProtocolHttp;
}

bool IsHttpConnection(CURL* curl)
{
    char* scheme = nullptr;
    return curl_easy_getinfo(curl, CURLINFO_SCHEME, &scheme) == CURLE_OK && scheme &&
           strncasecmp(scheme, "http", 4) == 0;
}

bool WasConnected(CURL* curl)
{
    char* address = nullptr;
    return curl_easy_getinfo(curl, CURLINFO_PRIMARY_IP, &address) == CURLE_OK && address && *address;
}

CUtf8String SizeBoundText(std::int64_t bytes)
{
    CUtf8String text;
    if (bytes % kBytesPerMegabyte == 0)
        text.Format("The server's answer is larger than the limit of %lld MB",
                    static_cast<long long>(bytes / kBytesPerMegabyte));
    else
        text.Format("The server's answer is larger than the limit of %lld bytes",
                    static_cast<long long>(bytes));
    return text;
}

// The file a path names: a symbolic link's target, so that a rename replaces the file and keeps the
// link.
std::string ResolvedPath(const std::string& path)
{
    struct stat info = {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        if (char* real = ::realpath(path.c_str(), nullptr))
        {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
    }
    return path;
}

// Creates an empty file beside `target` named as the atomic writes name theirs (".<name>.<8 hex
// digits>.tmp", which the clean-up after a crash knows), with the target's permission bits; its path
// in `created`. Errno is set on failure.
bool CreateFileBeside(const std::string& target, std::string& created)
{
    const std::size_t cut = target.rfind(CDiskFile::kPathSeparator);
    const std::string folder = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
    const std::string name = target.substr(folder.size());
    struct stat existing = {};
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0666;
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), ".%08x", static_cast<unsigned>(random()));
        created = folder + "." + name + suffix + ".tmp";
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
        {
            ::fchmod(fd, mode); // the umask must not make the new file more open or more closed
            ::close(fd);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace

// Where the callbacks of one transfer put what arrives.
struct CUrlTransfer::Sink
{
    CURL* curl = nullptr;
    CUtf8String* text = nullptr; // body into a text (bounded)
    CDiskFile* file = nullptr;   // body into a file, opened on the first byte of a good response
    CUtf8String* headers = nullptr;
    const std::atomic<bool>* abortFlag = nullptr;
    bool refuseErrorPages = false;             // a status of 400 or more keeps its body out of the file
    bool resuming = false;                     // a 206 answer is appended to the bytes in the file
    const CUrlTransfer* markerOwner = nullptr; // writes the resume marker when a file is started
    bool contentRange = false;                 // the current response names the range it carries
    bool cookiesSet = false;                   // a response of the transfer set or cleared a cookie
    bool fileOpened = false;
    bool aborted = false;
    std::int64_t maxBytes = 0;      // the text's or the file's size bound; 0: none
    std::int64_t announcedSize = 0; // of the file; 0: none
    const WriteCheck* writeCheck = nullptr;
    std::int64_t bodyBytes = 0;    // every body byte that arrived, also those of answers not kept
    std::int64_t fileBytes = 0;    // the file's size, an earlier part included
    std::int64_t fileLimit = 0;    // the bound this response's file is held to; 0: none
    bool limitIsAnnounced = false; // the bound is the announced size, not the size bound
    std::int64_t nextCheckAt = 0;  // file size at which the write check runs next
    CURLcode failure = CURLE_OK;   // why a callback of ours ended the transfer
    CUtf8String failureText;
    bool deletePart = false; // what reached the file can never be completed

    bool AbortRequested()
    {
        if (abortFlag != nullptr && abortFlag->load())
            aborted = true;
        return aborted;
    }
    // Ends the transfer from a callback (a callback's result of 0 stops libcurl).
    std::size_t Stop(CURLcode code, const CUtf8String& why)
    {
        failure = code;
        failureText = why;
        return 0;
    }
};

CUrlTransfer::CUrlTransfer()
    : m_curl(nullptr), m_responseCode(0), m_lastError(0), m_protocolType(kProtocolHttp), m_port(0),
      m_timeout(0), m_socks5(false), m_abortFlag(nullptr)
{
    EnsureCurlGlobalInit();
    m_curl = curl_easy_init();
    if (!m_curl)
    {
        m_lastError = -1;
        m_errorText = "Failed to create CURL object";
        return;
    }
    SetOption(CURLOPT_ERRORBUFFER, m_errorDetail);
    // Direct unless SetProxy says otherwise: the user's settings decide, not the environment.
    SetOption(CURLOPT_PROXY, "");
}

CUrlTransfer::CUrlTransfer(const char* url) : CUrlTransfer()
{
    if (!m_curl)
    {
        m_errorText.Format("Failed to create CURL object for %s", url ? url : "");
        return;
    }
    const CUtf8String text(url);
    SetUrl(text.GetString(), GetUrlPort(text));
}

CUrlTransfer::~CUrlTransfer()
{
    // Cleaning up also writes the cookie jar.
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

void CUrlTransfer::SetRequestHeaders(const std::vector<CUtf8String>& lines)
{
    curl_slist* list = nullptr;
    for (const CUtf8String& line : lines)
    {
        // A line break would let a value start a header (or a request) of its own.
        if (line.IsEmpty() || std::strpbrk(line.GetString(), "\r\n") != nullptr)
            continue;
        curl_slist* longer = curl_slist_append(list, line.GetString());
        if (longer == nullptr)
            break;
        list = longer;
    }
    m_requestHeaders.reset(list);
}

CUtf8String CUrlTransfer::GetHost() const
{
    return GetUrlHost(m_url);
}

int CUrlTransfer::GetDefaultPort() const
{
    return GetDefaultPortForUrl(m_url);
}

CUtf8String CUrlTransfer::GetPath() const
{
    return GetUrlPath(m_url);
}

CUtf8String CUrlTransfer::GetServer() const
{
    return GetUrlHost(m_url);
}

CUtf8String CUrlTransfer::GetDirectory() const
{
    return GetUrlDirectory(m_url);
}

int CUrlTransfer::GetPort() const
{
    return m_port;
}

CUtf8String CUrlTransfer::GetScheme() const
{
    return GetUrlScheme(m_url);
}

CUtf8String CUrlTransfer::GetQuery() const
{
    return GetUrlQuery(m_url);
}

CUtf8String CUrlTransfer::GetFragment() const
{
    return GetUrlFragment(m_url);
}

CUtf8String CUrlTransfer::GetUserInfo() const
{
    return GetUrlUserInfo(m_url);
}

bool CUrlTransfer::Normalize()
{
    m_url = NormalizeUrl(m_url);
    m_effectiveUrl = m_url;
    return SetOption(CURLOPT_URL, m_url.GetString());
}

void CUrlTransfer::GetNormalizedUrl(CUtf8String& out) const
{
    out = NormalizeUrl(m_url);
}

bool CUrlTransfer::Check(CURLcode result)
{
    m_lastError = result;
    if (result != CURLE_OK)
        m_errorText = curl_easy_strerror(result);
    return result == CURLE_OK;
}

bool CUrlTransfer::Fail(CURLcode result, const CUtf8String& text)
{
    m_lastError = result;
    m_errorText = text;
    return false;
}

bool CUrlTransfer::Finish(CURLcode result, const Sink& sink)
{
    if (result == CURLE_OK)
        return Check(result);
    if (!sink.aborted && sink.failure != CURLE_OK)
        return Fail(result, sink.failureText);
    const CUtf8String text = DescribeTransferFailure(result, sink);
    return Fail(result, text);
}

CUtf8String CUrlTransfer::DescribeTransferFailure(CURLcode& result, const Sink& sink) const
{
    const auto withDetail = [this](const char* cause) {
        CUtf8String text(cause);
        if (m_errorDetail[0] != '\0')
            text << ": " << m_errorDetail;
        return text;
    };
    switch (result)
    {
    case CURLE_ABORTED_BY_CALLBACK:
        return "The transfer was stopped";
    case CURLE_OPERATION_TIMEDOUT:
        return withDetail("The transfer timed out");
    case CURLE_PARTIAL_FILE:
        return withDetail("The transfer ended before the whole answer arrived");
    case CURLE_HTTP_RETURNED_ERROR:
        return DescribeResponseStatus();
    case CURLE_FILESIZE_EXCEEDED:
        return SizeBoundText(sink.maxBytes);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return withDetail(kMalformedAnswer);
    case CURLE_UNSUPPORTED_PROTOCOL:
        // libcurl's code for a status line it cannot read (taken for HTTP/0.9); a URL or redirect
        // of a refused scheme never gets an answer, or has the redirect's status.
        if (IsHttp() && m_responseCode == 0 && WasConnected(m_curl))
        {
            result = CURLE_WEIRD_SERVER_REPLY;
            return withDetail(kMalformedAnswer);
        }
        break;
    case CURLE_OUT_OF_MEMORY:
        // libcurl's code for a header line past its own bound (100 KB).
        if (IsHttp() && sink.bodyBytes == 0 && WasConnected(m_curl))
        {
            result = CURLE_WEIRD_SERVER_REPLY;
            CUtf8String text(kMalformedAnswer);
            text << ": a header line is too long";
            return text;
        }
        break;
    default:
        break;
    }
    return withDetail(curl_easy_strerror(result));
}

CUtf8String CUrlTransfer::DescribeResponseStatus() const
{
    CUtf8String text;
    text.Format("The server answered with status %ld", m_responseCode);
    // The reason phrase of the last status line (after redirects), when it is plain text.
    const char* status = nullptr;
    for (const char* line = m_headers.GetString(); line != nullptr && *line != '\0';)
    {
        if (strncasecmp(line, "HTTP/", 5) == 0)
            status = line;
        line = std::strchr(line, '\n');
        if (line != nullptr)
            ++line;
    }
    const char* reason = status != nullptr ? std::strchr(status, ' ') : nullptr;
    reason = reason != nullptr ? std::strchr(reason + 1, ' ') : nullptr;
    if (reason == nullptr)
        return text;
    ++reason;
    std::size_t length = 0;
    while (length < kMaxReasonBytes && reason[length] >= 0x20 && reason[length] < 0x7F)
        ++length;
    if (length > 0)
    {
        text << " ";
        text.Append(reason, 0, static_cast<unsigned>(length));
    }
    return text;
}

CUtf8String CUrlTransfer::DescribeFileError(const char* action, const CUtf8String& path, int error)
{
    const char* system = strerrordesc_np(error);
    CUtf8String text;
    text.Format("Could not %s '%s': %s", action, path.GetString(),
                system != nullptr ? system : "unknown error");
    return text;
}

template <typename T> bool CUrlTransfer::SetOption(CURLoption option, T value)
{
    if (!IsReady())
        return false;
    return Check(curl_easy_setopt(m_curl, option, value));
}

bool CUrlTransfer::SetUrl(const char* url, int port)
{
    if (!m_curl)
        return false;
    m_url = url ? url : "";
    m_effectiveUrl = m_url;
    m_protocolType = ProtocolTypeOf(m_url);
    m_lastError = 0;
    m_errorText.Empty();
    m_headers.Empty();
    SetOption(CURLOPT_URL, m_url.GetString());
    SetOption(CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    SetOption(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    SetOption(CURLOPT_MAXREDIRS, kMaxRedirects);
    SetOption(CURLOPT_TCP_NODELAY, 1L);
    ApplyLowSpeedLimit();
    // Transfers run on worker threads; time-outs must not rely on signals.
    SetOption(CURLOPT_NOSIGNAL, 1L);
    // CURLOPT_PORT would also apply to every redirect target (an http -> https redirect would go to
    // port 80), so it is set only to force a port the URL does not name.
    const int own = GetUrlPort(m_url);
    if (port > 0 && port != own)
        return SetPort(port);
    m_port = port > 0 ? port : own;
    SetOption(CURLOPT_PORT, 0L);
    return IsReady();
}

bool CUrlTransfer::SetPort(int port)
{
    if (!IsReady())
        return false;
    m_port = port;
    return SetOption(CURLOPT_PORT, static_cast<long>(port));
}

bool CUrlTransfer::SetProxy(const char* host, int port, bool socks5, const char* user, const char* password)
{
    if (!host || !*host)
        return false;
    m_proxyHost = host;
    m_proxyPortText = std::to_string(port < 1 ? 8080 : port).c_str();
    m_proxyUserText.Empty();
    if (user && *user)
    {
        m_proxyUserText = user;
        if (password && *password)
        {
            m_proxyUserText.Append(":");
            m_proxyUserText.Append(password);
        }
    }
    m_socks5 = socks5;
    return ApplyProxy();
}

bool CUrlTransfer::ApplyProxy()
{
    if (!IsReady() || m_proxyHost.IsEmpty())
        return false;
    SetOption(CURLOPT_PROXY, m_proxyHost.GetString());
    if (!m_proxyPortText.IsEmpty())
        SetOption(CURLOPT_PROXYPORT, std::atol(m_proxyPortText.GetString()));
    if (!m_proxyUserText.IsEmpty())
        SetOption(CURLOPT_PROXYUSERPWD, m_proxyUserText.GetString());
    SetOption(CURLOPT_PROXYTYPE, static_cast<long>(m_socks5 ? CURLPROXY_SOCKS5 : CURLPROXY_HTTP));
    return IsReady();
}

bool CUrlTransfer::SetTimeouts(int seconds)
{
    if (!IsReady())
        return false;
    m_timeout = seconds > 0 ? seconds : 0;
    ApplyLowSpeedLimit();
    SetOption(CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_timeout));
    return SetOption(CURLOPT_TIMEOUT, static_cast<long>(m_timeout));
}

bool CUrlTransfer::SetStallTimeout(int seconds)
{
    if (!IsReady())
        return false;
    m_stallSeconds = seconds > 0 ? seconds : 0;
    ApplyLowSpeedLimit();
    return SetOption(CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_stallSeconds));
}

void CUrlTransfer::ApplyLowSpeedLimit()
{
    // A transfer slower than the limit for that many seconds is abandoned. A whole-transfer
    // time-out is the only bound of a transfer that has one: a floor of its own would end a silent
    // server before the time-out the user chose.
    long limit = 0;
    long seconds = 0;
    if (m_stallSeconds > 0)
    {
        limit = kStallBytesPerSecond;
        seconds = m_stallSeconds;
    }
    else if (m_timeout == 0)
    {
        limit = kDefaultLowSpeedLimit;
        seconds = kDefaultLowSpeedSeconds;
    }
    SetOption(CURLOPT_LOW_SPEED_LIMIT, limit);
    SetOption(CURLOPT_LOW_SPEED_TIME, seconds);
}

void CUrlTransfer::SetCredentials(const char* user, const char* password)
{
    m_user = user ? user : "";
    m_password = password ? password : "";
}

bool CUrlTransfer::SetCookieFile(const CDiskFile& file)
{
    if (!IsReady())
        return false;
    m_cookieFilePath = file.GetPath();
    if (m_cookieFilePath.IsEmpty())
        return SetOption(CURLOPT_COOKIEFILE, "");
    // Cookies are log-in secrets: the jar is created owner-only, and libcurl keeps the mode of an
    // existing jar when it rewrites it.
    const int fd = ::open(m_cookieFilePath.GetString(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    // No jar is named here: libcurl would rewrite the file after every transfer, cookies or not
    // (a new file renamed over the old one, which the file system flushes). Perform writes it
    // when a response set a cookie.
    return SetOption(CURLOPT_COOKIEFILE, m_cookieFilePath.GetString());
}

void CUrlTransfer::SaveCookies()
{
    if (m_cookieFilePath.IsEmpty())
        return;
    SetOption(CURLOPT_COOKIEJAR, m_cookieFilePath.GetString());
    SetOption(CURLOPT_COOKIELIST, "FLUSH");
    // Written now; unnamed again so that the clean-up does not write it a second time.
    SetOption(CURLOPT_COOKIEJAR, static_cast<const char*>(nullptr));
}

int CUrlTransfer::GetProtocolType() const
{
    return m_protocolType;
}

const CUtf8String& CUrlTransfer::GetHeaders() const
{
    return m_headers;
}

const CUtf8String& CUrlTransfer::GetUrl() const
{
    return m_url;
}

const CUtf8String& CUrlTransfer::GetEffectiveUrl() const
{
    return m_effectiveUrl;
}

bool CUrlTransfer::IsAuthRequired() const
{
    if (m_protocolType == kProtocolFtp)
        return m_responseCode == 331 || m_responseCode == 332 || m_responseCode == 530;
    return m_responseCode == 401;
}

bool CUrlTransfer::ApplyTransferOptions(bool headOnly)
{
    if (!IsReady())
        return false;
    // Options a previous transfer on this handle may have left behind.
    SetOption(CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(0));
    SetOption(CURLOPT_NOBODY, headOnly ? 1L : 0L);
    SetOption(CURLOPT_SSL_VERIFYPEER, 1L);
    SetOption(CURLOPT_SSL_VERIFYHOST, 2L);
    CUtf8String userPassword(m_user);
    if (!m_password.IsEmpty())
    {
        userPassword.Append(":");
        userPassword.Append(m_password);
    }
    if (IsHttp())
    {
        SetOption(CURLOPT_USERAGENT, kUserAgent);
        SetOption(CURLOPT_HTTPHEADER, m_requestHeaders.get());
        SetOption(CURLOPT_FOLLOWLOCATION, 1L);
        if (!m_user.IsEmpty())
            SetOption(CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_ANY));
    }
    // FTP log-ins (replies 331, 332, 530) need the credentials as much as HTTP does.
    if (!m_user.IsEmpty())
        SetOption(CURLOPT_USERPWD, userPassword.GetString());
    else
        SetOption(CURLOPT_USERPWD, static_cast<const char*>(nullptr));
    return IsReady();
}

std::size_t CUrlTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    Sink& sink = *static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    if (sink.AbortRequested())
        return 0;
    sink.bodyBytes += static_cast<std::int64_t>(bytes);
    if (sink.text)
    {
        if (static_cast<std::int64_t>(sink.text->GetLength() + bytes) > sink.maxBytes)
            return sink.Stop(CURLE_FILESIZE_EXCEEDED, SizeBoundText(sink.maxBytes));
        return sink.text->Append(data, 0, static_cast<unsigned>(bytes)) ? bytes : 0;
    }
    if (!sink.file)
        return bytes; // nobody wants the body

    long code = 0;
    curl_easy_getinfo(sink.curl, CURLINFO_RESPONSE_CODE, &code);
    if (sink.refuseErrorPages && code >= 400)
        return bytes; // an error page never reaches the file
    if (!sink.fileOpened && !OpenFile(sink, code))
        return 0;
    if (sink.writeCheck != nullptr && sink.fileBytes >= sink.nextCheckAt)
    {
        CUtf8String why;
        if (!(*sink.writeCheck)(*sink.file, why))
            return sink.Stop(CURLE_WRITE_ERROR, why);
        sink.nextCheckAt = sink.fileBytes + kWriteCheckBytes;
    }
    std::size_t keep = bytes;
    const bool over =
        sink.fileLimit > 0 && sink.fileBytes + static_cast<std::int64_t>(bytes) > sink.fileLimit;
    if (over)
    {
        if (!sink.limitIsAnnounced)
        {
            sink.deletePart = true;
            return sink.Stop(CURLE_FILESIZE_EXCEEDED, SizeBoundText(sink.fileLimit));
        }
        // What fits the announced size is kept as the part it may be.
        keep = static_cast<std::size_t>(sink.fileLimit - sink.fileBytes);
    }
    unsigned written = static_cast<unsigned>(keep);
    if (keep > 0 && (!sink.file->Write(data, &written) || written != keep))
        return sink.Stop(CURLE_WRITE_ERROR, DescribeFileError("write", sink.file->GetPath(), errno));
    sink.fileBytes += static_cast<std::int64_t>(keep);
    if (over)
    {
        CUtf8String why;
        why.Format("The server sent more than the %lld bytes it announced",
                   static_cast<long long>(sink.fileLimit));
        return sink.Stop(CURLE_FILESIZE_EXCEEDED, why);
    }
    return bytes;
}

bool CUrlTransfer::OpenFile(Sink& sink, long code)
{
    // A server that ignores the range sends the whole file: it starts again from byte 0.
    const bool append = sink.resuming && (code == 206 || sink.contentRange || !IsHttpConnection(sink.curl));
    sink.file->Close();
    sink.file->SetMode(append ? CDiskFile::kModeAppend : CDiskFile::kModeWrite);
    if (!sink.file->Open())
    {
        sink.Stop(CURLE_WRITE_ERROR, DescribeFileError("open", sink.file->GetPath(), errno));
        return false;
    }
    sink.fileOpened = true;
    sink.fileBytes = append ? sink.file->GetSize() : 0;
    sink.fileLimit = sink.maxBytes;
    // A response that states its length is held to it by libcurl; only one without a length can
    // run on past what was announced.
    curl_off_t ownLength = -1;
    curl_easy_getinfo(sink.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &ownLength);
    if (sink.announcedSize > 0 && ownLength < 0 &&
        (sink.fileLimit == 0 || sink.announcedSize < sink.fileLimit))
    {
        sink.fileLimit = sink.announcedSize;
        sink.limitIsAnnounced = true;
    }
    if (!append && sink.markerOwner)
        sink.markerOwner->WriteMarker(*sink.file);
    return true;
}

std::size_t CUrlTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    Sink& sink = *static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    if (bytes >= 5 && strncasecmp(data, "HTTP/", 5) == 0)
        sink.contentRange = false; // a new response begins (redirects, authentication rounds)
    else if (bytes >= 14 && strncasecmp(data, "Content-Range:", 14) == 0)
        sink.contentRange = true;
    else if (bytes >= 11 && strncasecmp(data, "Set-Cookie:", 11) == 0)
        sink.cookiesSet = true;
    if (!sink.headers)
        return bytes;
    if (sink.headers->GetLength() + bytes > kMaxHeaderBytes)
    {
        CUtf8String why;
        why.Format("%s: its headers are larger than %zu MB", kMalformedAnswer,
                   kMaxHeaderBytes / static_cast<std::size_t>(kBytesPerMegabyte));
        return sink.Stop(CURLE_WEIRD_SERVER_REPLY, why);
    }
    return sink.headers->Append(data, 0, static_cast<unsigned>(bytes)) ? bytes : 0;
}

// The body callback alone would miss a stalled connection: the progress callback is also called
// while nothing arrives, about once a second at least.
int CUrlTransfer::OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Sink*>(user)->AbortRequested() ? 1 : 0;
}

CURLcode CUrlTransfer::Perform(Sink& sink)
{
    sink.curl = m_curl;
    sink.abortFlag = m_abortFlag;
    if (sink.text)
        sink.maxBytes = static_cast<std::int64_t>(kMaxBodyBytes);
    else if (sink.file)
    {
        sink.maxBytes = m_maxFileSize;
        sink.announcedSize = m_announcedSize;
        sink.writeCheck = m_writeCheck ? &m_writeCheck : nullptr;
    }
    // Refuses at once an answer whose stated length passes the bound.
    SetOption(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.maxBytes));
    SetOption(CURLOPT_WRITEFUNCTION, &CUrlTransfer::OnBody);
    SetOption(CURLOPT_WRITEDATA, static_cast<void*>(&sink));
    SetOption(CURLOPT_HEADERFUNCTION, &CUrlTransfer::OnHeader);
    SetOption(CURLOPT_HEADERDATA, static_cast<void*>(&sink));
    SetOption(CURLOPT_XFERINFOFUNCTION, &CUrlTransfer::OnProgress);
    SetOption(CURLOPT_XFERINFODATA, static_cast<void*>(&sink));
    SetOption(CURLOPT_NOPROGRESS, m_abortFlag != nullptr ? 0L : 1L);
    if (!IsReady())
        return static_cast<CURLcode>(m_lastError);
    if (sink.AbortRequested())
        return CURLE_ABORTED_BY_CALLBACK;
    m_errorDetail[0] = '\0';
    CURLcode result = curl_easy_perform(m_curl);
    ReadTransferInfo();
    if (sink.cookiesSet)
        SaveCookies();
    if (sink.aborted)
        result = CURLE_ABORTED_BY_CALLBACK;
    else if (sink.failure != CURLE_OK)
        result = sink.failure;
    return result;
}

void CUrlTransfer::ReadTransferInfo()
{
    char* effective = nullptr;
    if (curl_easy_getinfo(m_curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        m_effectiveUrl = effective;
    // The origin's status, also through a proxy (the CONNECT code would be 0 or the proxy's).
    long code = 0;
    if (curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK)
        m_responseCode = code;
}

CUtf8String CUrlTransfer::MarkerPath(const CDiskFile& target) const
{
    CUtf8String path(target.GetPath());
    path.Append(kResumeMarkerSuffix);
    return path;
}

bool CUrlTransfer::MarkerMatches(const CDiskFile& target) const
{
    CDiskFile marker(MarkerPath(target).GetString(), CDiskFile::kModeRead);
    const std::int64_t size = marker.GetSize();
    if (size <= 0 || size > kMaxMarkerBytes || !marker.Open())
        return false;
    CUtf8String content;
    marker.ReadAll(content);
    marker.Close();
    return content.Equals(m_url);
}

void CUrlTransfer::WriteMarker(const CDiskFile& target) const
{
    CDiskFile marker(MarkerPath(target).GetString(), CDiskFile::kModeWrite);
    if (!marker.Open())
        return;
    unsigned count = m_url.GetLength();
    marker.Write(m_url.GetString(), &count);
    marker.Close();
}

void CUrlTransfer::DeleteDownload(const CDiskFile& target)
{
    CUtf8String marker(target.GetPath());
    marker.Append(kResumeMarkerSuffix);
    ::unlink(target.GetPath().GetString());
    ::unlink(marker.GetString());
}

void CUrlTransfer::RemoveMarker(const CDiskFile& target) const
{
    CDiskFile marker(MarkerPath(target).GetString());
    if (marker.Exists())
        marker.Delete();
}

bool CUrlTransfer::Download(CDiskFile& target)
{
    if (!ApplyTransferOptions(false))
        return false;
    const std::int64_t size = target.GetSize();
    const bool resume = size > 0 && MarkerMatches(target);
    if (!resume && size > 0)
        return DownloadBeside(target);
    bool rangeRefused = false;
    if (RunDownload(target, resume ? size : 0, rangeRefused))
        return true;
    if (!resume || !rangeRefused)
        return false;
    // The server cannot continue this file: fetch it again from byte 0.
    m_lastError = 0;
    m_errorText.Empty();
    return RunDownload(target, 0, rangeRefused);
}

bool CUrlTransfer::DownloadBeside(CDiskFile& target)
{
    target.Close();
    const std::string path = ResolvedPath(target.GetPath().GetString());
    std::string besidePath;
    if (!CreateFileBeside(path, besidePath))
    {
        // A folder we may not add to: the file itself is the only place to write.
        if (errno == EACCES || errno == EPERM)
        {
            bool rangeRefused = false;
            return RunDownload(target, 0, rangeRefused);
        }
        return Fail(CURLE_WRITE_ERROR, DescribeFileError("create a file beside", target.GetPath(), errno));
    }
    CDiskFile beside(besidePath.c_str());
    bool rangeRefused = false;
    // Never resumed: a part of a replacement is not worth keeping beside every file that has one.
    const bool ok = RunDownload(beside, 0, rangeRefused, /*resumable=*/false);
    if (ok && ::rename(besidePath.c_str(), path.c_str()) == 0)
    {
        RemoveMarker(target); // one of another URL, which the whole file has made stale
        return true;
    }
    const int error = errno;
    ::unlink(besidePath.c_str());
    if (ok)
        return Fail(CURLE_WRITE_ERROR, DescribeFileError("replace", target.GetPath(), error));
    // The user knows the file by its own name, not by the temporary one.
    std::string text(m_errorText.GetString(), m_errorText.GetLength());
    for (std::size_t at = text.find(besidePath); at != std::string::npos; at = text.find(besidePath, at))
    {
        text.replace(at, besidePath.size(), target.GetPath().GetString());
        at += target.GetPath().GetLength();
    }
    m_errorText = text.c_str();
    return false;
}

bool CUrlTransfer::RunDownload(CDiskFile& target, std::int64_t resumeFrom, bool& rangeRefused, bool resumable)
{
    SetOption(CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(resumeFrom));
    // Larger reads than libcurl's 16 KB default: a fast enclosure download then costs a quarter of
    // the callbacks and writes.
    SetOption(CURLOPT_BUFFERSIZE, 256L * 1024L);
    Sink sink;
    sink.file = &target;
    sink.refuseErrorPages = true;
    sink.resuming = resumeFrom > 0;
    sink.markerOwner = resumable ? this : nullptr;
    if (IsHttp())
    {
        m_headers.Empty();
        sink.headers = &m_headers;
    }
    target.Close();
    CURLcode result = Perform(sink);
    if (sink.fileOpened)
        target.Close();
    if (result == CURLE_OK && m_responseCode >= 400)
        result = CURLE_HTTP_RETURNED_ERROR;
    rangeRefused = resumeFrom > 0 && (result == CURLE_RANGE_ERROR || result == CURLE_PARTIAL_FILE ||
                                      (result == CURLE_HTTP_RETURNED_ERROR && m_responseCode == 416));
    if (result != CURLE_OK)
    {
        if (sink.deletePart)
        {
            target.Delete();
            RemoveMarker(target);
        }
        return Finish(result, sink);
    }

    if (!sink.fileOpened && resumeFrom == 0)
    {
        // A good answer without a body still replaces the file.
        target.SetMode(CDiskFile::kModeWrite);
        if (!target.Open())
            return Fail(CURLE_WRITE_ERROR, DescribeFileError("create", target.GetPath(), errno));
        target.Close();
    }
    RemoveMarker(target);
    return true;
}

bool CUrlTransfer::DownloadToString(CUtf8String& body)
{
    body.Empty();
    if (!ApplyTransferOptions(false))
        return false;
    Sink sink;
    sink.text = &body;
    if (IsHttp())
    {
        m_headers.Empty();
        sink.headers = &m_headers;
    }
    return Finish(Perform(sink), sink);
}

bool CUrlTransfer::FetchHeaders(CUtf8String& headers)
{
    if (!IsHttp() || !ApplyTransferOptions(true))
        return false;
    m_headers.Empty();
    Sink sink;
    sink.headers = &m_headers;
    const bool ok = Finish(Perform(sink), sink);
    headers = m_headers;
    // Later transfers on this handle fetch bodies again.
    curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    return ok;
}

bool CUrlTransfer::FetchHeadersToFile(CDiskFile& target)
{
    CUtf8String headers;
    if (!FetchHeaders(headers))
        return false;
    target.Close();
    target.SetMode(CDiskFile::kModeWrite);
    if (!target.Open())
        return Fail(CURLE_WRITE_ERROR, DescribeFileError("create", target.GetPath(), errno));
    unsigned count = headers.GetLength();
    const bool written = target.Write(headers.GetString(), &count) && count == headers.GetLength();
    const int error = errno;
    target.Close();
    return written || Fail(CURLE_WRITE_ERROR, DescribeFileError("write", target.GetPath(), error));
}

bool CUrlTransfer::PerformPost(const CUtf8String& body, Sink& sink)
{
    if (!ApplyTransferOptions(false))
        return false;
    // The body is copied, so nothing on the handle points at the caller's text afterwards.
    SetOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.GetLength()));
    SetOption(CURLOPT_COPYPOSTFIELDS, body.GetString());
    if (IsHttp())
    {
        m_headers.Empty();
        sink.headers = &m_headers;
    }
    const bool ok = Finish(Perform(sink), sink);
    // In every case: later transfers on this handle are GETs again.
    curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    return ok;
}

bool CUrlTransfer::Post(const CUtf8String& body)
{
    Sink sink;
    return PerformPost(body, sink);
}

bool CUrlTransfer::PostForm(const std::vector<CUtf8String>& names, const std::vector<CUtf8String>& values)
{
    return Post(BuildFormBody(names, values));
}

bool CUrlTransfer::PostForm(const CUrlFieldMap& fields)
{
    return Post(BuildFormBody(fields));
}

bool CUrlTransfer::PostToFile(const CUtf8String& body, CDiskFile& target)
{
    if (!IsReady())
        return false;
    Sink sink;
    sink.file = &target;
    target.Close();
    const bool ok = PerformPost(body, sink);
    if (sink.fileOpened)
        target.Close();
    if (sink.deletePart)
        target.Delete();
    else if (ok && !sink.fileOpened)
    {
        target.SetMode(CDiskFile::kModeWrite);
        if (!target.Open())
            return Fail(CURLE_WRITE_ERROR, DescribeFileError("create", target.GetPath(), errno));
        target.Close();
    }
    return ok;
}

bool CUrlTransfer::PostFormToFile(const std::vector<CUtf8String>& names,
                                  const std::vector<CUtf8String>& values, CDiskFile& target)
{
    return PostToFile(BuildFormBody(names, values), target);
}

bool CUrlTransfer::PostFormToFile(const CUrlFieldMap& fields, CDiskFile& target)
{
    return PostToFile(BuildFormBody(fields), target);
}

bool CUrlTransfer::PostToString(const CUtf8String& body, CUtf8String& response)
{
    response.Empty();
    Sink sink;
    sink.text = &response;
    return PerformPost(body, sink);
}

bool CUrlTransfer::PostFormToString(const std::vector<CUtf8String>& names,
                                    const std::vector<CUtf8String>& values, CUtf8String& response)
{
    return PostToString(BuildFormBody(names, values), response);
}

bool CUrlTransfer::PostFormToString(const CUrlFieldMap& fields, CUtf8String& response)
{
    return PostToString(BuildFormBody(fields), response);
}

bool CUrlTransfer::GetWithQuery(const std::vector<CUtf8String>& names, const std::vector<CUtf8String>& values,
                                CUtf8String& response)
{
    CUtf8String url(m_url);
    const CUtf8String query = BuildFormBody(names, values);
    if (!query.IsEmpty())
    {
        url.Append(url.Find('?') >= 0 ? "&" : "?");
        url.Append(query);
    }
    if (!SetUrl(url.GetString(), 0))
        return false;
    return DownloadToString(response);
}
