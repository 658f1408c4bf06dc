#pragma once

// One queued download: an enclosure of a feed item (an ordinary file) or a .torrent file whose
// payload the torrent engine then fetches. Items are values: the download manager keeps one copy
// per key, each worker works on its own copy, and changes are written back by key.

#include "downloads/TransferState.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/text/CUtf8String.h"

#include <atomic>
#include <cstdint>
#include <functional>

class CDownloadWorker;

class CTransferItem
{
public:
    static constexpr int kTypeFile = 0;
    static constexpr int kTypeTorrent = 1;
    static constexpr int kMediaAudio = 1;
    static constexpr int kMediaVideo = 2;

    CTransferItem();
    CTransferItem(int type, int mediaKind, const CUtf8String& label, const CUtf8String& ds,
                  const CUtf8String& feed, const CUtf8String& item, const CUtf8String& link);
    CTransferItem(const CTransferItem& other) = default;
    CTransferItem& operator=(const CTransferItem& other) = default;
    virtual ~CTransferItem();

    // Called while the local file is written (CUrlTransfer::WriteCheck): false ends the transfer as
    // failed with `why` as the status text.
    using WriteCheck = std::function<bool(const CDiskFile& file, CUtf8String& why)>;

    // Picks the local path (torrent folder or a temporary folder of the item's own) and, when the
    // size is not known yet, asks the server for the headers. False (state Failed, with the status
    // text saying why) when that fails.
    virtual bool MakeLocalPath();
    // The same; the header request ends (as a failure) soon after `stop` becomes true.
    bool MakeLocalPath(const std::atomic<bool>* stop);
    // Fetches the link into the local file: Downloaded and true, or Failed and false with the status
    // text saying why. A part left in the local file by an unfinished download of the link is
    // continued, not fetched again; a .torrent file, which the items of its link share, is fetched
    // beside it instead and put in place only once whole. The transfer ends as timed out when it
    // stalls for the preferences' time-out, and a body without a length of its own stops at the
    // expected size.
    virtual bool Download();
    // The same; the transfer ends (as a failure) soon after `stop` becomes true, or when `check`
    // refuses to let it write on.
    bool Download(const std::atomic<bool>* stop, const WriteCheck& check = WriteCheck());

    int GetType() const { return m_type; }
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    int GetMediaKind() const { return m_mediaKind; }
    int GetRetryCount() const { return m_retryCount; }
    void SetRetryCount(int count) { m_retryCount = count; }
    std::int64_t GetExpectedSize() const { return m_expectedSize; }
    void SetExpectedSize(std::int64_t size) { m_expectedSize = size; }
    CDownloadWorker* GetWorker() const { return m_worker; }
    void SetWorker(CDownloadWorker* worker) { m_worker = worker; }
    const CUtf8String& GetKey() const { return m_key; }
    const CUtf8String& GetDs() const { return m_ds; }
    const CUtf8String& GetFeed() const { return m_feed; }
    const CUtf8String& GetLabel() const { return m_label; }
    const CUtf8String& GetItem() const { return m_item; }
    const CUtf8String& GetLink() const { return m_link; }
    const CDiskFile& GetLocalFile() const { return m_localFile; }
    void SetLocalFile(const CDiskFile& file) { m_localFile = file; }
    const CUtf8String& GetFileName() const { return m_fileName; }
    const CUtf8String& GetExtension() const { return m_extension; }
    // Why the item failed (empty while it has not): what the windows show beside the state.
    const CUtf8String& GetStatusText() const { return m_statusText; }
    void SetStatusText(const CUtf8String& text) { m_statusText = text; }

    bool IsTorrent() const { return m_type == kTypeTorrent; }
    bool IsAudio() const { return m_mediaKind == kMediaAudio; }
    bool IsVideo() const { return m_mediaKind == kMediaVideo; }
    bool IsInProgress() const { return m_state >= TransferQueued && m_state <= TransferDownloaded; }
    bool CanStart() const { return CanStartState(m_state); }
    bool IsFinished() const { return m_state == TransferComplete || m_state == TransferFailed; }
    bool IsNew() const { return m_state == TransferNew; }
    bool IsQueued() const { return m_state == TransferQueued; }
    bool IsStopped() const { return m_state == TransferStopped; }
    bool IsFailed() const { return m_state == TransferFailed; }
    bool IsCancelled() const { return m_state == TransferCancelled; }
    bool IsDuplicated() const { return m_state == TransferDuplicated; }
    static bool CanStartState(int state)
    {
        return state == TransferNew || (state >= TransferComplete && state <= TransferOutdated);
    }

    // The name part of the local file when that file exists, else null.
    const char* GetLocalFileName() const;
    // 0 when the local file does not exist.
    std::int64_t GetLocalFileSize() const;

    // Deletes what a fetch of this item left in its folder of the temporary folder (the file and its
    // resume marker), then the folder.
    void DeleteTemporaryDownload() const;
    // The folder of `formerFile` goes when it is an item's own folder in the temporary folder and
    // nothing is left in it.
    static void RemoveEmptyTemporaryFolder(const CDiskFile& formerFile);

    // Lower-case hex MD5 of a text's UTF-8 bytes.
    static CUtf8String HexMd5(const CUtf8String& text);
    // The Content-Length of the last response in a header text; -1 when it has none.
    static std::int64_t ParseContentLength(const CUtf8String& headers);

private:
    int m_type;
    int m_state;
    int m_mediaKind;
    int m_retryCount;
    std::int64_t m_expectedSize; // 64-bit: video enclosures pass 2 GB
    CUtf8String m_key;
    CUtf8String m_ds;
    CUtf8String m_feed;
    CUtf8String m_label;
    CUtf8String m_item;
    CUtf8String m_link;
    CDiskFile m_localFile;
    CUtf8String m_fileName;
    CUtf8String m_extension;
    CUtf8String m_statusText;
    CDownloadWorker* m_worker; // not owned; set and cleared by the manager under its lock
};
