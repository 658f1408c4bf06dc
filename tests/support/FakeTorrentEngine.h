#pragma once

// A torrent engine that holds the ".torrent" files it is told about and does nothing else.

#include "downloads/ITorrentEngine.h"

#include <set>
#include <string>

namespace quenlark::test {

class HoldingTorrentEngine : public ITorrentEngine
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
    int GetTorrentCount() override { return static_cast<int>(held.size()); }
    bool GetTorrentStatus(const char*, TorrentStatus*, int) override { return false; }
    bool GetAllTorrentStatus(TorrentStatus*, int* count) override
    {
        *count = 0;
        return true;
    }
    bool GetTorrentName(const char*, char*, int, int) override { return false; }
    int GetFileCount(const char*, int) override { return -1; }
    bool GetFiles(const char*, TorrentFileEntry*, int*, int) override { return false; }
    int GetTrackerCount(const char*, int) override { return -1; }
    bool GetTrackers(const char*, TorrentTrackerEntry*, int*, int) override { return false; }
    int GetPeerCount(const char*, int) override { return -1; }
    bool GetPeers(const char*, TorrentPeerEntry*, int*, int) override { return false; }
    bool HasTorrent(const char* key, int) override { return held.count(key) != 0; }
    bool AddTorrent(const char* key, int) override { return held.insert(key).second; }
    bool RemoveTorrent(const char* key, int) override { return held.erase(key) != 0; }
    bool ResumeTorrent(const char*, int) override { return false; }
    bool PauseTorrent(const char*, int) override { return false; }
    bool GetInfoHashOfFile(const char*, char*, int) override { return false; }

    std::set<std::string> held;
};

} // namespace quenlark::test
