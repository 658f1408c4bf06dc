// Members of CFeedStore for what hangs off channels and items: enclosure rows and their downloads,
// the channel image and favicon, and the archived copies of item pages.
//
// Downloaded enclosure files are recorded by a name relative to the library folder. That name comes
// back from a list file, so it is only ever joined to a folder after a check: an empty name must not
// make the folder itself "the file", and no name may reach outside the folder.

#include "feeds/CFeedStore.h"

#include "feeds/CPageFetchPool.h"
#include "feeds/IEnclosureDownloadPort.h"
#include "feeds/SqlText.h"
#include "foundation/codecs/CMd5Digest.h"
#include "foundation/transfer/CUrlTransfer.h"
#include "settings/CConfig.h"
#include "web/MediaTypes.h"
#include "web/WebLoginFetch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>

namespace
{

constexpr const char* kTorrentType = "application/x-bittorrent";
// A site that gave no favicon is not asked again for a day: every refresh of each of its feeds
// would ask once more otherwise.
constexpr std::time_t kFaviconRetrySeconds = 86400;
// A favicon extension is a dot and a few letters or digits (".ico", ".png", ".jpeg").
constexpr std::size_t kMaxExtensionLetters = 5;
// Channel titles name archive folders; a file system refuses names past 255 bytes.
constexpr unsigned kMaxFolderNameBytes = 120;

CUtf8String Literal(const CUtf8String& text)
{
    return SqlTextLiteral(text);
}

// An enclosure length for a statement: a whole number of bytes, "0" for anything else.
CUtf8String LengthText(const CUtf8String& text)
{
    CUtf8String trimmed(text);
    trimmed.Trim();
    const std::string digits(trimmed.GetString(), trimmed.GetLength());
    if (digits.empty() || digits.size() > 18 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    {
        return "0";
    }
    return trimmed;
}

std::int64_t LengthValue(const CUtf8String& text)
{
    return std::strtoll(LengthText(text).GetString(), nullptr, 10);
}

bool IsTorrentEnclosure(const CUtf8String& type, const CUtf8String& url)
{
    return IsTorrentType(type) || IsTorrentType(url);
}

// The ".torrent" file the download of a torrent enclosure keeps in the torrent folder.
CUtf8String TorrentFileOf(const CUtf8String& url)
{
    CConfig* config = GetConfig();
    if (config == nullptr || config->GetTorrentFolderPath().GetPath().IsEmpty())
    {
        return CUtf8String();
    }
    CUtf8String name = CMd5Digest::HexOf(url);
    name << ".torrent";
    return CDiskFile(config->GetTorrentFolderPath().GetPath().GetString(), name.GetString()).GetPath();
}

// An enclosure row as the download queue knows it.
CEnclosureDownload DescribeEnclosure(const CUtf8String& listFile, const CUtf8String& channelFeed,
                                     const CUtf8String& channelTitle, const CUtf8String& itemLink,
                                     const CUtf8String& url, const CUtf8String& type,
                                     const CUtf8String& length)
{
    const bool torrent = IsTorrentEnclosure(type, url);
    return {.listFile = listFile,
            .channelFeed = channelFeed,
            .channelTitle = channelTitle,
            .itemLink = itemLink,
            .url = url,
            .type = type,
            .length = LengthValue(length),
            .torrent = torrent,
            .torrentFile = torrent ? TorrentFileOf(url) : CUtf8String()};
}

// The library folder and the download folder (often the same one), as far as they are known.
std::vector<CDiskFile> EnclosureFolders()
{
    std::vector<CDiskFile> folders;
    CConfig* config = GetConfig();
    if (config == nullptr)
    {
        return folders;
    }
    for (const CDiskFile& folder : {config->GetLibraryFolder(), config->GetDownloadFolder()})
    {
        const bool seen = std::any_of(folders.begin(), folders.end(), [&](const CDiskFile& known) {
            return known.GetPath().Equals(folder.GetPath());
        });
        if (!folder.GetPath().IsEmpty() && !seen)
        {
            folders.push_back(folder);
        }
    }
    return folders;
}

// Whether a recorded name names a file in one of the enclosure folders, or a torrent's folder below
// a media folder (one of the library's own folders is no download).
bool StoredFileExists(const CUtf8String& name)
{
    int components = 0;
    if (!CDiskFile::IsContainedRelativePath(name.GetString(), &components))
    {
        return false;
    }
    for (const CDiskFile& folder : EnclosureFolders())
    {
        const CDiskFile file(folder.GetPath().GetString(), name.GetString());
        if (file.IsFile() || (components >= 2 && file.IsDirectory()))
        {
            return true;
        }
    }
    return false;
}

// Deletes a recorded file from the enclosure folders; a torrent's payload may be a folder, deleted
// with everything in it, but only below a media folder (never one of the library's own folders).
// The full paths of what was there go to `deleted`.
void DeleteStoredFile(const CUtf8String& name, std::vector<CUtf8String>* deleted = nullptr)
{
    int components = 0;
    if (!CDiskFile::IsContainedRelativePath(name.GetString(), &components))
    {
        return;
    }
    for (const CDiskFile& folder : EnclosureFolders())
    {
        CDiskFile file(folder.GetPath().GetString(), name.GetString());
        bool removed = false;
        if (file.IsDirectory())
        {
            removed = components >= 2 && file.DeleteTree();
        }
        else if (file.Exists())
        {
            removed = file.Delete();
        }
        if (removed && deleted != nullptr)
        {
            deleted->push_back(file.GetPath());
        }
    }
}

// The extension of a URL's path for a file name of our own: "" unless it is a dot and a few letters
// or digits, so that no URL can put a separator (or anything else) into the name.
CUtf8String SafeExtension(const CUtf8String& url)
{
    std::string path(url.GetString(), url.GetLength());
    path = path.substr(0, path.find_first_of("?#"));
    const std::size_t slash = path.rfind(CDiskFile::kPathSeparator);
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    {
        return CUtf8String();
    }
    const std::string extension = path.substr(dot + 1);
    const bool plain = !extension.empty() && extension.size() <= kMaxExtensionLetters &&
                       std::all_of(extension.begin(), extension.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                       });
    return plain ? CUtf8String(("." + extension).c_str()) : CUtf8String();
}

// A channel title as one folder name inside the archive: unsafe characters removed, bounded (at a
// character boundary); empty when nothing usable is left.
CUtf8String SafeFolderName(const CUtf8String& title)
{
    CUtf8String name(title);
    CDiskFile::MakeSafeFileName(name);
    if (name.GetLength() > kMaxFolderNameBytes)
    {
        unsigned cut = kMaxFolderNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(name.GetAt(cut)) & 0xC0) == 0x80)
        {
            --cut;
        }
        name.Truncate(cut);
    }
    if (name.Equals(".") || name.Equals(".."))
    {
        name.Empty();
    }
    return name;
}

