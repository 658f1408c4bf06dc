#pragma once

// The engine behind the plug-in's export: one libtorrent session, listening only on the configured
// port range, with DHT, local peer discovery, UPnP and NAT-PMP off unless DHT is asked for.
// Resume data lives beside the .torrent files ("<infohash>.resume" in the save folder), so a
// restart picks up where it stopped without checking every payload again.

#include "platform/torrent/ITorrentEngine.h"

#include <libtorrent/fwd.hpp>
#include <libtorrent/sha1_hash.hpp>
#include <libtorrent/torrent_handle.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class CTorrentEngine final : public ITorrentEngine
{
public:
    CTorrentEngine(int listenPortFirst, int listenPortLast);
    ~CTorrentEngine() override;
    CTorrentEngine(const CTorrentEngine&) = delete;
    CTorrentEngine& operator=(const CTorrentEngine&) = delete;

    // False when the session could not be made (Initialize then answers null).
    bool IsReady() const { return m_session != nullptr; }

    bool WasDuplicate() override;
    void SetListenPorts(int first, int last) override;
    void SetSavePath(const char* folder) override;
    void SetUploadRateLimit(int bytesPerSecond) override;
    void SetDownloadRateLimit(int bytesPerSecond) override;
    void SetMaxUploads(int count) override;
    void SetMaxConnections(int count) override;
    void SetProxy(const char* host, int port, int socks5, const char* user, const char* password) override;
    void EnableDht(bool enable) override;

    int GetTorrentCount() override;
    bool GetTorrentStatus(const char* key, TorrentStatus* status, int keyIsHash) override;
    bool GetAllTorrentStatus(TorrentStatus* records, int* count) override;
    bool GetTorrentName(const char* key, char* name, int capacity, int keyIsHash) override;
    int GetFileCount(const char* key, int keyIsHash) override;
    bool GetFiles(const char* key, TorrentFileEntry* files, int* count, int keyIsHash) override;
    int GetTrackerCount(const char* key, int keyIsHash) override;
    bool GetTrackers(const char* key, TorrentTrackerEntry* trackers, int* count, int keyIsHash) override;
    int GetPeerCount(const char* key, int keyIsHash) override;
    bool GetPeers(const char* key, TorrentPeerEntry* peers, int* count, int keyIsHash) override;
    bool HasTorrent(const char* key, int keyIsHash) override;
    bool AddTorrent(const char* key, int keyIsHash) override;
    bool RemoveTorrent(const char* key, int keyIsHash) override;
    bool ResumeTorrent(const char* key, int keyIsHash) override;
    bool PauseTorrent(const char* key, int keyIsHash) override;
    bool GetInfoHashOfFile(const char* path, char* infoHash, int capacity) override;

private:
    // What a key names: the info-hash, the metadata when known (from the file or the session) and
    // the session's handle when the session holds the torrent.
    struct CResolvedKey
    {
        lt::sha1_hash hash;
        std::shared_ptr<const lt::torrent_info> info; // the session's when held, else the file's
        std::shared_ptr<lt::torrent_info> fileInfo;   // read from the .torrent file of a path key
        lt::torrent_handle handle;
        bool Held() const { return handle.is_valid(); }
    };

    std::optional<CResolvedKey> Resolve(const char* key, int keyIsHash);
    // Runs `action` on a torrent the session holds; false when it holds none of that key (or the
    // session or libtorrent fails).
    bool WithHeldTorrent(const char* key, int keyIsHash, const std::function<void(CResolvedKey&)>& action);
    static std::string ResumeFilePath(const std::string& folder, const lt::sha1_hash& hash);
    void ApplyListenPorts(int first, int last);
    void ApplySettings(const lt::settings_pack& pack);
    // Handles the session's alerts (resume data to write, finished torrents) and saves resume data
    // of changed torrents now and then; every call that touches the session runs it first.
    void PumpAlerts();
    void HandleAlert(lt::alert* alert);
    void RequestResumeData(const lt::torrent_handle& handle, const lt::sha1_hash& hash);
    void SaveAllResumeData();

    std::unique_ptr<lt::session> m_session;
    std::recursive_mutex m_mutex;
    std::string m_savePath;
    std::set<lt::sha1_hash> m_pendingResumeSaves;
    bool m_wasDuplicate = false;
    std::chrono::steady_clock::time_point m_lastPeriodicSave;
};
