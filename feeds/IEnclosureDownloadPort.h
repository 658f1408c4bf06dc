#pragma once

// How a feed store reaches the download queue for the enclosures it keeps: it queues what is still to
// fetch, and takes back the transfers, torrents and queue entries of enclosures that go. The store
// knows the list's rows and the files they name; the queue's side knows transfers and the torrent
// engine. The program's download manager is the one implementation.

#include "foundation/text/CUtf8String.h"

#include <cstdint>

// An enclosure of a list as its download knows it. List file, channel feed, item link and URL name
// its transfer; the channel title only labels it.
struct CEnclosureDownload
{
    CUtf8String listFile;
    CUtf8String channelFeed;
    CUtf8String channelTitle;
    CUtf8String itemLink;
    CUtf8String url;
    CUtf8String type;
    // Bytes, as the feed announced them; 0 when unknown.
    std::int64_t length = 0;
    // A ".torrent" file (by type or URL), whose payload the torrent engine fetches.
    bool torrent = false;
    // A torrent's ".torrent" file in the torrent folder, by which the engine knows the torrent; empty
    // for any other enclosure, and without a torrent folder.
    CUtf8String torrentFile;
};

class IEnclosureDownloadPort
{
public:
    virtual ~IEnclosureDownloadPort() = default;

    // Queues the enclosure's download; one queued already stays as it is.
    virtual void QueueEnclosure(const CEnclosureDownload& enclosure) = 0;
    // The user takes back a downloaded enclosure: its torrent leaves the engine and its ".torrent"
    // file is deleted (unless another queued item needs them), then its transfer leaves the queue.
    // True when the queue held the transfer: the downloaded file is then the store's to delete.
    virtual bool CancelEnclosure(const CEnclosureDownload& enclosure) = 0;
    // The enclosure's row is gone: a running transfer is stopped and waited for, the transfer
    // leaves the queue, then its torrent and ".torrent" file go unless another queued item needs them.
    virtual void ReleaseEnclosure(const CEnclosureDownload& enclosure) = 0;
    // A downloaded file was deleted: the queued item that holds it goes too. True when there was one.
    virtual bool RemoveByLocalFile(const CUtf8String& path) = 0;
    // Whether downloads are being started: a list must not be compacted then.
    virtual bool IsBusy() const = 0;
};
