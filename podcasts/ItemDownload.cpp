#include "podcasts/ItemDownload.h"

#include "feeds/CFeedStore.h"
#include "foundation/codecs/CCrc32Digest.h"
#include "foundation/codecs/CMd5Digest.h"
#include "foundation/system/CSysSemaphore.h"
#include "platform/torrent/ITorrentEngine.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
#include "web/MediaTypes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{

bool IsStopped(const std::atomic<bool>* stop)
{
    return stop != nullptr && stop->load();
}

constexpr std::int64_t kBytesPerMegabyte = 1024 * 1024;

// "Could not <action> '<path>': <the system's text>".
CUtf8String DescribeSystemError(const char* action, const CUtf8String& path, int error)
{
    const char* system = error != 0 ? strerrordesc_np(error) : nullptr;
    CUtf8String text;
    text.Format("Could not %s '%s': %s", action, path.GetString(),
                system != nullptr ? system : "unknown error");
    return text;
}

// Records the filed file in the enclosure row of the item's list database.
void RecordEnclosure(const CTransferItem& item, const CUtf8String& relative, std::int64_t size,
                     const CUtf8String& type)
{
    CFeedStore store;
    store.SetDatabaseFile(item.GetDs());
    store.SetEnclosureFile(item.GetItem(), relative, size, type);
}

// The media folder with the label's sub-folder (created), and the relative text naming it. False
// when no folder can be had.
bool PrepareMediaFolder(CDiskFile& folder, const CUtf8String& label, CUtf8String& relative)
{
    relative = folder.GetFileName();
    relative += CDiskFile::kPathSeparator;
    if (!folder.IsDirectory())
        return false;
    // The label is a channel title from a feed: it names one folder, never a path.
    CUtf8String name(label);
    CDiskFile::MakeSafeFileName(name);
    if (!name.IsEmpty() && !name.Equals(".") && !name.Equals(".."))
    {
        folder.JoinPathPart(name.GetString());
        if (!folder.IsDirectory())
            folder.CreateDirectories();
        relative += name;
        relative += CDiskFile::kPathSeparator;
    }
    return folder.IsDirectory();
}

// The engine refused a .torrent: Duplicated when it holds that torrent already, else Failed.
void MarkRefusedTorrent(CTransferItem& item, ITorrentEngine& engine)
{
    if (engine.WasDuplicate())
    {
        item.SetState(TransferDuplicated);
        return;
    }
    item.SetState(TransferFailed);
    item.SetStatusText("The torrent engine refused the .torrent file");
}

bool CopyTree(const CUtf8String& source, const CUtf8String& target)
{
    if (CDiskFile::IsFilePath(source.GetString()))
        return CDiskFile::CopyFileByPolicy(source.GetString(), target.GetString(), CDiskFile::kCopyAlways);
    if (!CDiskFile::IsDirectoryPath(source.GetString()))
        return false;
    CDiskFile targetFolder(target.GetString());
    if (!targetFolder.IsDirectory() && !targetFolder.CreateDirectories())
        return false;
    char** names = CDiskFile::ListDirectory(source.GetString());
    if (names == nullptr)
        return true;
    bool ok = true;
    for (char** name = names; *name != nullptr; ++name)
    {
        ok = ok && CopyTree(CDiskFile(source.GetString(), *name).GetPath(),
                            CDiskFile(target.GetString(), *name).GetPath());
        std::free(*name);
    }
    std::free(names);
    return ok;
}

} // namespace

bool HexMd5OfFile(const CDiskFile& file, CUtf8String& out)
{
    FILE* stream = std::fopen(file.GetPath().GetString(), "rb");
    if (stream == nullptr)
        return false;
    CMd5Digest digest(0);
    std::vector<unsigned char> buffer(1 << 16);
    std::size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0)
        digest.Update(buffer.data(), 0, static_cast<int>(count));
    const bool ok = std::ferror(stream) == 0;
    std::fclose(stream);
    digest.Final();
    return ok && digest.GetHexDigest(out);
}

