#include "web/WebLoginFetch.h"

#include "foundation/codecs/CMd5Digest.h"
#include "foundation/text/UrlText.h"
#include "foundation/transfer/CUrlTransfer.h"
#include "settings/CConfig.h"
#include "web/CLoginFormFinder.h"
#include "web/ICredentialPromptPort.h"

#include <cerrno>
#include <cstdlib>
#include <list>

namespace
{

// The last answer is the page asked for: an error status (authentication included) is a failure.
bool IsGoodAnswer(const CUrlTransfer& transfer)
{
    if (transfer.GetLastError() != 0 || transfer.IsAuthRequired())
        return false;
    return transfer.GetProtocolType() == CUrlTransfer::kProtocolFtp || transfer.GetResponseCode() < 400;
}

// Gives `errorOut` the cause of a failed fetch (the transfer's own error, else the answer that is
// not the page) or empties it; returns `ok`.
bool Report(bool ok, const CUrlTransfer& transfer, CUtf8String* errorOut)
{
    if (errorOut == nullptr)
        return ok;
    if (ok)
        errorOut->Empty();
    else
        *errorOut =
            transfer.GetLastError() != 0 ? transfer.GetErrorText() : transfer.DescribeResponseStatus();
    return ok;
}

bool IsSameOrigin(const CUtf8String& a, const CUtf8String& b)
{
    if (!a.Contains("://") || !b.Contains("://"))
        return false;
    return GetUrlScheme(a).EqualsNoCase(GetUrlScheme(b)) &&
           GetUrlHostName(a).EqualsNoCase(GetUrlHostName(b)) && GetUrlPort(a) == GetUrlPort(b);
}

CSiteCredentialList* Credentials()
{
    CConfig* config = GetConfig();
    return config != nullptr ? &config->GetCredentials() : nullptr;
}

unsigned CommonPrefixLength(const CUtf8String& a, const CUtf8String& b)
{
    unsigned length = 0;
    while (length < a.GetLength() && length < b.GetLength() && a.GetString()[length] == b.GetString()[length])
        ++length;
    return length;
}

// The credentials stored for `url`, else those stored for another address of its site (scheme,
// host and port): a feed's log-in also opens its enclosures and pages. Of several, the address
// sharing the longest start with `url` wins.
bool FindCredentials(const CUtf8String& url, CUtf8String& user, CUtf8String& password)
{
    CSiteCredentialList* credentials = Credentials();
    if (credentials == nullptr)
        return false;
    if (credentials->FindSiteCredential(url.GetString(), user, password))
        return true;
    std::list<CSiteCredential> entries;
    if (!credentials->GetSiteCredentials(entries))
        return false;
    const CSiteCredential* best = nullptr;
    unsigned bestLength = 0;
    for (const CSiteCredential& entry : entries)
    {
        if (!IsSameOrigin(entry.url, url))
            continue;
        const unsigned length = CommonPrefixLength(entry.url, url);
        if (best == nullptr || length > bestLength)
        {
            best = &entry;
            bestLength = length;
        }
    }
    if (best == nullptr)
        return false;
    user = best->user;
    password = best->auth;
    return true;
}

// Asks the user for the credentials of `site`; on OK they are stored for the site and set on the
// transfer. False when the prompt was cancelled.
bool PromptForCredentials(const CUtf8String& site, CUtf8String& user, CUtf8String& password,
                          CUrlTransfer& transfer)
{
    CUtf8String enteredUser(user);
    CUtf8String enteredPassword;
    if (!GetCredentialPromptPort().PromptUserPass(site, enteredUser, enteredPassword))
        return false;
    user = enteredUser;
    password = enteredPassword;
    if (CSiteCredentialList* credentials = Credentials())
        credentials->SetSiteCredential(site.GetString(), user.GetString(), password.GetString());
    transfer.SetCredentials(user.GetString(), password.GetString());
    return true;
}

// Fetches `site` again with the credentials now set. The request goes to `site` itself: libcurl
// would not carry credentials across a redirect to another host, and they belong to that site only.
bool FetchAgain(CUrlTransfer& transfer, const CUtf8String& site, CUtf8String& page)
{
    if (!site.Equals(transfer.GetUrl()) && !transfer.SetUrl(site.GetString(), 0))
        return false;
    return transfer.DownloadToString(page) && IsGoodAnswer(transfer);
}

// The answer to an authentication request (HTTP 401 and the FTP equivalents).
bool AnswerAuthentication(CUrlTransfer& transfer, const CUtf8String& url, CUtf8String& user,
                          CUtf8String& password, CUtf8String& page, bool allowPrompt)
{
    const CUtf8String effective(transfer.GetEffectiveUrl());
    CUtf8String storedUser;
    CUtf8String storedPassword;
    // Credentials already refused are not sent again.
    if (!effective.Equals(url) && FindCredentials(effective, storedUser, storedPassword) &&
        (!storedUser.Equals(user) || !storedPassword.Equals(password)))
    {
        user = storedUser;
        password = storedPassword;
        transfer.SetCredentials(user.GetString(), password.GetString());
        return FetchAgain(transfer, effective, page);
    }
    if (allowPrompt && PromptForCredentials(effective, user, password, transfer))
        return FetchAgain(transfer, effective, page);
    return false;
}

// Fills in the log-in form with user name and password and submits it; `page` gets the answer.
bool SubmitLoginForm(CUrlTransfer& transfer, const CFormFinderSink& form, const CUtf8String& user,
                     const CUtf8String& password, CUtf8String& page)
{
    std::vector<CUtf8String> values = form.GetValues();
    for (CUtf8String& value : values)
    {
        if (value.IsEmpty())
            value = user;
        else if (value.Equals(CFormFinderSink::kPasswordPlaceholder))
            value = password;
    }
    if (!transfer.SetUrl(form.GetActionUrl().GetString(), 0))
        return false;
    const bool sent = form.GetMethod().Equals("post")
                          ? transfer.PostFormToString(form.GetNames(), values, page)
                          : transfer.GetWithQuery(form.GetNames(), values, page);
    return sent && IsGoodAnswer(transfer);
}

// False with the system's text in `errorOut` (when given) when the file cannot be written.
bool WritePage(const CUtf8String& page, const CDiskFile& path, CUtf8String* errorOut)
{
    CDiskFile file(path.GetPath().GetString(), CDiskFile::kModeWrite);
    bool written = file.Open();
    const char* action = "create";
    if (written)
    {
        unsigned count = page.GetLength();
        written = file.Write(page.GetString(), &count) && count == page.GetLength();
        action = "write";
    }
    if (!written && errorOut != nullptr)
        *errorOut = CUrlTransfer::DescribeFileError(action, path.GetPath(), errno);
    file.Close();
    return written;
}

} // namespace