// The favicon address of a channel link: scheme and host followed by "/favicon.ico"; empty when the
// link is not a web address with a path after its host.
CUtf8String DefaultFaviconUrl(const CUtf8String& channelLink)
{
    CUtf8String lower(channelLink);
    lower.MakeLower();
    unsigned hostStart = 0;
    if (lower.StartsWith("http://"))
    {
        hostStart = 7;
    }
    else if (lower.StartsWith("https://"))
    {
        hostStart = 8;
    }
    else
    {
        return CUtf8String();
    }
    const int slash = lower.Find(CDiskFile::kPathSeparator, hostStart);
    if (slash <= static_cast<int>(hostStart))
    {
        return CUtf8String();
    }
    CUtf8String url(lower.GetString(), 0, static_cast<unsigned>(slash));
    url << "/favicon.ico";
    return url;
}

// A name beside the target for downloading into, distinct per process and call.
CUtf8String PartialName(const CUtf8String& name)
{
    static std::atomic<unsigned> counter{0};
    CUtf8String partial(name);
    partial << ".part-" << static_cast<long>(::getpid()) << "-" << static_cast<long>(++counter);
    return partial;
}

// The cache folder's note that a favicon URL gave nothing: "<md5 of the URL>.nofavicon", its
// modification time the last time the site was asked. An empty path without a cache folder.
CDiskFile FaviconMissNote(const CUtf8String& iconUrl)
{
    CConfig* config = GetConfig();
    const CDiskFile folder = config != nullptr ? config->GetCacheFolder() : CDiskFile();
    if (folder.GetPath().IsEmpty())
    {
        return CDiskFile();
    }
    CUtf8String name = CMd5Digest::HexOf(iconUrl);
    name << ".nofavicon";
    return CDiskFile(folder.GetPath().GetString(), name.GetString(), CDiskFile::kModeWrite);
}

} // namespace

