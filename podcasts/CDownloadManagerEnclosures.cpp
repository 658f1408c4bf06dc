// Members of CDownloadManager that serve the feed stores: the enclosures of their lists as transfers.

#include "podcasts/CDownloadManager.h"

#include "web/MediaTypes.h"

namespace
{

// The key comes from the list, channel feed, item link and URL, so CancelEnclosure and
// ReleaseEnclosure rebuild the same key that QueueEnclosure added.
CTransferItem MakeTransfer(const CEnclosureDownload& enclosure)
{
    // A type that is neither audio nor video gives media kind 0, so FileDownloadedFile files it in
    // the download folder, not music or movies.
    const int mediaKind = IsAudioType(enclosure.type)   ? CTransferItem::kMediaAudio
                          : IsVideoType(enclosure.type) ? CTransferItem::kMediaVideo
                                                        : 0;
    CTransferItem transfer(enclosure.torrent ? CTransferItem::kTypeTorrent : CTransferItem::kTypeFile,
                           mediaKind, enclosure.channelTitle, enclosure.listFile, enclosure.channelFeed,
                           enclosure.itemLink, enclosure.url);
    transfer.SetExpectedSize(enclosure.length);
    return transfer;
}

} // namespace

void CDownloadManager::QueueEnclosure(const CEnclosureDownload& enclosure)
{
    // One copy per transfer: an enclosure queued already is ignored.
    AddItem(MakeTransfer(enclosure));
}

bool CDownloadManager::CancelEnclosure(const CEnclosureDownload& enclosure)
{
    const CTransferItem transfer = MakeTransfer(enclosure);
    // IsTorrentFileShared skips only this key, so releasing before the removal still leaves the
    // file alone when another list queues the same link.
    ReleaseTorrentFile(enclosure, transfer.GetKey());
    return RemoveItem(transfer);
}

void CDownloadManager::ReleaseEnclosure(const CEnclosureDownload& enclosure)
{
    CTransferItem transfer = MakeTransfer(enclosure);
    // CancelItem runs only for a live worker; RemoveItem afterwards drops the queued copy.
    if (HasLiveWorker(transfer.GetKey()))
    {
        CancelItem(transfer);
    }
    RemoveItem(transfer);
    ReleaseTorrentFile(enclosure, transfer.GetKey());
}

void CDownloadManager::ReleaseTorrentFile(const CEnclosureDownload& enclosure, const CUtf8String& key)
{
    // With no torrent file, or one another queued item still needs, neither the engine's torrent
    // nor the file is touched.
    if (enclosure.torrentFile.IsEmpty() || IsTorrentFileShared(enclosure.torrentFile, key))
    {
        return;
    }
    if (m_engine)
    {
        m_engine->RemoveTorrent(enclosure.torrentFile.GetString(), 0);
    }
    DeleteTorrentFile(enclosure.torrentFile, key);
}
