/*
 * Keeps one cache file per feed directory URL, named by the hex MD5 of the URL inside the
 * configured cache folder. Freshness comes from the file's time alone. RefreshDirectoryCache is
 * the age-checked entry point and falls back to DownloadDirectoryCache, which fetches through the
 * login-aware web fetch and replaces the file whole. A failed download deletes the file, so no
 * stale or partial document stays behind.
 */
#include "ui/core/directory/DirectoryCache.h"

#include "foundation/codecs/CMd5Digest.h"
#include "foundation/files/AtomicFile.h"
#include "foundation/transfer/CUrlTransfer.h"
#include "settings/CConfig.h"
#include "web/WebLoginFetch.h"

#include <memory>

namespace
{

// An explicit positive time-out wins; otherwise the configured default is used, or a
// default-constructed settings value when there is no configuration.
int TimeoutSeconds(const CDirectoryFetch& fetch)
{
    if (fetch.timeoutSeconds > 0)
        return fetch.timeoutSeconds;
    const CConfig* config = GetConfig();
    return config != nullptr ? config->GetGeneralSettings().nDefaultTimeout
                             : CGeneralSettings().nDefaultTimeout;
}

} // namespace

CDiskFile GetDirectoryCacheFile(const CUtf8String& url)
{
    CConfig* config = GetConfig();
    // An empty CDiskFile is how callers learn there is no cache file to use.
    if (url.IsEmpty() || config == nullptr)
        return CDiskFile();
    const CDiskFile folder = config->GetCacheFolder();
    if (folder.GetPath().IsEmpty())
        return CDiskFile();
    // Hex digest of the URL text, so the same URL always maps to the same file name.
    CMd5Digest digest(0);
    digest.DigestString(url.GetString());
    CUtf8String name;
    digest.GetHexDigest(name);
    return CDiskFile(folder.GetPath().GetString(), name.GetString());
}

bool IsDirectoryCacheFresh(const char* path, std::time_t now)
{
    const std::time_t written = CDiskFile::GetFileTimeOfPath(path);
    // A file time of 0 counts as no file. With the limit at 86400, a file 86400 seconds old is
    // fresh and one 86401 seconds old is not; a time after `now` also counts as fresh.
    return written != 0 && now - written <= kDirectoryCacheSeconds;
}

bool RefreshDirectoryCache(const CUtf8String& url, const CDirectoryFetch& fetch, CUtf8String* error)
{
    const CDiskFile cache = GetDirectoryCacheFile(url);
    if (!cache.GetPath().IsEmpty() && IsDirectoryCacheFresh(cache.GetPath().GetString(), std::time(nullptr)))
        return true;
    return DownloadDirectoryCache(url, fetch, error);
}

bool DownloadDirectoryCache(const CUtf8String& url, const CDirectoryFetch& fetch, CUtf8String* error)
{
    CDiskFile cache = GetDirectoryCacheFile(url);
    if (cache.GetPath().IsEmpty())
    {
        if (error != nullptr)
            *error = url.IsEmpty() ? "No directory address" : "No cache folder";
        return false;
    }
    std::unique_ptr<CUrlTransfer> transfer = CreateWebTransfer(url, TimeoutSeconds(fetch));
    // A flag set to true ends the transfer, so a closing browser does not wait for the network.
    transfer->SetAbortFlag(fetch.abort);
    CUtf8String page;
    // The old file stays in place until the new one replaces it whole: another thread may be
    // reading it.
    if (!PerformWebLogin(*transfer, page, fetch.allowPrompt))
    {
        if (error != nullptr)
            *error =
                transfer->GetLastError() != 0 ? transfer->GetErrorText() : transfer->DescribeResponseStatus();
        // Removing the old file makes the next RefreshDirectoryCache fetch again instead of taking
        // a file that may no longer match the server.
        cache.Delete();
        return false;
    }
    if (!WriteFileAtomically(cache.GetPath().GetString(),
                             std::string_view(page.GetString(), page.GetLength()), 0666, error))
    {
        cache.Delete();
        return false;
    }
    // Cleared on success so a caller reusing the string does not see an earlier cause.
    if (error != nullptr)
        error->Empty();
    return true;
}