// ---- Enclosures ----

void CFeedStore::FindTorrentLinks()
{
    m_torrentLinks.clear();
    for (const CFeedItem& item : m_items)
    {
        if (!item.enclosureUrl.IsEmpty() || item.link.IsEmpty())
        {
            continue;
        }
        CUtf8String lower(item.link);
        lower.MakeLower();
        if (lower.Find(".torrent") < 1)
        {
            continue;
        }
        // Stored as its own enclosure on an earlier refresh: no need to ask the server again.
        CUtf8String stored = "SELECT link FROM enclosure WHERE link = ";
        stored << Literal(item.link);
        if (m_engine.executeCount(stored.GetString()) > 0 || IsTorrentResource(item.link))
        {
            m_torrentLinks.push_back(item.link);
        }
    }
}

bool CFeedStore::StoreEnclosureRow(CFeedItem& item)
{
    if (item.enclosureUrl.IsEmpty() &&
        std::any_of(m_torrentLinks.begin(), m_torrentLinks.end(),
                    [&](const CUtf8String& link) { return link.Equals(item.link); }))
    {
        item.enclosureUrl = item.link;
        item.enclosureLength = "0";
        item.enclosureType = kTorrentType;
    }
    if (item.enclosureUrl.IsEmpty())
    {
        return true;
    }
    // Within the item loop an enclosure known to be stored is not offered again (it would be
    // refused), and its recorded file is known without asking.
    std::string urlKey;
    const bool keyed = m_known.valid && FoldedLinkKey(item.enclosureUrl, urlKey);
    const auto stored = keyed ? m_known.enclosureLinks.find(urlKey) : m_known.enclosureLinks.end();
    bool found = stored != m_known.enclosureLinks.end();
    CUtf8String localFile = found ? stored->second : CUtf8String();
    if (!found)
    {
        uBoundStatement& insert = m_store.enclosureInsert;
        insert.setText(0, item.link);
        insert.setText(1, item.enclosureUrl);
        insert.setInteger(2, LengthValue(item.enclosureLength));
        insert.setText(3, item.enclosureType);
        if (m_engine.executeBound(insert))
        {
            // A new row records no file.
            found = true;
            if (keyed)
            {
                m_known.enclosureLinks.emplace(urlKey, CUtf8String());
            }
            m_store.enclosureFlag.setText(0, item.link);
            if (WriteStatement(m_store.enclosureFlag) == Written::Locked)
            {
                return false;
            }
        }
        // A refused insert: the enclosure is stored already.
        else if (m_engine.getErrorCode() != DbErrConstraint && NoteFailure())
        {
            return false;
        }
    }

    if (!found)
    {
        CUtf8String select = "select localfile from enclosure where link = ";
        select << Literal(item.enclosureUrl);
        if (!ForEachRow(select, [&] {
                if (!found)
                {
                    found = true;
                    localFile = FieldText(0);
                }
            }))
        {
            return !EngineLocked();
        }
    }
    if (!found || StoredFileExists(localFile))
    {
        return true;
    }
    if (!localFile.IsEmpty())
    {
        // The user deleted the file: it is downloaded again when queueing applies.
        CUtf8String clear = "UPDATE enclosure set localfile='' where link = ";
        clear << Literal(item.enclosureUrl);
        const Written cleared = WriteStatement(clear);
        if (cleared == Written::Locked)
        {
            return false;
        }
        if (cleared == Written::Done && keyed)
        {
            m_known.enclosureLinks.insert_or_assign(urlKey, CUtf8String());
        }
    }
    // A retried transaction notes an enclosure again: the later note holds.
    PendingDownload pending{item.link, item.enclosureUrl, item.enclosureType, item.enclosureLength};
    const auto known =
        std::find_if(m_pendingDownloads.begin(), m_pendingDownloads.end(),
                     [&](const PendingDownload& noted) { return noted.url.Equals(pending.url); });
    if (known != m_pendingDownloads.end())
    {
        *known = std::move(pending);
    }
    else
    {
        m_pendingDownloads.push_back(std::move(pending));
    }
    return true;
}

