#include "downloads/CTransferItem.h"

#include "foundation/codecs/CMd5Digest.h"
#include "foundation/text/UrlText.h"
#include "foundation/text/UtfConversion.h"
#include "foundation/transfer/CUrlTransfer.h"
#include "settings/CConfig.h"
#include "web/WebLoginFetch.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace
{

bool IsStopped(const std::atomic<bool>* stop)
{
    return stop != nullptr && stop->load();
}

int DefaultTimeout()
{
    const CConfig* config = GetConfig();
    return config != nullptr ? config->GetGeneralSettings().nDefaultTimeout
                             : CGeneralSettings().nDefaultTimeout;
}

// A download of `url` into `path` with the settings every fetch of the program uses (proxy, the
// site's cookie file; the transfer's own protocol, redirect, TLS and error-status rules), which a
// stop flag can end at any time. A part left by a stopped or broken download is continued next
// time: the path belongs to this item alone. Media files may take hours: the time-out ends only a
// transfer that stalls, never a slow whole.
bool FetchToFile(const CUtf8String& url, const CDiskFile& path, std::int64_t expectedSize,
                 const std::atomic<bool>* stop, const CTransferItem::WriteCheck& check, CUtf8String& why)
{
    const std::unique_ptr<CUrlTransfer> transfer = CreateWebTransfer(url, /*timeout=*/0);
    transfer->SetAbortFlag(stop);
    transfer->SetStallTimeout(DefaultTimeout());
    transfer->SetAnnouncedSize(expectedSize);
    transfer->SetWriteCheck(check);
    CDiskFile target(path.GetPath().GetString());
    if (transfer->Download(target) && !IsStopped(stop))
        return true;
    if (!IsStopped(stop) && PrepareRetryWithRedirectCredentials(*transfer) && transfer->Download(target) &&
        !IsStopped(stop))
        return true;
    why = transfer->GetLastError() != 0 ? transfer->GetErrorText() : CUtf8String("The transfer was stopped");
    return false;
}

// The ".torrent" file of a link is shared by every item of that link (in several lists, say): the
// engine and the other items read it. It is fetched beside it under a name of this item's own and
// renamed over it only once whole, so two fetches never write one file and a stopped or broken fetch
// never leaves it cut short.
bool FetchSharedFile(const CUtf8String& url, const CDiskFile& path, const CUtf8String& key,
                     std::int64_t expectedSize, const std::atomic<bool>* stop,
                     const CTransferItem::WriteCheck& check, CUtf8String& why)
{
    CUtf8String partPath(path.GetPath());
    partPath << "." << CTransferItem::HexMd5(key) << ".part";
    const CDiskFile part(partPath.GetString());
    if (FetchToFile(url, part, expectedSize, stop, check, why))
    {
        if (std::rename(partPath.GetString(), path.GetPath().GetString()) == 0)
            return true;
        why = CUrlTransfer::DescribeFileError("rename", partPath, errno);
    }
    // A small file: the next try fetches it whole rather than leave a part behind.
    CUtf8String marker(partPath);
    marker << CUrlTransfer::kResumeMarkerSuffix;
    std::remove(partPath.GetString());
    std::remove(marker.GetString());
    return false;
}

bool IsWellFormedUtf8(const CUtf8String& text)
{
    const char* source = text.GetString();
    const char* const end = source + text.GetLength();
    std::u32string decoded(text.GetLength(), U'\0');
    char32_t* target = decoded.data();
    return ConvertUtf8ToUtf32(&source, end, &target, target + decoded.size(), UtfStrictConversion) ==
           UtfConversionOk;
}

// The name the server gave the file: the last segment of the link's path with its escapes decoded,
// so that ".../ep%20one.mp3" is saved as "ep one.mp3". Escapes that do not spell UTF-8 are kept as
// written; control characters (a decoded line break or NUL) are dropped.
CUtf8String LinkFileName(const CUtf8String& link)
{
    const CUtf8String path = GetUrlPath(link);
    const int slash = path.ReverseFind('/');
    const CUtf8String segment = slash >= 0 ? CUtf8String(path.GetString(), static_cast<unsigned>(slash) + 1,
                                                         path.GetLength() - static_cast<unsigned>(slash) - 1)
                                           : path;
    std::string decoded;
    const char* const escaped = segment.GetString();
    for (unsigned i = 0; i < segment.GetLength(); ++i)
    {
        const int high = escaped[i] == '%' ? std::isxdigit(static_cast<unsigned char>(escaped[i + 1])) : 0;
        if (high != 0 && std::isxdigit(static_cast<unsigned char>(escaped[i + 2])) != 0)
        {
            const char hex[3] = {escaped[i + 1], escaped[i + 2], '\0'};
            decoded += static_cast<char>(std::strtol(hex, nullptr, 16));
            i += 2;
        }
        else
        {
            decoded += escaped[i];
        }
    }
    std::string name;
    for (const char c : decoded)
    {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            name += c;
    }
    const CUtf8String result(name.c_str());
    return IsWellFormedUtf8(result) ? result : segment;
}

// A file name taken from a link, made safe to join to a folder; the link's digest when nothing
// usable is left.
CUtf8String SafeLocalName(CUtf8String name, const CUtf8String& link)
{
    CDiskFile::MakeSafeFileName(name);
    if (name.IsEmpty() || name.Equals(".") || name.Equals(".."))
        name = CTransferItem::HexMd5(link);
    return name;
}

} // namespace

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
    m_fileName = LinkFileName(link);
    CDiskFile::MakeSafeFileName(m_fileName);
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
    return CMd5Digest::HexOf(text);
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
    return MakeLocalPath(nullptr);
}

