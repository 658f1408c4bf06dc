#pragma once

// The fetch functions every web request of the feed engine goes through. Each one sets up a
// CUrlTransfer with the user's proxy settings, the given time-out and the site's own cookie file,
// and, when asked, gets past the site's log-in: HTTP authentication with stored or prompted
// credentials, or an HTML log-in form that is filled in and submitted.
//
// Results: true on success. A transfer error, or a final HTTP status of 400 or more, is a failure;
// an error page is never handed out (nor written to the target file) as if it were the page. A
// failure's cause goes to `errorOut` when one is given (emptied on success): the transfer's error
// text, the server's refusing status, or the file error with the system's text.
//
// Size: a page or a feed fetched to a file is bounded as a body into a text is
// (CUrlTransfer::kMaxBodyBytes); a larger answer is refused and nothing of it kept.
//
// Prompting: `allowPrompt` may be true only when the user started this very fetch (a command, a
// dialog). Every fetch on behalf of background work (refresh pass, download workers, directory
// thread, archived pages, update check) passes false: it then never shows a dialog, and a log-in it
// cannot answer from the stored credentials fails.
//
// The functions keep no state between calls (apart from cookie files and the credential list) and
// may run on several threads at once.

#include "foundation/files/CDiskFile.h"
#include "foundation/text/CUtf8String.h"

#include <atomic>
#include <memory>
#include <vector>

class CUrlTransfer;

// Names for the `allowPrompt` argument at call sites.
constexpr bool kPromptForCredentials = true; // the user started this fetch
constexpr bool kNeverPrompt = false;         // background work

// Fetches `url` into the file `path`. `timeout` in seconds (0: none); `headersOut`, when not null,
// receives the response headers on success; `withLogin` takes the log-in road. `requestHeaders`
// are sent along ("Name: value" lines, such as a conditional request's validators).
bool DownloadWithLogin(const CUtf8String& url, const CDiskFile& path, int timeout, CUtf8String* headersOut,
                       bool withLogin, bool allowPrompt, CUtf8String* errorOut = nullptr,
                       const std::vector<CUtf8String>& requestHeaders = {});

// As DownloadWithLogin, with the body into `page` (held to the same bound, with the same texts). A
// given `abortFlag` ends the fetch (as a failure) soon after it becomes true.
bool FetchPageWithLogin(const CUtf8String& url, CUtf8String& page, int timeout, CUtf8String* headersOut,
                        bool withLogin, bool allowPrompt, CUtf8String* errorOut = nullptr,
                        const std::vector<CUtf8String>& requestHeaders = {},
                        const std::atomic<bool>* abortFlag = nullptr);

// The response headers of `url`: with `withLogin` those of the log-in road's last transfer, else
// those of a HEAD request. A given `abortFlag` ends the request (as a failure) soon after it becomes
// true (CUrlTransfer::SetAbortFlag).
bool FetchUrlWithLogin(const CUtf8String& url, CUtf8String& headers, int timeout, bool withLogin,
                       bool allowPrompt, CUtf8String* errorOut = nullptr,
                       const std::atomic<bool>* abortFlag = nullptr);

// The preferences' time-out for fetches ("nDefaultTimeout", seconds), for a fetch that has no
// time-out of its own.
int DefaultFetchTimeout();

// A transfer of `url` with what every fetch applies: the preferences' proxy, `timeout` (seconds,
// 0: none), the site's cookie file and its stored credentials (those of `url`, else those stored for
// another address of the same scheme, host and port), so that background fetches get past HTTP
// authentication as the log-in road does. A failed setting stays in it as its last error, so every
// later step of it does nothing.
std::unique_ptr<CUrlTransfer> CreateWebTransfer(const CUtf8String& url, int timeout);

// After an answer asking for authentication at the end of a redirect to an address with stored
// credentials of its own (not those just sent): points the transfer there with them and returns
// true, for the caller to ask again; else false, the transfer untouched.
bool PrepareRetryWithRedirectCredentials(CUrlTransfer& transfer);

// Fetches the transfer's URL into `page`, answering HTTP authentication from the stored credentials
// (those of the URL or its site, then those of the URL a redirect ended at) or, when `allowPrompt`, from the
// prompt; on a page with a log-in form it fills in user name and password and submits the form, and
// `page` then holds the answer. The form is submitted only to the scheme, host and port of the page
// that carried it. The transfer is left holding the last request's headers and status.
bool PerformWebLogin(CUrlTransfer& transfer, CUtf8String& page, bool allowPrompt);

// The cookie file of the site of `url`: the lower-case hex MD5 of GetUrlBase(url) with ".cookie", in
// `cacheFolder`. Two URLs of one scheme and host share it.
CDiskFile GetSiteCookieFile(const CUtf8String& url, const CDiskFile& cacheFolder);
