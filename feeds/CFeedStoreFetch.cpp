// Fetch members of CFeedStore: bringing one feed document in from a local file or the web, and the
// refresh-and-purge operations that stand on it.

#include "feeds/CFeedStore.h"

#include "foundation/codecs/CMd5Digest.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/transfer/CUrlTransfer.h"
#include "settings/CConfig.h"
#include "settings/StringTable.h"
#include "web/WebLoginFetch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>

namespace
{

constexpr const char* kFileScheme = "file://";
constexpr unsigned kFileSchemeLength = 7;
// Fetches of the purge commands: the preferences' time-out, as every feed fetch.
constexpr int kFeedTimeoutSeconds = 0;
// Numbered names tried before the temp folder counts as unusable.
constexpr int kMaxTemporarySuffix = 10000;

} // namespace

bool ReserveTemporaryFile(const CUtf8String& url, CDiskFile& out, CUtf8String& error)
{
    CConfig* config = GetConfig();
    if (config == nullptr || config->GetTempFolder().GetPath().IsEmpty())
    {
        error = "there is no temp folder";
        return false;
    }
    CDiskFile folder(config->GetTempFolder());
    const auto failed = [&](int code) {
        error = "cannot create a file in ";
        error << folder.GetPath() << ": " << std::strerror(code);
        return false;
    };
    if (!folder.IsDirectory() && !folder.CreateDirectories())
    {
        return failed(errno);
    }
    CMd5Digest digest(0);
    digest.DigestString(url.GetString());
    CUtf8String hex;
    if (!digest.GetHexDigest(hex))
    {
        return false;
    }
    for (int suffix = 0; suffix <= kMaxTemporarySuffix; ++suffix)
    {
        CUtf8String name = hex;
        if (suffix > 0)
        {
            name << "." << suffix;
        }
        CDiskFile candidate(folder.GetPath().GetString(), name.GetString());
        const int fd = ::open(candidate.GetPath().GetString(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            ::close(fd);
            out = candidate;
            return true;
        }
        if (errno != EEXIST)
        {
            return failed(errno);
        }
    }
    return failed(EEXIST);
}

CFeedStore::CFeedStore(const CUtf8String& url, bool showErrors) : CFeedStore()
{
    FetchAndParse(url, 0, true, showErrors);
}

bool CFeedStore::FetchAndParse(const CUtf8String& url, int timeoutSeconds, bool loginFlag, bool showErrors)
{
    if (url.StartsWith(kFileScheme))
    {
        CDiskFile local(url.GetString() + kFileSchemeLength);
        return ParseFile(local, showErrors);
    }
    if (timeoutSeconds == 0)
    {
        timeoutSeconds = DefaultFetchTimeout();
    }
    CUtf8String body;
    CUtf8String cause;
    CUtf8String headers;
    // Validators count for one fetch.
    const std::vector<CUtf8String> conditions = m_fetchValidators.RequestHeaders();
    m_fetchValidators = CFeedValidators();
    m_notModified = false;
    // Into memory, bounded as every fetched text is: a temporary file would cost a write and, on
    // some file systems, an unlink that waits. A log-in prompt only for fetches the user is watching.
    const bool downloaded = FetchPageWithLogin(url, body, timeoutSeconds, &headers, loginFlag, showErrors,
                                               &cause, conditions, m_abortFlag);
    bool parsed = false;
    if (downloaded)
    {
        m_responseValidators = CFeedValidators::FromHeaders(headers);
        m_notModified = !conditions.empty() && CFeedValidators::LastStatus(headers) == 304;
        if (!m_notModified)
        {
            parsed = ParseText(std::string_view(body.GetString(), body.GetLength()), showErrors);
        }
    }
    else
    {
        const CUtf8String format = LoadResourceString(kIdsDownloadFailed);
        m_status = kStatusDownloadFailed;
        const int at = format.Find("%s");
        if (at >= 0)
        {
            m_errorText.Assign(format.GetString(), 0, static_cast<unsigned>(at));
            m_errorText << url << (format.GetString() + at + 2);
        }
        else
        {
            m_errorText = format;
        }
        // Then why: the transfer's own text (time-out, disk full, the server's status...).
        if (!cause.IsEmpty())
        {
            m_errorText << ": " << cause;
        }
        if (showErrors)
        {
            GetMessageBoxPort().Show(m_errorText.GetString(), "", kMessageBoxOk | kMessageBoxIconError);
        }
    }
    return parsed;
}

bool CFeedStore::RefreshAndPurge(const CUtf8String& feed, const CUtf8String& listFile, bool showErrors)
{
    if (!FetchAndParse(feed, kFeedTimeoutSeconds, true, showErrors))
    {
        return false;
    }
    return PurgeOutdated(feed, listFile, showErrors);
}

bool CFeedStore::RefreshListAndPurge(const CUtf8String& listFile, bool showErrors)
{
    SetDatabaseFile(listFile);
    Connect(false);
    std::list<CUtf8String> feeds;
    if (!m_engine.selectTextList("channel", "feed", feeds))
    {
        return false;
    }
    for (const CUtf8String& feed : feeds)
    {
        // Each feed from an empty store: the purge leaves the previous feed loaded, and its items
        // would otherwise count as carried by this one.
        Reset();
        if (FetchAndParse(feed, kFeedTimeoutSeconds, true, showErrors))
        {
            PurgeOutdated(feed, listFile, showErrors);
        }
    }
    return true;
}
