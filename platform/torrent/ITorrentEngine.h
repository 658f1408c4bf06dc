#pragma once

// The BitTorrent engine the download manager loads at run time from the program folder. The plug-in
// and the program share only this header: plain records of fixed layout and an interface of virtual
// calls, so neither side depends on the other's library versions.
//
// Per-torrent calls take a UTF-8 key and `keyIsHash`: 0 = the key is the path of a ".torrent" file,
// 1 = the key is the info-hash text (40 lower-case hex digits). Queries keyed by a path answer from the
// file itself when the session does not hold the torrent (the download routine asks for the files
// after removing it). Texts in records are UTF-8 and NUL-terminated within their fields.

#include <cstddef>
#include <cstdint>

// File name of the plug-in in the program folder and the name of its one export.
inline constexpr const char* kTorrentEngineFileName = "torrentengine.so";
inline constexpr const char* kTorrentEngineExportName = "Initialize";

// Text field sizes of the records, in bytes including the terminating NUL.
inline constexpr std::size_t kTorrentInfoHashSize = 64;
inline constexpr std::size_t kTorrentNameSize = 780;
inline constexpr std::size_t kTorrentCommentSize = 4096;
inline constexpr std::size_t kTorrentFilePathSize = 780;
inline constexpr std::size_t kTorrentTrackerUrlSize = 4096;
inline constexpr std::size_t kTorrentPeerAddressSize = 512;
inline constexpr std::size_t kTorrentPeerStatusSize = 4096;

enum TorrentState : std::uint32_t
{
    TorrentStateQueued = 0,
    TorrentStateChecking = 1,
    TorrentStateConnecting = 2,
    TorrentStateMetadata = 3,
    TorrentStateDownloading = 4,
    TorrentStateFinished = 5,
    TorrentStateSeeding = 6,
    TorrentStateAllocating = 7,
};

// The display text of a state ("Queued", "Checking", ...); "" for a value outside the list.
inline const char* TorrentStateText(std::uint32_t state)
{
    static constexpr const char* kTexts[] = {"Queued",      "Checking", "Connecting", "Metadata",
                                             "Downloading", "Finished", "Seeding",    "Allocating"};
    return state < sizeof(kTexts) / sizeof(kTexts[0]) ? kTexts[state] : "";
}

// Byte counts are 32-bit in the records: larger values are clamped to 0xFFFFFFFF. Rates are bytes
// per second.
struct TorrentStatus
{
    std::uint8_t finished;
    std::uint8_t active;
    std::uint8_t reserved[2];
    std::uint32_t bytesDone;
    std::uint32_t bytesTotal;
    std::uint32_t totalDownloaded;
    std::uint32_t totalUploaded;
    float uploadRate;
    float downloadRate;
    float health;
    std::uint32_t pieceSize;
    std::uint32_t seeds;
    std::uint32_t peers;
    std::uint32_t state; // TorrentState
    char infoHash[kTorrentInfoHashSize];
    char name[kTorrentNameSize];
    char comment[kTorrentCommentSize];
};

struct TorrentFileEntry
{
    std::uint32_t size;
    char path[kTorrentFilePathSize]; // "/" separated, relative to the torrent folder
};

struct TorrentTrackerEntry
{
    std::uint32_t tier;
    char url[kTorrentTrackerUrlSize];
};

struct TorrentPeerEntry
{
    float uploadRate;
    float downloadRate;
    std::uint32_t uploaded;
    std::uint32_t downloaded;
    char address[kTorrentPeerAddressSize]; // "address:port"
    char status[kTorrentPeerStatusSize];
};

static_assert(sizeof(float) == 4);
static_assert(sizeof(TorrentStatus) == 4988);
static_assert(offsetof(TorrentStatus, finished) == 0);
static_assert(offsetof(TorrentStatus, active) == 1);
static_assert(offsetof(TorrentStatus, bytesDone) == 4);
static_assert(offsetof(TorrentStatus, bytesTotal) == 8);
static_assert(offsetof(TorrentStatus, totalDownloaded) == 12);
static_assert(offsetof(TorrentStatus, totalUploaded) == 16);
static_assert(offsetof(TorrentStatus, uploadRate) == 20);
static_assert(offsetof(TorrentStatus, downloadRate) == 24);
static_assert(offsetof(TorrentStatus, health) == 28);
static_assert(offsetof(TorrentStatus, pieceSize) == 32);
static_assert(offsetof(TorrentStatus, seeds) == 36);
static_assert(offsetof(TorrentStatus, peers) == 40);
static_assert(offsetof(TorrentStatus, state) == 44);
static_assert(offsetof(TorrentStatus, infoHash) == 48);
static_assert(offsetof(TorrentStatus, name) == 112);
static_assert(offsetof(TorrentStatus, comment) == 892);
static_assert(sizeof(TorrentFileEntry) == 784);
static_assert(offsetof(TorrentFileEntry, path) == 4);
static_assert(sizeof(TorrentTrackerEntry) == 4100);
static_assert(offsetof(TorrentTrackerEntry, url) == 4);
static_assert(sizeof(TorrentPeerEntry) == 4624);
static_assert(offsetof(TorrentPeerEntry, downloadRate) == 4);
static_assert(offsetof(TorrentPeerEntry, uploaded) == 8);
static_assert(offsetof(TorrentPeerEntry, downloaded) == 12);
static_assert(offsetof(TorrentPeerEntry, address) == 16);
static_assert(offsetof(TorrentPeerEntry, status) == 528);

