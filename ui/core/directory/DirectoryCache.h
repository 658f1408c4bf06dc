#pragma once

// The one-day cache of the feed directories' OPML documents: one file per directory in the cache
// folder, named by the MD5 of the directory's URL (so nothing a directory says becomes a path).
// A file is written whole through a temporary file, so a reader on another thread sees the old
// document or the new one. No window is touched: these run on any thread.

#include "foundation/files/CDiskFile.h"
#include "foundation/text/CUtf8String.h"

#include <atomic>
#include <ctime>

// A cache file this many seconds old is still used; one a second older is fetched again.
constexpr std::time_t kDirectoryCacheSeconds = 86400;

struct CDirectoryFetch
{
    int timeoutSeconds = 0; // 0: the "nDefaultTimeout" preference
    // Only a fetch the user started may ask for a password.
    bool allowPrompt = false;
    // Ends a running fetch when it becomes true (not owned; may be null).
    const std::atomic<bool>* abort = nullptr;
};

// The cache file of a directory; an empty path for an empty URL or without a cache folder.
CDiskFile GetDirectoryCacheFile(const CUtf8String& url);

// Whether the file exists and was written no more than kDirectoryCacheSeconds before `now`.
bool IsDirectoryCacheFresh(const char* path, std::time_t now);

// Brings a directory's cache file up to date: a fresh file is kept, any other is deleted and the
// URL fetched into it. False (with the cause in `error`, when given) for an empty URL or a failed
// fetch; a failed fetch leaves no cache file.
bool RefreshDirectoryCache(const CUtf8String& url, const CDirectoryFetch& fetch,
                           CUtf8String* error = nullptr);

// Fetches the URL into its cache file whatever the file's age.
bool DownloadDirectoryCache(const CUtf8String& url, const CDirectoryFetch& fetch,
                            CUtf8String* error = nullptr);