CUtf8String MakeDistinctName(const CUtf8String& name, const CUtf8String& md5Hex)
{
    CCrc32Digest crc;
    crc.DigestString(md5Hex.GetString());
    CUtf8String tag;
    crc.GetHexDigest(tag);
    const int dot = name.ReverseFind('.');
    if (dot <= 0)
        return name + "-" + tag;
    CUtf8String result(name.GetString(), 0, static_cast<unsigned>(dot));
    result << "-" << tag << (name.GetString() + dot);
    return result;
}

bool CDownloadManager::HasRoomToFile(const CDiskFile& local, const CDiskFile& folder, CUtf8String& why) const
{
    // A move within one file system takes no room; onto another disk the file needs its own size.
    struct stat from
    {
    };
    struct stat to
    {
    };
    const bool sameDisk = ::stat(local.GetPath().GetString(), &from) == 0 &&
                          ::stat(folder.GetPath().GetString(), &to) == 0 && from.st_dev == to.st_dev;
    const std::int64_t need = sameDisk ? 0 : local.GetSize();
    const std::int64_t minimum = GetMinimumFreeBytes();
    // Unknown free space does not stop the filing: a disk that is really full fails the move.
    const std::int64_t freeBytes = GetFreeBytes(folder.GetPath());
    if (freeBytes < 0 || freeBytes >= minimum + need)
        return true;
    why.Format("Not enough free disk space to file '%s': %lld MB left in '%s', %lld MB needed",
               local.GetFileName(), static_cast<long long>(freeBytes / kBytesPerMegabyte),
               folder.GetPath().GetString(), static_cast<long long>((minimum + need) / kBytesPerMegabyte));
    return false;
}

bool CDownloadManager::FileDownloadedFile(CTransferItem& item, CUtf8String& why)
{
    CConfig* config = GetConfig();
    if (config == nullptr)
        return false;
    // Filed under "My Download" (not the library folder itself), so that the recorded relative name
    // is found again below the library folder, as music and movies are.
    CDiskFile folder = item.IsAudio()   ? config->GetMusicFolder()
                       : item.IsVideo() ? config->GetMovieFolder()
                                        : config->GetMyDownloadFolder();
    CUtf8String relative;
    CDiskFile local(item.GetLocalFile());
    if (local.GetPath().IsEmpty() || !local.IsFile())
    {
        why.Format("The downloaded file '%s' is gone", local.GetPath().GetString());
        return false;
    }
    if (!PrepareMediaFolder(folder, item.GetLabel(), relative))
    {
        why = DescribeSystemError("create the folder", folder.GetPath(), errno);
        return false;
    }
    if (!HasRoomToFile(local, folder, why))
        return false;
    const CDiskFile downloaded(local);
    CDiskFile target(folder.GetPath().GetString(), local.GetFileName());
    if (!target.Exists())
    {
        if (!local.MoveTo(target))
        {
            why = DescribeSystemError("move the file to", target.GetPath(), errno);
            return false;
        }
    }
    else
    {
        CUtf8String existingHex;
        CUtf8String downloadedHex;
        if (!HexMd5OfFile(target, existingHex) || !HexMd5OfFile(local, downloadedHex))
        {
            why = DescribeSystemError("read", target.GetPath(), errno);
            return false;
        }
        if (existingHex.Equals(downloadedHex))
            local.Delete(); // the same content is filed already: keep one copy
        else
        {
            target = CDiskFile(folder.GetPath().GetString(),
                               MakeDistinctName(local.GetFileName(), downloadedHex).GetString());
            if ((target.Exists() && !target.Delete()) || !local.MoveTo(target))
            {
                why = DescribeSystemError("move the file to", target.GetPath(), errno);
                return false;
            }
        }
    }
    CTransferItem::RemoveEmptyTemporaryFolder(downloaded);
    relative += target.GetFileName();
    RecordEnclosure(item, relative, target.GetSize(), CUtf8String());
    item.SetLocalFile(target);
    return true;
}