class ITorrentEngine
{
public:
    // Shuts the session down (resume data of the held torrents is written first).
    virtual ~ITorrentEngine() = default;

    // After a failed AddTorrent: true when the torrent was already active in the engine.
    virtual bool WasDuplicate() = 0;

    // The session listens only on the port range [first, last] (a single port when last < first).
    virtual void SetListenPorts(int first, int last) = 0;
    // Payloads land under this folder; resume data ("<infohash>.resume") is kept there as well.
    virtual void SetSavePath(const char* folder) = 0;
    // Limits in bytes per second or counts; 0 or less means no limit.
    virtual void SetUploadRateLimit(int bytesPerSecond) = 0;
    virtual void SetDownloadRateLimit(int bytesPerSecond) = 0;
    virtual void SetMaxUploads(int count) = 0;
    virtual void SetMaxConnections(int count) = 0;
    // An empty host turns the proxy off; socks5 0 = HTTP proxy, else SOCKS5.
    virtual void SetProxy(const char* host, int port, int socks5, const char* user, const char* password) = 0;
    virtual void EnableDht(bool enable) = 0;

    virtual int GetTorrentCount() = 0;
    virtual bool GetTorrentStatus(const char* key, TorrentStatus* status, int keyIsHash) = 0;
    // *count holds the capacity of `records` on entry and the number written on return (at most the
    // capacity, even when more torrents were added since the count was read).
    virtual bool GetAllTorrentStatus(TorrentStatus* records, int* count) = 0;
    // The payload's name in the save folder (the file of a single-file torrent, else the top folder),
    // NUL-terminated and truncated to `capacity` bytes.
    virtual bool GetTorrentName(const char* key, char* name, int capacity, int keyIsHash) = 0;

    // Counts are -1 when the key is unknown. The array calls take the capacity in *count and return
    // the number written there.
    virtual int GetFileCount(const char* key, int keyIsHash) = 0;
    virtual bool GetFiles(const char* key, TorrentFileEntry* files, int* count, int keyIsHash) = 0;
    virtual int GetTrackerCount(const char* key, int keyIsHash) = 0;
    virtual bool GetTrackers(const char* key, TorrentTrackerEntry* trackers, int* count, int keyIsHash) = 0;
    virtual int GetPeerCount(const char* key, int keyIsHash) = 0;
    virtual bool GetPeers(const char* key, TorrentPeerEntry* peers, int* count, int keyIsHash) = 0;

    virtual bool HasTorrent(const char* key, int keyIsHash) = 0;
    // Adds and starts the torrent of a ".torrent" file. A torrent the engine holds paused is resumed
    // (true, WasDuplicate false); one already active fails with WasDuplicate true.
    virtual bool AddTorrent(const char* key, int keyIsHash) = 0;
    virtual bool RemoveTorrent(const char* key, int keyIsHash) = 0;
    virtual bool ResumeTorrent(const char* key, int keyIsHash) = 0;
    virtual bool PauseTorrent(const char* key, int keyIsHash) = 0;

    // The info-hash text of a ".torrent" file, NUL-terminated within `capacity` bytes (41 needed).
    virtual bool GetInfoHashOfFile(const char* path, char* infoHash, int capacity) = 0;
};

// The plug-in's export: a new engine listening on the port range, or null when the session cannot
// be made. The caller deletes the engine before unloading the plug-in.
extern "C" [[gnu::visibility("default")]] ITorrentEngine* Initialize(int listenPortFirst, int listenPortLast);
using TorrentEngineInitializeFn = ITorrentEngine* (*)(int listenPortFirst, int listenPortLast);
