/*
 * Every lookup goes through HashOf: with keyIsHash nonzero the key is the info-hash itself,
 * otherwise it is a path whose fake ".torrent" text gives the hash, and Find looks that hash up in
 * `torrents`. Declare creates or refreshes an entry. AddTorrent, RemoveTorrent, PauseTorrent and
 * ResumeTorrent change entries and append a line such as "add <hash>" to `calls`; the read calls
 * only copy status, names and lists out. Files, trackers and peers share Count and Copy through a
 * pointer to the member vector. HoldingTorrentEngine keeps only a set of keys exactly as given.
 */
#pragma once

// A torrent engine that holds the torrents a test declares, keyed by info-hash, and records what it
// was asked. Its ".torrent" files are text files holding "hash:" and the info-hash, so a test writes
// them without a torrent library. It keeps to the engine's contract on capacities: an array call
// writes at most what the caller's *count allows.

#include "platform/torrent/ITorrentEngine.h"
#include "tests/support/TorrentEngineStub.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quenlark::test
{

// `paused` is kept apart from status.active, but Declare and SetPaused keep the two in step.
struct FakeTorrent
{
    TorrentStatus status{};
    std::string payloadName; // what GetTorrentName answers
    bool paused = false;
    std::vector<TorrentFileEntry> files;
    std::vector<TorrentTrackerEntry> trackers;
    std::vector<TorrentPeerEntry> peers;
};

// The whole array is zeroed and at most N-1 characters copied, so the field always ends in NUL.
// For example, with N of 8, "abcdefghij" becomes "abcdefg".
template <std::size_t N> void CopyField(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    text.copy(field, N - 1);
}

// Writes a fake ".torrent" file for the hash and returns its path.
inline std::string WriteFakeTorrentFile(const std::string& path, const std::string& hash)
{
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when its path is returned.
    std::ofstream(path) << "hash:" << hash;
    return path;
}

class FakeTorrentEngine final : public ITorrentEngine
{
public:
    // Adds (or replaces) a torrent, with a status that names it.
    FakeTorrent& Declare(const std::string& hash, const std::string& name,
                         std::uint32_t state = TorrentStateDownloading)
    {
        // operator[] inserts a default torrent when the hash is new; an existing one keeps its
        // files, trackers, peers and paused flag while its status fields are rewritten.
        FakeTorrent& torrent = torrents[hash];
        CopyField(torrent.status.infoHash, hash);
        CopyField(torrent.status.name, name);
        torrent.status.state = state;
        torrent.status.active = torrent.paused ? 0 : 1; // as the engine reports a torrent it runs
        torrent.payloadName = name;
        return torrent;
    }

    // A map ordered by hash, so GetAllTorrentStatus writes torrents in hash order.
    std::map<std::string, FakeTorrent> torrents;
    // What GetTorrentCount answers when set (a count read before more torrents arrived).
    int reportedCount = -1;
    // The capacities the array calls were given, and every call that changes something.
    std::vector<int> statusCapacities;
    std::vector<std::string> calls;

    // Reflects only the most recent AddTorrent, which resets it first.
    bool WasDuplicate() override { return m_duplicate; }
    void SetListenPorts(int, int) override {}
    void SetSavePath(const char*) override {}
    void SetUploadRateLimit(int) override {}
    void SetDownloadRateLimit(int) override {}
    void SetMaxUploads(int) override {}
    void SetMaxConnections(int) override {}
    void SetProxy(const char*, int, int, const char*, const char*) override {}
    void EnableDht(bool) override {}

    int GetTorrentCount() override
    {
        // Lets a test report, for example, 1 while holding 3, the way a count is read before more
        // torrents arrive.
        return reportedCount >= 0 ? reportedCount : static_cast<int>(torrents.size());
    }
    bool GetTorrentStatus(const char* key, TorrentStatus* status, int keyIsHash) override
    {
        FakeTorrent* torrent = Find(key, keyIsHash);
        if (torrent == nullptr)
            return false;
        *status = torrent->status;
        return true;
    }
    bool GetAllTorrentStatus(TorrentStatus* records, int* count) override
    {
        // Recorded before writing, so a test can check the capacity the caller offered.
        statusCapacities.push_back(*count);
        int written = 0;
        for (const auto& entry : torrents)
        {
            // Example: with capacity 2 and three torrents, the first two in hash order are written
            // and *count becomes 2.
            if (written >= *count)
                break;
            records[written++] = entry.second.status;
        }
        *count = written;
        return true;
    }
    bool GetTorrentName(const char* key, char* name, int capacity, int keyIsHash) override
    {
        FakeTorrent* torrent = Find(key, keyIsHash);
        // At least one byte is needed for the terminating NUL.
        if (torrent == nullptr || capacity <= 0)
            return false;
        // Example: payload "Show" with capacity 3 copies "Sh" and a NUL.
        const std::size_t length =
            std::min<std::size_t>(torrent->payloadName.size(), static_cast<std::size_t>(capacity - 1));
        torrent->payloadName.copy(name, length);
        name[length] = '\0';
        return true;
    }

    int GetFileCount(const char* key, int keyIsHash) override
    {
        // -1 marks an unknown torrent, distinct from one with no entries.
        return Count(key, keyIsHash, &FakeTorrent::files);
    }
    bool GetFiles(const char* key, TorrentFileEntry* files, int* count, int keyIsHash) override
    {
        return Copy(key, keyIsHash, &FakeTorrent::files, files, count);
    }
    int GetTrackerCount(const char* key, int keyIsHash) override
    {
        return Count(key, keyIsHash, &FakeTorrent::trackers);
    }
    bool GetTrackers(const char* key, TorrentTrackerEntry* trackers, int* count, int keyIsHash) override
    {
        return Copy(key, keyIsHash, &FakeTorrent::trackers, trackers, count);
    }
    int GetPeerCount(const char* key, int keyIsHash) override
    {
        return Count(key, keyIsHash, &FakeTorrent::peers);
    }
    bool GetPeers(const char* key, TorrentPeerEntry* peers, int* count, int keyIsHash) override
    {
        return Copy(key, keyIsHash, &FakeTorrent::peers, peers, count);
    }

    bool HasTorrent(const char* key, int keyIsHash) override { return Find(key, keyIsHash) != nullptr; }
    bool AddTorrent(const char* key, int keyIsHash) override
    {
        // Logged before any check, so a rejected add still appears; a path to an unreadable file
        // logs "add " with an empty hash.
        calls.push_back("add " + HashOf(key, keyIsHash));
        m_duplicate = false;
        const std::string hash = HashOf(key, keyIsHash);
        if (hash.empty())
            return false;
        const auto found = torrents.find(hash);
        if (found != torrents.end())
        {
            // A running torrent is a duplicate and the add fails; a paused one is resumed and the
            // add succeeds.
            m_duplicate = !found->second.paused;
            found->second.paused = false;
            return !m_duplicate;
        }
        // A new torrent is named from the first eight characters of its hash, or the whole hash if
        // shorter.
        Declare(hash, "added " + hash.substr(0, 8));
        return true;
    }
    bool RemoveTorrent(const char* key, int keyIsHash) override
    {
        calls.push_back("remove " + HashOf(key, keyIsHash));
        // True only when a torrent with that hash was held.
        return torrents.erase(HashOf(key, keyIsHash)) != 0;
    }
    bool ResumeTorrent(const char* key, int keyIsHash) override
    {
        return SetPaused(key, keyIsHash, false, "resume ");
    }
    bool PauseTorrent(const char* key, int keyIsHash) override
    {
        return SetPaused(key, keyIsHash, true, "pause ");
    }

    bool GetInfoHashOfFile(const char* path, char* infoHash, int capacity) override
    {
        const std::string hash = ReadHash(path);
        // The capacity must exceed the hash length to leave room for the NUL; a 40-character hash
        // needs 41.
        if (hash.empty() || capacity <= static_cast<int>(hash.size()))
            return false;
        std::memcpy(infoHash, hash.c_str(), hash.size() + 1);
        return true;
    }

private:
    static std::string ReadHash(const char* path)
    {
        std::ifstream file(path);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // rfind with position 0 tests for the prefix; everything after "hash:" to the end of the
        // file is taken as the hash.
        return text.rfind("hash:", 0) == 0 ? text.substr(5) : std::string();
    }
    static std::string HashOf(const char* key, int keyIsHash)
    {
        return keyIsHash != 0 ? std::string(key) : ReadHash(key);
    }

    FakeTorrent* Find(const char* key, int keyIsHash)
    {
        const auto found = torrents.find(HashOf(key, keyIsHash));
        return found == torrents.end() ? nullptr : &found->second;
    }

    template <typename Entry>
    int Count(const char* key, int keyIsHash, std::vector<Entry> FakeTorrent::*entries)
    {
        FakeTorrent* torrent = Find(key, keyIsHash);
        return torrent == nullptr ? -1 : static_cast<int>((torrent->*entries).size());
    }

    template <typename Entry>
    bool Copy(const char* key, int keyIsHash, std::vector<Entry> FakeTorrent::*entries, Entry* out,
              int* count)
    {
        FakeTorrent* torrent = Find(key, keyIsHash);
        // A negative capacity is refused; otherwise at most *count entries are copied and *count
        // becomes the number written.
        if (torrent == nullptr || *count < 0)
            return false;
        *count = std::min(*count, static_cast<int>((torrent->*entries).size()));
        std::copy_n((torrent->*entries).begin(), *count, out);
        return true;
    }

    bool SetPaused(const char* key, int keyIsHash, bool paused, const char* call)
    {
        // Logged before the lookup, so calls naming unknown torrents appear as well.
        calls.push_back(call + HashOf(key, keyIsHash));
        FakeTorrent* torrent = Find(key, keyIsHash);
        if (torrent == nullptr)
            return false;
        torrent->paused = paused;
        // status.active follows the flag, as Declare sets it for a torrent that runs.
        torrent->status.active = paused ? 0 : 1;
        return true;
    }

    bool m_duplicate = false;
};

// A torrent engine that holds the ".torrent" files it is told about and does nothing else.
class HoldingTorrentEngine : public TorrentEngineStub
{
public:
    int GetTorrentCount() override { return static_cast<int>(held.size()); }
    // Keys are stored and compared as raw strings, whatever keyIsHash says.
    bool HasTorrent(const char* key, int) override { return held.count(key) != 0; }
    // Adding a key already held returns false and leaves the set unchanged.
    bool AddTorrent(const char* key, int) override { return held.insert(key).second; }
    bool RemoveTorrent(const char* key, int) override { return held.erase(key) != 0; }

    std::set<std::string> held;
};

} // namespace quenlark::test
