#include "foundation/CUrlTransfer.h"

#include "foundation/CDiskFile.h"

#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <string>
#include <strings.h>

namespace
{

const char kUserAgent[] =
    "Mozilla/4.0 (compatible; Quenlark RSS reader/podcaster +https://quenlark.example/)";
// Also enforced on redirects: a server must not be able to send us to file:// or any other scheme.
const char kAllowedProtocols[] = "http,https,ftp";
// A marker larger than this is not one of ours.
constexpr std::int64_t kMaxMarkerBytes = 64 * 1024;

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
    bool tooLarge = false;
    bool headersTooLarge = false;
    bool aborted = false;

    bool AbortRequested()
    {
        if (abortFlag != nullptr && abortFlag->load())
            aborted = true;
        return aborted;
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

bool CUrlTransfer::Fail(CURLcode result)
{
    return Check(result);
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
    // A transfer slower than 5 bytes a second for 10 seconds is abandoned.
    SetOption(CURLOPT_LOW_SPEED_LIMIT, 5L);
    SetOption(CURLOPT_LOW_SPEED_TIME, 10L);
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
    SetOption(CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_timeout));
    return SetOption(CURLOPT_TIMEOUT, static_cast<long>(m_timeout));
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
    if (sink.text)
    {
        if (sink.text->GetLength() + bytes > kMaxBodyBytes)
        {
            sink.tooLarge = true;
            return 0;
        }
        return sink.text->Append(data, 0, static_cast<unsigned>(bytes)) ? bytes : 0;
    }
    if (!sink.file)
        return bytes; // nobody wants the body

    long code = 0;
    curl_easy_getinfo(sink.curl, CURLINFO_RESPONSE_CODE, &code);
    if (sink.refuseErrorPages && code >= 400)
        return bytes; // an error page never reaches the file
    if (!sink.fileOpened)
    {
        // A server that ignores the range sends the whole file: it starts again from byte 0.
        const bool append =
            sink.resuming && (code == 206 || sink.contentRange || !IsHttpConnection(sink.curl));
        sink.file->Close();
        sink.file->SetMode(append ? CDiskFile::kModeAppend : CDiskFile::kModeWrite);
        if (!sink.file->Open())
            return 0;
        sink.fileOpened = true;
        if (!append && sink.markerOwner)
            sink.markerOwner->WriteMarker(*sink.file);
    }
    unsigned written = static_cast<unsigned>(bytes);
    if (!sink.file->Write(data, &written) || written != bytes)
        return 0;
    return bytes;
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
        sink.headersTooLarge = true;
        return 0;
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
    CURLcode result = curl_easy_perform(m_curl);
    ReadTransferInfo();
    if (sink.cookiesSet)
        SaveCookies();
    if (sink.aborted)
        result = CURLE_ABORTED_BY_CALLBACK;
    else if (result == CURLE_WRITE_ERROR && sink.tooLarge)
        result = CURLE_FILESIZE_EXCEEDED;
    else if (result == CURLE_WRITE_ERROR && sink.headersTooLarge)
        result = CURLE_WEIRD_SERVER_REPLY;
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

bool CUrlTransfer::RunDownload(CDiskFile& target, std::int64_t resumeFrom, bool& rangeRefused)
{
    SetOption(CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(resumeFrom));
    // Larger reads than libcurl's 16 KB default: a fast enclosure download then costs a quarter of
    // the callbacks and writes.
    SetOption(CURLOPT_BUFFERSIZE, 256L * 1024L);
    Sink sink;
    sink.file = &target;
    sink.refuseErrorPages = true;
    sink.resuming = resumeFrom > 0;
    sink.markerOwner = this;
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
        return Fail(result);

    if (!sink.fileOpened && resumeFrom == 0)
    {
        // A good answer without a body still replaces the file.
        target.SetMode(CDiskFile::kModeWrite);
        if (!target.Open())
            return Fail(CURLE_WRITE_ERROR);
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
    return Check(Perform(sink));
}

bool CUrlTransfer::FetchHeaders(CUtf8String& headers)
{
    if (!IsHttp() || !ApplyTransferOptions(true))
        return false;
    m_headers.Empty();
    Sink sink;
    sink.headers = &m_headers;
    const bool ok = Check(Perform(sink));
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
        return Fail(CURLE_WRITE_ERROR);
    unsigned count = headers.GetLength();
    const bool written = target.Write(headers.GetString(), &count) && count == headers.GetLength();
    target.Close();
    return written || Fail(CURLE_WRITE_ERROR);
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
    const bool ok = Check(Perform(sink));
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
    else if (ok)
    {
        target.SetMode(CDiskFile::kModeWrite);
        if (!target.Open())
            return Fail(CURLE_WRITE_ERROR);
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