bool CDownloadManager::FileTorrentPayload(CTransferItem& item, const char* firstPath, int fileCount,
                                          std::int64_t size)
{
    CConfig* config = GetConfig();
    const CUtf8String path(firstPath);
    // A path from a stranger's .torrent file: never one out of the folders it is joined to.
    if (config == nullptr || !CDiskFile::IsContainedRelativePath(firstPath))
        return false;
    CDiskFile folder = config->GetMyDownloadFolder();
    if (fileCount == 1 && IsAudioFile(path))
        folder = config->GetMusicFolder();
    else if (fileCount == 1 && IsMediaFile(path))
        folder = config->GetMovieFolder();
    CUtf8String relative;
    if (!PrepareMediaFolder(folder, item.GetLabel(), relative))
        return false;
    CUtf8String part(path);
    if (fileCount > 1)
    {
        const int slash = part.Find(CDiskFile::kPathSeparator);
        if (slash > 0)
            part.Truncate(static_cast<unsigned>(slash));
    }
    const CUtf8String& torrentFolder = config->GetTorrentFolderPath().GetPath();
    CDiskFile source(torrentFolder.GetString(), part.GetString());
    CDiskFile destination(folder.GetPath().GetString(), part.GetString());
    if (destination.IsFile())
        destination.Delete();
    CUtf8String parent;
    if (destination.GetDirectory(parent))
        CDiskFile(parent.GetString()).CreateDirectories();
    const CUtf8String sourcePath(source.GetPath());
    if (!source.MoveTo(destination))
    {
        if (!CopyTree(sourcePath, destination.GetPath()))
            return false;
        if (CDiskFile::IsDirectoryPath(sourcePath.GetString()))
            CDiskFile::DeleteDirectoryTree(sourcePath.GetString());
        else
            CDiskFile(sourcePath.GetString()).Delete();
    }
    relative += part;
    CUtf8String type("application/octet-stream");
    const int dot = path.ReverseFind('.');
    if (fileCount == 1 && dot > 0)
        type = MimeTypeFromExtension(CUtf8String(path.GetString() + dot));
    RecordEnclosure(item, relative, size, type);
    item.SetLocalFile(destination);
    return true;
}