void CFeedStore::QueueEnclosure(const CUtf8String& channelTitle, const CUtf8String& channelLink,
                                const PendingDownload& enclosure)
{
    if (m_downloadManager == nullptr || IsStreamOrFlash(enclosure.type) || IsStreamOrFlash(enclosure.url))
    {
        return;
    }
    m_downloadManager->QueueEnclosure(DescribeEnclosure(m_databaseFile, channelLink, channelTitle,
                                                        enclosure.itemLink, enclosure.url, enclosure.type,
                                                        enclosure.length));
}

void CFeedStore::FinishStoredItems(int channelAttributes)
{
    const CConfig* config = GetConfig();
    const bool autoQueue = (channelAttributes & (kChannelArchivePages | kChannelDownloadEnclosures)) != 0 ||
                           (config != nullptr && config->GetDownloadSettings().bAutoDownload);
    if (autoQueue)
    {
        for (const PendingDownload& pending : m_pendingDownloads)
        {
            QueueEnclosure(m_channel.title, m_channel.link, pending);
        }
    }
    if ((channelAttributes & kChannelArchivePages) != 0)
    {
        for (const CFeedItem& item : m_items)
        {
            if (!item.link.IsEmpty())
            {
                ArchiveItemPage(item.link, m_channel.title);
            }
        }
    }
}

bool CFeedStore::AddEnclosure(CFeedItem& item, bool autoQueue)
{
    if (!Connect(false))
    {
        return false;
    }
    m_torrentLinks.clear();
    if (item.enclosureUrl.IsEmpty() && IsTorrentResource(item.link))
    {
        m_torrentLinks.push_back(item.link);
    }
    const std::uint16_t statusBefore = m_status;
    m_status = kStatusOk;
    const std::size_t noted = m_pendingDownloads.size();
    if (PrepareStoreStatements())
    {
        StoreEnclosureRow(item);
    }
    if (autoQueue)
    {
        for (std::size_t i = noted; i < m_pendingDownloads.size(); ++i)
        {
            QueueEnclosure(m_channel.title, m_channel.link, m_pendingDownloads[i]);
        }
    }
    m_pendingDownloads.resize(noted);
    m_torrentLinks.clear();
    const bool ok = m_status == kStatusOk;
    if (ok)
    {
        m_status = statusBefore;
    }
    return ok;
}

bool CFeedStore::QueueEnclosures(const CUtf8String& dbFile, const CUtf8String& feed, bool autoQueue)
{
    // Nothing would be queued: no need to ask the list.
    if (m_downloadManager == nullptr || !autoQueue)
    {
        return true;
    }
    SetDatabaseFile(dbFile);
    if (!Connect(false))
    {
        return false;
    }
    struct Row
    {
        CUtf8String channelTitle;
        PendingDownload enclosure;
        CUtf8String localFile;
    };
    std::vector<Row> rows;
    CUtf8String sql = "SELECT e.feed, c.title, e.link, e.type, e.localfile, e.length FROM enclosure AS e, "
                      "item AS i, channel AS c WHERE e.feed = i.link and i.feed = c.feed and c.feed=";
    sql << Literal(feed);
    const bool ran = ForEachRow(sql, [&] {
        rows.push_back(
            {FieldText(1), {FieldText(0), FieldText(2), FieldText(3), FieldText(5)}, FieldText(4)});
    });
    for (const Row& row : rows)
    {
        if (!StoredFileExists(row.localFile))
        {
            QueueEnclosure(row.channelTitle, feed, row.enclosure);
        }
    }
    return ran;
}

