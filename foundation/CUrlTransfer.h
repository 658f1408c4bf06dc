#pragma once

// One libcurl easy handle with the settings applied to every HTTP, HTTPS or FTP transfer: URL and
// port, proxy, time-outs, site credentials, cookie file, user agent, redirects, resumable downloads to
// a file, downloads into a text, header-only requests and form posts.
//
// Errors: every libcurl result is kept as the last error; once it is non-zero, every setter and
// transfer does nothing (false) until SetUrl clears it. The error text is curl_easy_strerror of it.
//
// Safety rules on top of libcurl's defaults: TLS peers and host names are verified against the
// system's CAs; only http, https and ftp are spoken, also when following a redirect, and at most
// kMaxRedirects redirects are followed; a download to a file whose final HTTP status is 400 or more
// fails and never leaves the error page in the file; bodies into a text and captured headers are
// bounded.
//
// Resuming: while a download to a file runs, a marker "<target>.part-url" holds the URL. A later
// download of the same URL into a non-empty target with that marker asks for the rest of the file;
// any other existing target is replaced from byte 0 (never before a good response arrives). The
// marker is removed when a download completes.
//
// Aborting: with an abort flag set, a transfer still running when the flag becomes true ends soon
// after, as a failure (CURLE_ABORTED_BY_CALLBACK). A download to a file keeps its marker then, so
// the part is never taken for the whole file and a later download of the same URL continues it.

#include "foundation/CUtf8String.h"
#include "foundation/UrlText.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <curl/curl.h>

class CDiskFile;

class CUrlTransfer
{
public:
    static constexpr int kProtocolHttp = 0; // anything that is neither of the others
    static constexpr int kProtocolHttps = 1;
    static constexpr int kProtocolFtp = 2;

    static constexpr long kMaxRedirects = 10;
    static constexpr std::size_t kMaxBodyBytes = 64u * 1024u * 1024u;
    static constexpr std::size_t kMaxHeaderBytes = 1024u * 1024u;
    // Suffix of the marker file that makes a partial download resumable.
    static constexpr const char* kResumeMarkerSuffix = ".part-url";

    CUrlTransfer();
    explicit CUrlTransfer(const char* url);
    virtual ~CUrlTransfer();
    CUrlTransfer(const CUrlTransfer&) = delete;
    CUrlTransfer& operator=(const CUrlTransfer&) = delete;

    // Parts of the URL (UrlText.h).
    virtual CUtf8String GetHost() const;
    virtual int GetDefaultPort() const;
    virtual CUtf8String GetPath() const;
    virtual CUtf8String GetServer() const; // the same as GetHost
    virtual CUtf8String GetDirectory() const;
    virtual int GetPort() const;
    virtual CUtf8String GetScheme() const;
    virtual CUtf8String GetQuery() const;
    virtual CUtf8String GetFragment() const;
    virtual CUtf8String GetUserInfo() const;
    // Rebuilds the URL from its parts and sets it.
    virtual bool Normalize();
    virtual void GetNormalizedUrl(CUtf8String& out) const;

    // Sets the URL and clears the last error. A port above 0 that differs from the URL's own is
    // forced (CURLOPT_PORT); otherwise the URL's port is used.
    virtual bool SetUrl(const char* url, int port);
    virtual bool SetPort(int port);
    // Nothing for a null or empty host; a port below 1 becomes 8080.
    virtual bool SetProxy(const char* host, int port, bool socks5, const char* user, const char* password);
    virtual bool ApplyProxy();
    // Connect and whole-transfer time-out in seconds; 0 sets none.
    virtual bool SetTimeouts(int seconds);
    virtual void SetCredentials(const char* user, const char* password);
    // Cookies are read from the file before and written to it when the transfer object goes; an
    // empty path turns the cookie engine on without a file.
    virtual bool SetCookieFile(const CDiskFile& file);
    virtual int GetProtocolType() const;
    virtual const CUtf8String& GetHeaders() const;
    virtual const CUtf8String& GetUrl() const;
    virtual const CUtf8String& GetEffectiveUrl() const;
    // Applies to every later transfer; null removes it. The flag must outlive those transfers.
    void SetAbortFlag(const std::atomic<bool>* flag) { m_abortFlag = flag; }

    // Transfers: true on success. Response code and effective URL are read after each of them.
    virtual bool Download(CDiskFile& target);
    virtual bool DownloadToString(CUtf8String& body);
    virtual bool FetchHeadersToFile(CDiskFile& target);
    virtual bool FetchHeaders(CUtf8String& headers);
    // HTTP 401, or FTP 331, 332 or 530.
    virtual bool IsAuthRequired() const;
    virtual bool PostForm(const std::vector<CUtf8String>& names, const std::vector<CUtf8String>& values);
    virtual bool PostForm(const CUrlFieldMap& fields);
    virtual bool Post(const CUtf8String& body);
    virtual bool PostFormToFile(const std::vector<CUtf8String>& names, const std::vector<CUtf8String>& values,
                                CDiskFile& target);
    virtual bool PostFormToFile(const CUrlFieldMap& fields, CDiskFile& target);
    virtual bool PostToFile(const CUtf8String& body, CDiskFile& target);
    virtual bool PostFormToString(const std::vector<CUtf8String>& names,
                                  const std::vector<CUtf8String>& values, CUtf8String& response);
    virtual bool PostFormToString(const CUrlFieldMap& fields, CUtf8String& response);
    virtual bool PostToString(const CUtf8String& body, CUtf8String& response);
    // GET of the URL with the pairs as its query.
    virtual bool GetWithQuery(const std::vector<CUtf8String>& names, const std::vector<CUtf8String>& values,
                              CUtf8String& response);

    long GetResponseCode() const { return m_responseCode; }
    int GetLastError() const { return m_lastError; }
    const CUtf8String& GetErrorText() const { return m_errorText; }

private:
    struct Sink;

    bool IsReady() const { return m_curl != nullptr && m_lastError == 0; }
    bool IsHttp() const { return m_protocolType != kProtocolFtp; }
    bool Check(CURLcode result);
    // Stores a failure that libcurl did not report itself (an HTTP error status, a size bound).
    bool Fail(CURLcode result);
    template <typename T> bool SetOption(CURLoption option, T value);
    bool ApplyTransferOptions(bool headOnly);
    // Points the body and header callbacks at `sink` and runs the transfer.
    CURLcode Perform(Sink& sink);
    void ReadTransferInfo();
    // Writes the cookie file from the handle's cookies.
    void SaveCookies();
    bool RunDownload(CDiskFile& target, std::int64_t resumeFrom, bool& rangeRefused);
    bool PerformPost(const CUtf8String& body, Sink& sink);
    CUtf8String MarkerPath(const CDiskFile& target) const;
    bool MarkerMatches(const CDiskFile& target) const;
    void WriteMarker(const CDiskFile& target) const;
    void RemoveMarker(const CDiskFile& target) const;

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    CURL* m_curl;
    CUtf8String m_url;
    CUtf8String m_effectiveUrl;
    long m_responseCode;
    int m_lastError;
    int m_protocolType;
    int m_port;
    int m_timeout;
    CUtf8String m_headers;
    CUtf8String m_user;
    CUtf8String m_password;
    CUtf8String m_proxyHost;
    CUtf8String m_proxyPortText;
    CUtf8String m_proxyUserText;
    bool m_socks5;
    CUtf8String m_cookieFilePath;
    CUtf8String m_errorText;
    const std::atomic<bool>* m_abortFlag; // not owned
};