bool PrepareRetryWithRedirectCredentials(CUrlTransfer& transfer)
{
    if (!transfer.IsAuthRequired())
        return false;
    const CUtf8String effective(transfer.GetEffectiveUrl());
    CUtf8String user;
    CUtf8String password;
    CUtf8String sentUser;
    CUtf8String sentPassword;
    const bool sent = FindCredentials(transfer.GetUrl(), sentUser, sentPassword);
    if (effective.Equals(transfer.GetUrl()) || !FindCredentials(effective, user, password) ||
        (sent && user.Equals(sentUser) && password.Equals(sentPassword)))
        return false;
    // Asked of the redirect's own address: libcurl never carries credentials to another host.
    if (!transfer.SetUrl(effective.GetString(), 0))
        return false;
    transfer.SetCredentials(user.GetString(), password.GetString());
    return true;
}

int DefaultFetchTimeout()
{
    const CConfig* config = GetConfig();
    return config != nullptr ? config->GetGeneralSettings().nDefaultTimeout
                             : CGeneralSettings().nDefaultTimeout;
}

std::unique_ptr<CUrlTransfer> CreateWebTransfer(const CUtf8String& url, int timeout)
{
    auto transfer = std::make_unique<CUrlTransfer>(url.GetString());
    transfer->SetTimeouts(timeout);
    // A site's stored log-in answers its HTTP authentication on every road, background ones too.
    CUtf8String user;
    CUtf8String password;
    if (FindCredentials(url, user, password))
        transfer->SetCredentials(user.GetString(), password.GetString());
    CConfig* config = GetConfig();
    if (config == nullptr)
        return transfer;
    const CProxySettings proxy = config->GetProxySettings();
    if (!proxy.strHostname.IsEmpty())
    {
        transfer->SetProxy(proxy.strHostname.GetString(), std::atoi(proxy.strPort.GetString()), proxy.bSock5,
                           proxy.strUsername.GetString(), proxy.strPassword.GetString());
    }
    const CDiskFile cacheFolder = config->GetCacheFolder();
    // Without a cache folder cookies still live for the transfer, just not on disk.
    transfer->SetCookieFile(cacheFolder.GetPath().IsEmpty() ? CDiskFile()
                                                            : GetSiteCookieFile(url, cacheFolder));
    return transfer;
}

CDiskFile GetSiteCookieFile(const CUtf8String& url, const CDiskFile& cacheFolder)
{
    CMd5Digest digest(0);
    digest.DigestString(GetUrlBase(url).GetString());
    CUtf8String name;
    digest.GetHexDigest(name);
    name.Append(".cookie");
    return CDiskFile(cacheFolder.GetPath().GetString(), name.GetString());
}