bool CDownloadManager::DownloadItem(CTransferItem& item, bool& changed, CSysSemaphore* semaphore,
                                    const std::atomic<bool>* stop)
{
    bool result = false;
    const auto setState = [&](int state) {
        item.SetState(state);
        UpdateQueued(item, stop, [state](CTransferItem& queued) { queued.SetState(state); });
    };
    if (HasFreeDiskSpace(0))
    {
        // 2: a failed item is put back for another try, up to the retry limit.
        if (item.GetState() == TransferFailed)
        {
            if (item.GetRetryCount() < kMaxRetries)
            {
                item.SetRetryCount(item.GetRetryCount() + 1);
                const int retries = item.GetRetryCount();
                UpdateQueued(item, stop, [retries](CTransferItem& queued) { queued.SetRetryCount(retries); });
                setState(TransferQueued);
            }
            changed = true;
        }
        // 3: fetch.
        if ((item.GetState() == TransferNew || item.GetState() == TransferQueued) && !IsStopped(stop))
        {
            setState(TransferDownloading);
            if (item.MakeLocalPath(stop))
            {
                UpdateQueued(item, stop, [&item](CTransferItem& queued) {
                    queued.SetLocalFile(item.GetLocalFile());
                    queued.SetExpectedSize(item.GetExpectedSize());
                });
                const std::int64_t minimum = GetMinimumFreeBytes();
                result = item.Download(stop, [this, minimum](const CDiskFile& file, CUtf8String& why) {
                    return HasRoomToWrite(file, minimum, why);
                });
            }
            else
                item.SetState(TransferFailed);
            // A fetch that failed before it kept anything leaves no empty folder behind.
            if (item.GetState() == TransferFailed)
                CTransferItem::RemoveEmptyTemporaryFolder(item.GetLocalFile());
            setState(item.GetState());
            changed = true;
        }
        // A copy: filing the payload points the item's local file elsewhere, and the .torrent must
        // still be the file deleted after it.
        const CUtf8String torrentFile(item.GetLocalFile().GetPath());
        const char* torrentPath = torrentFile.GetString();
        // 4: a torrent in the engine's hands: resumed when held paused, collected when finished.
        if (item.IsTorrent() && item.GetState() == TransferDownloading && m_engine && !IsStopped(stop) &&
            item.GetLocalFile().IsFile())
        {
            TorrentStatus status{};
            if (m_engine->GetTorrentStatus(torrentPath, &status, 0))
            {
                if (status.finished == 0 && status.active == 0)
                {
                    // Held but paused (a Stop): resume it; adding it again would only be refused
                    // as a duplicate.
                    if (!m_engine->ResumeTorrent(torrentPath, 0) && !m_engine->AddTorrent(torrentPath, 0))
                    {
                        MarkRefusedTorrent(item, *m_engine);
                        DeleteTorrentFile(torrentFile, item.GetKey());
                        changed = true;
                    }
                }
                else if (status.finished != 0 && m_engine->RemoveTorrent(torrentPath, 0))
                {
                    const int count = m_engine->GetFileCount(torrentPath, 0);
                    if (count > 0)
                    {
                        // Filing needs the count and the first path only: a stranger's torrent may
                        // list a million files.
                        TorrentFileEntry first{};
                        int written = 1;
                        if (m_engine->GetFiles(torrentPath, &first, &written, 0) && written > 0)
                        {
                            // A payload that cannot be filed stays Downloaded: the next step hands
                            // the .torrent to the engine again, which finds the payload in place.
                            if (FileTorrentPayload(item, first.path, count, status.bytesTotal))
                            {
                                DeleteTorrentFile(torrentFile, item.GetKey());
                                item.SetState(TransferComplete);
                                result = true;
                            }
                            else
                                item.SetState(TransferDownloaded);
                            changed = true;
                        }
                    }
                }
            }
        }
        // 5: a fetched file (or .torrent) is filed or handed to the engine.
        else if (item.GetState() == TransferDownloaded && !IsStopped(stop))
        {
            if (item.IsTorrent() && m_engine)
            {
                if (m_engine->AddTorrent(torrentPath, 0))
                    item.SetState(TransferDownloading);
                else
                {
                    MarkRefusedTorrent(item, *m_engine);
                    DeleteTorrentFile(torrentFile, item.GetKey());
                }
            }
            else if (item.IsTorrent())
            {
                // Without the engine the .torrent file itself is the download.
                CConfig* config = GetConfig();
                if (config != nullptr)
                {
                    CUtf8String relative(config->GetTorrentFolderPath().GetFileName());
                    relative << CDiskFile::kPathSeparator << item.GetLocalFile().GetFileName();
                    RecordEnclosure(item, relative, item.GetLocalFileSize(), CUtf8String());
                    item.SetState(TransferComplete);
                    result = true;
                }
            }
            else
            {
                // A file that cannot be filed stays Downloaded, with why: Start files it again
                // without fetching it again.
                CUtf8String why;
                item.SetStatusText(CUtf8String());
                if (FileDownloadedFile(item, why))
                {
                    item.SetState(TransferComplete);
                    result = true;
                }
                else
                    item.SetStatusText(why.IsEmpty() ? CUtf8String("The downloaded file could not be filed")
                                                     : why);
            }
            changed = true;
        }
    }
    if (semaphore != nullptr)
        semaphore->Release();
    return result;
}
