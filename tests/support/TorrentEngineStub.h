/*
 * Gives each ITorrentEngine override a body that does nothing. Setters ignore their arguments,
 * WasDuplicate and the per-torrent queries answer false, and the per-torrent counts answer -1. A
 * test derives from it and replaces only the calls it watches.
 */
#pragma once

// A torrent engine that holds nothing and does nothing: tests derive from it and override the
// calls they watch.

#include "platform/torrent/ITorrentEngine.h"

namespace quenlark::test
{

class TorrentEngineStub : public ITorrentEngine
{
public:
    bool WasDuplicate() override { return false; }
    void SetListenPorts(int, int) override {}
    void SetSavePath(const char*) override {}
    void SetUploadRateLimit(int) override {}
    void SetDownloadRateLimit(int) override {}
    void SetMaxUploads(int) override {}
    void SetMaxConnections(int) override {}
    void SetProxy(const char*, int, int, const char*, const char*) override {}
    void EnableDht(bool) override {}
    // 0, matching the empty list GetAllTorrentStatus reports.
    int GetTorrentCount() override { return 0; }
    bool GetTorrentStatus(const char*, TorrentStatus*, int) override { return false; }
    // The one query that answers true: it reports an empty list by setting *count to 0 and leaves
    // the status array untouched.
    bool GetAllTorrentStatus(TorrentStatus*, int* count) override
    {
        *count = 0;
        return true;
    }
    bool GetTorrentName(const char*, char*, int, int) override { return false; }
    // -1, not the 0 that GetTorrentCount answers; GetTrackerCount and GetPeerCount answer the
    // same.
    int GetFileCount(const char*, int) override { return -1; }
    bool GetFiles(const char*, TorrentFileEntry*, int*, int) override { return false; }
    int GetTrackerCount(const char*, int) override { return -1; }
    bool GetTrackers(const char*, TorrentTrackerEntry*, int*, int) override { return false; }
    int GetPeerCount(const char*, int) override { return -1; }
    bool GetPeers(const char*, TorrentPeerEntry*, int*, int) override { return false; }
    bool HasTorrent(const char*, int) override { return false; }
    bool AddTorrent(const char*, int) override { return false; }
    bool RemoveTorrent(const char*, int) override { return false; }
    bool ResumeTorrent(const char*, int) override { return false; }
    bool PauseTorrent(const char*, int) override { return false; }
    bool GetInfoHashOfFile(const char*, char*, int) override { return false; }
};

} // namespace quenlark::test
