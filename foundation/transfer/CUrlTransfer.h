#pragma once

// One libcurl easy handle with the settings applied to every HTTP, HTTPS or FTP transfer: URL and
// port, proxy, time-outs, site credentials, cookie file, user agent, redirects, resumable downloads to
// a file, downloads into a text, header-only requests and form posts.
//
// Errors: every libcurl result is kept as the last error; once it is non-zero, every setter and
// transfer does nothing (false) until SetUrl clears it. The error text names the cause: a failed
// setter gives curl_easy_strerror of its result; a failed transfer says what happened (time-out, cut
// off, the server's status, a malformed answer, a size bound, a file error with the system's text)
// followed by libcurl's own detail when it has one.
//
// Safety rules on top of libcurl's defaults: TLS peers and host names are verified against the
// system's CAs; only http, https and ftp are spoken, also when following a redirect, and at most
// kMaxRedirects redirects are followed; a download to a file whose final HTTP status is 400 or more
// fails and never leaves the error page in the file; bodies into a text and captured headers are
// bounded; a transfer that ends before the whole body arrived (shorter than its Content-Length, a
// chunked body cut off) fails.
//
// Downloads to a file may further be bounded (SetMaxFileSize, SetAnnouncedSize), watched while they
// write (SetWriteCheck) and ended when they stall (SetStallTimeout).
//
// Resuming: while a download to a file runs, a marker "<target>.part-url" holds the URL. A later
// download of the same URL into a non-empty target with that marker asks for the rest of the file.
// Any other non-empty target is a whole file that stays as it is until its replacement is whole:
// the replacement is written beside it (".<name>.<8 hex digits>.tmp", not resumed) and renamed over
// it on success, and deleted on failure. The marker is removed when a download completes.
//
// Aborting: with an abort flag set, a transfer still running when the flag becomes true ends soon
// after, as a failure (CURLE_ABORTED_BY_CALLBACK). A download to a file keeps its marker then, so
// the part is never taken for the whole file and a later download of the same URL continues it.

#include "foundation/text/CUtf8String.h"
#include "foundation/text/UrlText.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
    // The most a body into a text may hold (and what the web fetch functions allow a page or a
    // feed in a file).
    static constexpr std::size_t kMaxBodyBytes = 64u * 1024u * 1024u;
    static constexpr std::size_t kMaxHeaderBytes = 1024u * 1024u;
    // Suffix of the marker file that makes a partial download resumable.
    static constexpr const char* kResumeMarkerSuffix = ".part-url";
    // A transfer under SetStallTimeout moving fewer bytes a second than this for the whole time-out
    // has stalled. A transfer trickling a few bytes a second holds its slot as surely as one that
    // sends nothing, so the floor is well above a byte a second, and still far below any usable link.
    static constexpr long kStallBytesPerSecond = 1024;
    // How many bytes a download writes between two calls of its write check.
    static constexpr std::int64_t kWriteCheckBytes = 1024 * 1024;

    // Called while a download writes its file, before its first block and then after every
    // kWriteCheckBytes: false ends the transfer as failed with `why` as its error text.
    using WriteCheck = std::function<bool(const CDiskFile& file, CUtf8String& why)>;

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
    // Connect and whole-transfer time-out in seconds; 0 sets none. The time-out is the transfer's only
    // bound: nothing ends it earlier for being slow.
    virtual bool SetTimeouts(int seconds);
    // For transfers too long for a whole-transfer time-out: no connection within `seconds`, or fewer
    // than kStallBytesPerSecond for `seconds` seconds, ends the transfer as timed out. 0: none. A
    // transfer with neither time-out ends when it moves fewer than 5 bytes a second for 10 seconds.
    bool SetStallTimeout(int seconds);
    // Bounds of every later download to a file (Download and the post-to-file family); 0, the
    // default, sets none. A body past `bytes` is refused (CURLE_FILESIZE_EXCEEDED) and its part
    // deleted: it could never be completed.
    void SetMaxFileSize(std::int64_t bytes) { m_maxFileSize = bytes > 0 ? bytes : 0; }
    // The file's size as announced beforehand (by a HEAD request): a response without a length of its
    // own that runs past it stops there and fails (CURLE_FILESIZE_EXCEEDED), its part kept. A response
    // that states its own length is held to that length instead.
    void SetAnnouncedSize(std::int64_t bytes) { m_announcedSize = bytes > 0 ? bytes : 0; }
    // Applies to every later download to a file; empty removes it.
    void SetWriteCheck(WriteCheck check) { m_writeCheck = std::move(check); }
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
    // Extra request header lines ("Name: value") of every later HTTP transfer, such as the
    // validators of a conditional request; an empty list removes them. Lines with a line break are
    // left out.
    void SetRequestHeaders(const std::vector<CUtf8String>& lines);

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
    // The last response's status as a reason for failing ("The server answered with status 404 Not
    // Found"), for callers that refuse an answer this class accepted.
    CUtf8String DescribeResponseStatus() const;
    // Deletes what a download wrote to `target` and its resume marker, for a caller that will not
    // continue it.
    static void DeleteDownload(const CDiskFile& target);
    // "Could not <action> '<path>': <the system's text for error>".
    static CUtf8String DescribeFileError(const char* action, const CUtf8String& path, int error);

private:
    struct Sink;

    bool IsReady() const { return m_curl != nullptr && m_lastError == 0; }
    bool IsHttp() const { return m_protocolType != kProtocolFtp; }
    bool Check(CURLcode result);
    // Stores the result of a transfer with a text naming its cause.
    bool Finish(CURLcode result, const Sink& sink);
    // Stores a failure with its own text.
    bool Fail(CURLcode result, const CUtf8String& text);
    // The cause of a failed transfer that no callback of ours stopped; may change `result` to the
    // code that says what happened.
    CUtf8String DescribeTransferFailure(CURLcode& result, const Sink& sink) const;
    void ApplyLowSpeedLimit();
    template <typename T> bool SetOption(CURLoption option, T value);
    bool ApplyTransferOptions(bool headOnly);
    // Points the body and header callbacks at `sink` and runs the transfer.
    CURLcode Perform(Sink& sink);
    void ReadTransferInfo();
    // Writes the cookie file from the handle's cookies.
    void SaveCookies();
    // A download to a file that writes no resume marker (resumable false) never leaves a marker
    // behind: what it removes at the end is only a stale one.
    bool RunDownload(CDiskFile& target, std::int64_t resumeFrom, bool& rangeRefused, bool resumable = true);
    // Replaces a whole file of something else: the new one is written beside it and renamed over it
    // once whole, so a failed transfer leaves the old file as it was.
    bool DownloadBeside(CDiskFile& target);
    bool PerformPost(const CUtf8String& body, Sink& sink);
    CUtf8String MarkerPath(const CDiskFile& target) const;
    bool MarkerMatches(const CDiskFile& target) const;
    void WriteMarker(const CDiskFile& target) const;
    void RemoveMarker(const CDiskFile& target) const;

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    // Opens the file on the first byte of a good response (appending to a part the server
    // continues) and sets the bound it is held to.
    static bool OpenFile(Sink& sink, long code);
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
    int m_stallSeconds = 0;
    std::int64_t m_maxFileSize = 0;
    std::int64_t m_announcedSize = 0;
    WriteCheck m_writeCheck;
    struct HeaderListFree
    {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    // Declared after m_curl, so it goes after the handle that points at it.
    std::unique_ptr<curl_slist, HeaderListFree> m_requestHeaders;
    char m_errorDetail[CURL_ERROR_SIZE] = {}; // libcurl's own words on the last failure
};