bool CFeedStore::CancelEnclosureDownloads(const CUtf8String& listFile, const CUtf8String& feed)
{
    if (m_downloadManager == nullptr)
    {
        return true;
    }
    SetDatabaseFile(listFile);
    if (!Connect(false))
    {
        return false;
    }
    struct Row
    {
        CUtf8String itemLink;
        CUtf8String channelTitle;
        CUtf8String url;
        CUtf8String type;
        CUtf8String localFile;
    };
    std::vector<Row> rows;
    CUtf8String sql = "SELECT e.feed, c.title, e.link, e.type, e.localfile FROM enclosure AS e, item AS i, "
                      "channel AS c WHERE e.feed = i.link and i.feed = c.feed and c.feed=";
    sql << Literal(feed);
    bool ok = ForEachRow(sql, [&] {
        rows.push_back({FieldText(0), FieldText(1), FieldText(2), FieldText(3), FieldText(4)});
    });
    for (const Row& row : rows)
    {
        if (!StoredFileExists(row.localFile))
        {
            continue;
        }
        if (m_downloadManager->CancelEnclosure(DescribeEnclosure(m_databaseFile, feed, row.channelTitle,
                                                                 row.itemLink, row.url, row.type, "0")))
        {
            DeleteStoredFile(row.localFile);
            ok = SetEnclosureFile(row.itemLink, CUtf8String(), 0) && ok;
        }
    }
    return ok;
}

bool CFeedStore::DeleteItemEnclosure(const CUtf8String& link)
{
    std::vector<EnclosureLeftover> leftovers;
    const bool deleted = DeleteEnclosureRows(link, leftovers);
    ReleaseEnclosures(leftovers);
    return deleted;
}

bool CFeedStore::DeleteEnclosureRows(const CUtf8String& link, std::vector<EnclosureLeftover>& leftovers)
{
    if (!Connect(false))
    {
        return false;
    }
    CUtf8String where = "feed = ";
    where << Literal(link);
    std::vector<EnclosureLeftover> rows;
    CUtf8String sql = "select localfile, link, type from enclosure where ";
    sql << where;
    if (!ForEachRow(sql, [&] {
            rows.push_back({link, CUtf8String(), FieldText(1), FieldText(2), FieldText(0)});
        }))
    {
        return false;
    }
    if (m_downloadManager != nullptr && !rows.empty())
    {
        // The transfer's key holds the channel's feed.
        CUtf8String itemWhere = "link = ";
        itemWhere << Literal(link);
        CUtf8String channelFeed;
        m_engine.selectText("item", "feed", channelFeed, itemWhere.GetString());
        for (EnclosureLeftover& row : rows)
        {
            row.channelFeed = channelFeed;
        }
    }
    if (!m_engine.deleteRows("enclosure", where.GetString()))
    {
        SetStatementFailed();
        return false;
    }
    leftovers.insert(leftovers.end(), rows.begin(), rows.end());
    return true;
}

void CFeedStore::ReleaseEnclosures(const std::vector<EnclosureLeftover>& leftovers)
{
    for (const EnclosureLeftover& row : leftovers)
    {
        // A queued or running transfer of this enclosure is known without the channel's title.
        const CEnclosureDownload enclosure = DescribeEnclosure(m_databaseFile, row.channelFeed, CUtf8String(),
                                                               row.itemLink, row.url, row.type, "0");
        if (m_downloadManager != nullptr)
        {
            m_downloadManager->ReleaseEnclosure(enclosure);
        }
        else if (!enclosure.torrentFile.IsEmpty())
        {
            // No queue and no engine: only the ".torrent" file is left to go.
            CDiskFile torrent(enclosure.torrentFile.GetString());
            if (torrent.IsFile())
            {
                torrent.Delete();
            }
        }
        std::vector<CUtf8String> deleted;
        DeleteStoredFile(row.localFile, &deleted);
        if (m_downloadManager != nullptr)
        {
            for (const CUtf8String& path : deleted)
            {
                m_downloadManager->RemoveByLocalFile(path);
            }
        }
    }
}