bool CTransferItem::MakeLocalPath(const std::atomic<bool>* stop)
{
    CConfig* config = GetConfig();
    if (config == nullptr)
        return false;
    CUtf8String name = LinkFileName(m_link);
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
    {
        m_statusText = CUrlTransfer::DescribeFileError("create the folder", folder.GetPath(), errno);
        return false;
    }
    m_localFile = CDiskFile(folder.GetPath().GetString(), name.GetString());
    if (m_expectedSize == 0)
    {
        CUtf8String headers;
        if (!FetchUrlWithLogin(m_link, headers, DefaultTimeout(), /*withLogin=*/false, kNeverPrompt,
                               &m_statusText, stop))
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

bool CTransferItem::Download(const std::atomic<bool>* stop, const WriteCheck& check)
{
    m_state = TransferDownloading;
    m_statusText.Empty();
    const bool ok =
        IsTorrent() ? FetchSharedFile(m_link, m_localFile, m_key, m_expectedSize, stop, check, m_statusText)
                    : FetchToFile(m_link, m_localFile, m_expectedSize, stop, check, m_statusText);
    m_state = ok ? TransferDownloaded : TransferFailed;
    return ok;
}

void CTransferItem::DeleteTemporaryDownload() const
{
    if (m_localFile.GetPath().IsEmpty())
        return;
    CUrlTransfer::DeleteDownload(m_localFile);
    RemoveEmptyTemporaryFolder(m_localFile);
}

void CTransferItem::RemoveEmptyTemporaryFolder(const CDiskFile& formerFile)
{
    CConfig* config = GetConfig();
    CUtf8String folder;
    if (config == nullptr || !formerFile.GetDirectory(folder))
        return;
    CUtf8String temp(config->GetTempFolder().GetPath());
    if (temp.IsEmpty())
        return;
    if (temp.GetString()[temp.GetLength() - 1] != CDiskFile::kPathSeparator)
        temp += CDiskFile::kPathSeparator;
    // Only a folder directly in the temporary folder is an item's own ("<temp>/<name>/").
    if (!folder.StartsWith(temp))
        return;
    const char* name = folder.GetString() + temp.GetLength();
    const char* separator = std::strchr(name, CDiskFile::kPathSeparator);
    if (separator != nullptr && separator > name && separator[1] == '\0')
        ::rmdir(folder.GetString()); // fails, harmlessly, when anything is left in it
}

const char* CTransferItem::GetLocalFileName() const
{
    return !m_localFile.GetPath().IsEmpty() && m_localFile.Exists() ? m_localFile.GetFileName() : nullptr;
}

std::int64_t CTransferItem::GetLocalFileSize() const
{
    return m_localFile.GetPath().IsEmpty() ? 0 : m_localFile.GetSize();
}