bool PerformWebLogin(CUrlTransfer& transfer, CUtf8String& page, bool allowPrompt)
{
    CUtf8String user;
    CUtf8String password;
    const CUtf8String url(transfer.GetUrl());
    if (FindCredentials(url, user, password))
        transfer.SetCredentials(user.GetString(), password.GetString());

    bool ok = transfer.DownloadToString(page);
    if (ok && transfer.IsAuthRequired())
        ok = AnswerAuthentication(transfer, url, user, password, page, allowPrompt);
    else if (ok && IsGoodAnswer(transfer))
    {
        const CUtf8String pageUrl(transfer.GetEffectiveUrl());
        CFormFinderSink form;
        // The password goes only to the site that showed the form; a form that sends it anywhere
        // else is left alone, as if the page had none.
        if (!FindLoginForm(page, pageUrl, form) || !IsSameOrigin(form.GetActionUrl(), pageUrl))
            return true;
        // Credentials entered for a log-in page are stored under its own address.
        if ((user.IsEmpty() || password.IsEmpty()) && !pageUrl.Equals(url))
            FindCredentials(pageUrl, user, password);
        if ((user.IsEmpty() || password.IsEmpty()) && allowPrompt)
            PromptForCredentials(pageUrl, user, password, transfer);
        if (user.IsEmpty() || password.IsEmpty())
            return true;
        ok = SubmitLoginForm(transfer, form, user, password, page);
    }
    else
        ok = false;
    if (!ok)
        page.Empty();
    return ok;
}

bool DownloadWithLogin(const CUtf8String& url, const CDiskFile& path, int timeout, CUtf8String* headersOut,
                       bool withLogin, bool allowPrompt, CUtf8String* errorOut,
                       const std::vector<CUtf8String>& requestHeaders)
{
    CDiskFile file(path.GetPath().GetString());
    std::unique_ptr<CUrlTransfer> transfer = CreateWebTransfer(url, timeout);
    transfer->SetRequestHeaders(requestHeaders);
    // The bound the log-in road's page has as a text: a feed is held to it whichever road it takes.
    transfer->SetMaxFileSize(static_cast<std::int64_t>(CUrlTransfer::kMaxBodyBytes));
    if (!withLogin)
    {
        bool ok = transfer->Download(file) && transfer->GetLastError() == 0;
        if (!ok && PrepareRetryWithRedirectCredentials(*transfer))
            ok = transfer->Download(file) && transfer->GetLastError() == 0;
        if (!Report(ok, *transfer, errorOut))
            return false;
    }
    else
    {
        CUtf8String page;
        if (!Report(PerformWebLogin(*transfer, page, allowPrompt), *transfer, errorOut))
            return false;
        if (!page.IsEmpty() && !WritePage(page, file, errorOut))
            return false;
    }
    if (headersOut != nullptr)
        *headersOut = transfer->GetHeaders();
    return true;
}

bool FetchPageWithLogin(const CUtf8String& url, CUtf8String& page, int timeout, CUtf8String* headersOut,
                        bool withLogin, bool allowPrompt, CUtf8String* errorOut,
                        const std::vector<CUtf8String>& requestHeaders, const std::atomic<bool>* abortFlag)
{
    std::unique_ptr<CUrlTransfer> transfer = CreateWebTransfer(url, timeout);
    transfer->SetRequestHeaders(requestHeaders);
    transfer->SetAbortFlag(abortFlag);
    bool ok;
    if (withLogin)
        ok = PerformWebLogin(*transfer, page, allowPrompt);
    else
    {
        ok = transfer->DownloadToString(page) && IsGoodAnswer(*transfer);
        if (!ok && PrepareRetryWithRedirectCredentials(*transfer))
            ok = transfer->DownloadToString(page) && IsGoodAnswer(*transfer);
    }
    if (!ok)
        page.Empty();
    else if (headersOut != nullptr)
        *headersOut = transfer->GetHeaders();
    return Report(ok, *transfer, errorOut);
}

bool FetchUrlWithLogin(const CUtf8String& url, CUtf8String& headers, int timeout, bool withLogin,
                       bool allowPrompt, CUtf8String* errorOut, const std::atomic<bool>* abortFlag)
{
    std::unique_ptr<CUrlTransfer> transfer = CreateWebTransfer(url, timeout);
    transfer->SetAbortFlag(abortFlag);
    bool ok;
    if (withLogin)
    {
        CUtf8String page;
        ok = PerformWebLogin(*transfer, page, allowPrompt);
        headers = transfer->GetHeaders();
    }
    else
    {
        ok = transfer->FetchHeaders(headers) && IsGoodAnswer(*transfer);
        if (!ok && PrepareRetryWithRedirectCredentials(*transfer))
            ok = transfer->FetchHeaders(headers) && IsGoodAnswer(*transfer);
    }
    if (!ok)
        headers.Empty();
    return Report(ok, *transfer, errorOut);
}