bool CFeedStore::DeleteEnclosure(const CUtf8String& link)
{
    if (!Connect(false))
    {
        return false;
    }
    CUtf8String where = "link = ";
    where << Literal(link);
    CUtf8String localFile;
    m_engine.selectText("enclosure", "localfile", localFile, where.GetString());
    DeleteStoredFile(localFile);
    CUtf8String sql = "delete * from enclosure where ";
    sql << where;
    return RunStatement(sql);
}

// ---- Channel image and favicon ----

void CFeedStore::SaveChannelImage()
{
    if (!Connect(false))
    {
        return;
    }
    // Fetched before the rows are written: no list stays locked while a site answers.
    FetchFavicon();
    if (!BeginWriting())
    {
        return;
    }
    const bool written = StoreChannelImageRows();
    if (written && m_engine.commitTransaction())
    {
        return;
    }
    if (written)
    {
        SetStatementFailed();
    }
    m_engine.rollbackTransaction();
}

void CFeedStore::FetchFavicon()
{
    if (m_channel.iconUrl.IsEmpty())
    {
        m_channel.iconUrl = DefaultFaviconUrl(m_channel.link);
        if (m_channel.iconUrl.IsEmpty())
        {
            return;
        }
    }
    CConfig* config = GetConfig();
    if (config == nullptr)
    {
        return;
    }
    const CDiskFile folder = config->GetIconsFolder();
    if (folder.GetPath().IsEmpty())
    {
        return;
    }
    CUtf8String name = CMd5Digest::HexOf(m_channel.iconUrl);
    name << SafeExtension(m_channel.iconUrl);
    const CDiskFile icon(folder.GetPath().GetString(), name.GetString());
    CDiskFile missNote = FaviconMissNote(m_channel.iconUrl);
    const std::time_t asked = missNote.GetModifiedTime();
    if (!icon.IsFile() && (asked == 0 || std::time(nullptr) - asked >= kFaviconRetrySeconds))
    {
        // Fetched beside the target and renamed into place whole: a failed or concurrent fetch
        // never leaves half an icon under the final name.
        CDiskFile partial(folder.GetPath().GetString(), PartialName(name).GetString());
        if (DownloadWithLogin(m_channel.iconUrl, partial, DefaultFetchTimeout(), nullptr, false,
                              kNeverPrompt) &&
            partial.GetSize() > 0)
        {
            partial.MoveTo(icon);
        }
        if (!partial.GetPath().Equals(icon.GetPath()))
        {
            CUrlTransfer::DeleteDownload(partial);
        }
        // Written anew (its time now) after a miss; gone once the site gave an icon.
        if (!icon.IsFile() && !missNote.GetPath().IsEmpty() && missNote.Open())
        {
            missNote.Close();
        }
        else if (icon.IsFile() && asked != 0)
        {
            missNote.Delete();
        }
    }
    if (icon.IsFile())
    {
        m_channel.iconFile = name;
    }
}

// ---- Page archive ----

bool CFeedStore::GetArchivedPagePath(const CUtf8String& link, const CUtf8String& channelTitle,
                                     CDiskFile& path)
{
    CConfig* config = GetConfig();
    if (config == nullptr)
    {
        return false;
    }
    CDiskFile folder = config->GetArchiveFolder();
    if (folder.GetPath().IsEmpty())
    {
        return false;
    }
    const CUtf8String folderName = SafeFolderName(channelTitle);
    if (!folderName.IsEmpty())
    {
        folder.JoinPathPart(folderName.GetString());
    }
    if (!folder.IsDirectory() && !folder.CreateDirectories())
    {
        return false;
    }
    CUtf8String name = CMd5Digest::HexOf(link);
    name << ".html";
    path = CDiskFile(folder.GetPath().GetString(), name.GetString());
    return true;
}

bool CFeedStore::ArchiveItemPage(const CUtf8String& link, const CUtf8String& channelTitle)
{
    CDiskFile page;
    if (m_pageFetches == nullptr || link.IsEmpty() || !GetArchivedPagePath(link, channelTitle, page) ||
        page.Exists())
    {
        return false;
    }
    // The bounded pool fetches it; a page it skips is asked for again on the next refresh.
    return m_pageFetches->Start(link, page, /*rewrite=*/true);
}
