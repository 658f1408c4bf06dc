#include "ui/core/items/ItemAttachments.h"
#include "ui/core/items/ItemHtml.h"

#include "downloads/CTransferItem.h"
#include "platform/torrent/ITorrentEngine.h"
#include "settings/CConfig.h"
#include "web/MediaTypes.h"

int GetItemMediaKind(const CUtf8String& enclosureType, const CUtf8String& enclosureUrl)
{
    if (enclosureUrl.IsEmpty())
        return kItemNews;
    if (IsAudioType(enclosureType))
        return kItemAudio;
    if (IsVideoType(enclosureType))
        return kItemVideo;
    // Audio and video are judged on the type alone; stream and torrent are also matched on the
    // URL, so an audio type wins over a torrent-like URL.
    if (IsStreamOrFlash(enclosureType) || IsStreamOrFlash(enclosureUrl))
        return kItemStream;
    if (IsTorrentType(enclosureType) || IsTorrentType(enclosureUrl))
        return kItemTorrent;
    return kItemFile;
}

bool HasDownloadableAttachment(int kind)
{
    // Kinds 1 to 5 qualify, including kItemUnknown (4); news (0) and stream (6) do not.
    return kind >= kItemAudio && kind <= kItemTorrent;
}

bool FindEnclosureFile(const CUtf8String& localName, CDiskFile& out)
{
    // Cleared first so the early return leaves an empty path; after a failed search, out keeps the
    // last folder tried.
    out = CDiskFile();
    CConfig* config = GetConfig();
    if (config == nullptr || localName.IsEmpty() ||
        !CDiskFile::IsContainedRelativePath(localName.GetString()))
        return false;
    // The library is searched first, so a file present in both folders resolves there.
    for (const CDiskFile& folder : {config->GetLibraryFolder(), config->GetDownloadFolder()})
    {
        if (folder.GetPath().IsEmpty())
            continue;
        out = CDiskFile(folder.GetPath().GetString(), localName.GetString());
        if (out.Exists())
            return true;
    }
    return false;
}

bool IsTorrentPresent(const CUtf8String& enclosureUrl, ITorrentEngine* engine)
{
    const CConfig* config = GetConfig();
    if (engine == nullptr || config == nullptr || config->GetTorrentFolderPath().GetPath().IsEmpty())
        return false;
    // The torrent file is named by the hex MD5 of the enclosure URL plus ".torrent".
    CUtf8String name = CTransferItem::HexMd5(enclosureUrl);
    name << ".torrent";
    const CDiskFile file(config->GetTorrentFolderPath().GetPath().GetString(), name.GetString());
    return file.GetSize() > 0 && engine->HasTorrent(file.GetPath().GetString(), /*keyIsHash=*/0);
}

CUtf8String FileUrl(const CUtf8String& path)
{
    // Bytes that would end the path or change its meaning in a URL are escaped; the rest (UTF-8
    // included) stays readable.
    static const char kHex[] = "0123456789ABCDEF";
    CUtf8String url("file://");
    for (unsigned i = 0; i < path.GetLength(); ++i)
    {
        const auto byte = static_cast<unsigned char>(path.GetAt(i));
        const bool plain = byte >= 0x80 || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '/' || byte == '.' || byte == '-' ||
                           byte == '_' || byte == '~';
        if (plain)
        {
            url << static_cast<char>(byte);
            continue;
        }
        // For example, a space (0x20) becomes "%20": 0x20 >> 4 is 2 and 0x20 & 0x0F is 0.
        url << '%' << kHex[byte >> 4] << kHex[byte & 0x0F];
    }
    return url;
}

CUtf8String GetEnclosureReference(int kind, const CUtf8String& enclosureUrl, const CUtf8String& localName)
{
    // The feed's own URL may lead nowhere harmful; only a copy the program keeps may be a local file.
    if (localName.IsEmpty())
        return SafeLink(enclosureUrl);
    CDiskFile file;
    FindEnclosureFile(localName, file);
    // An empty path, from an unusable name or missing folders, falls back to the filtered remote
    // URL.
    if (file.GetPath().IsEmpty())
        return SafeLink(enclosureUrl);
    // For a plain file, the containing folder is linked; if GetDirectory fails, the file itself
    // is.
    if (kind == kItemFile)
    {
        CUtf8String folder;
        if (file.GetDirectory(folder))
            return FileUrl(folder);
    }
    return FileUrl(file.GetPath());
}
