// The engine's read-only calls. Array calls never write past the capacity the caller passes in
// *count: the count it read earlier may be smaller than what the session holds by now.

#include "platform/torrent/CTorrentEngine.h"

#include "platform/torrent/TorrentRecords.h"

#include <libtorrent/announce_entry.hpp>
#include <libtorrent/peer_info.hpp>
#include <libtorrent/session.hpp>
#include <libtorrent/torrent_info.hpp>
#include <libtorrent/torrent_status.hpp>

#include <algorithm>
#include <cstddef>

using namespace torrentrecords;

namespace
{

// Runs `body` under the engine's lock with the alerts handled; any exception from the session
// becomes the failure value, since nothing may cross the plug-in's interface.
template <typename Result, typename Body>
Result Guarded(std::recursive_mutex& mutex, bool ready, Result failure, Body&& body)
{
    // The mutex is recursive, so engine members called from body may lock it again on this thread.
    std::lock_guard lock(mutex);
    // Not ready means no session exists, and the bodies use the session, so they must not run.
    if (!ready)
    {
        return failure;
    }
    try
    {
        return body();
    }
    catch (...)
    {
        return failure;
    }
}

// The capacity a caller passed in *count; -1 for an unusable one.
int CapacityOf(const void* array, const int* count)
{
    // A null count, a negative capacity, or a null array with a positive capacity gives -1. A null
    // array with capacity 0 is accepted, so a caller gets true and 0 written.
    if (count == nullptr || *count < 0 || (array == nullptr && *count > 0))
    {
        return -1;
    }
    return *count;
}

} // namespace

int CTorrentEngine::GetTorrentCount()
{
    return Guarded(m_mutex, IsReady(), -1, [&] {
        // Alerts are handled before the session is read.
        PumpAlerts();
        return static_cast<int>(m_session->get_torrents().size());
    });
}

bool CTorrentEngine::GetTorrentStatus(const char* key, TorrentStatus* status, int keyIsHash)
{
    return Guarded(m_mutex, IsReady(), false, [&] {
        PumpAlerts();
        auto resolved = Resolve(key, keyIsHash);
        // The status pointer is checked only after Resolve, so a null status still costs a lookup.
        if (!resolved || status == nullptr)
        {
            return false;
        }
        if (resolved->Held())
        {
            // info may be null when the session holds a torrent without metadata. FillStatus then
            // takes the name from the status.
            FillStatus(resolved->handle.status(), resolved->info.get(), *status);
            return true;
        }
        if (!resolved->info)
        {
            return false;
        }
        // A path key whose torrent the session no longer holds still yields a record, built from
        // the .torrent file with state Queued and no progress.
        FillStatusFromFile(*resolved->info, *status);
        return true;
    });
}

bool CTorrentEngine::GetAllTorrentStatus(TorrentStatus* records, int* count)
{
    return Guarded(m_mutex, IsReady(), false, [&] {
        const int capacity = CapacityOf(records, count);
        // A bad capacity fails before the alerts are handled, leaving the session untouched.
        if (capacity < 0)
        {
            return false;
        }
        PumpAlerts();
        // The predicate keeps every torrent. The flags ask for the metadata pointer and the name,
        // which FillStatus reads for name, comment and piece size.
        const auto statuses = m_session->get_torrent_status([](const lt::torrent_status&) { return true; },
                                                            lt::torrent_handle::query_torrent_file |
                                                                lt::torrent_handle::query_name);
        // With capacity 3 and 5 torrents held, the first 3 are written and *count becomes 3. With
        // capacity 10 and 5 torrents, 5 are written.
        const int written = std::min(capacity, static_cast<int>(statuses.size()));
        for (int i = 0; i < written; ++i)
        {
            const auto& status = statuses[static_cast<std::size_t>(i)];
            // torrent_file is a weak pointer, and a null result makes FillStatus fall back to the
            // status name.
            const auto info = status.torrent_file.lock();
            FillStatus(status, info.get(), records[i]);
        }
        *count = written;
        return true;
    });
}

bool CTorrentEngine::GetTorrentName(const char* key, char* name, int capacity, int keyIsHash)
{
    return Guarded(m_mutex, IsReady(), false, [&] {
        // The buffer is checked before Resolve. A capacity of 0 would leave no room for the NUL.
        if (name == nullptr || capacity <= 0)
        {
            return false;
        }
        auto resolved = Resolve(key, keyIsHash);
        // Without metadata there is no name to give, even for a held torrent.
        if (!resolved || !resolved->info)
        {
            return false;
        }
        CopyText(name, static_cast<std::size_t>(capacity), resolved->info->name());
        return true;
    });
}

int CTorrentEngine::GetFileCount(const char* key, int keyIsHash)
{
    return Guarded(m_mutex, IsReady(), -1, [&] {
        auto resolved = Resolve(key, keyIsHash);
        if (!resolved || !resolved->info)
        {
            return -1;
        }
        // Pad files are left out so this count matches the entries GetFiles writes.
        return static_cast<int>(PayloadFiles(resolved->info->files()).size());
    });
}

bool CTorrentEngine::GetFiles(const char* key, TorrentFileEntry* files, int* count, int keyIsHash)
{
    return Guarded(m_mutex, IsReady(), false, [&] {
        const int capacity = CapacityOf(files, count);
        // An unusable capacity skips the lookup and fails like an unknown key.
        auto resolved = capacity >= 0 ? Resolve(key, keyIsHash) : std::nullopt;
        if (!resolved || !resolved->info)
        {
            return false;
        }
        const lt::file_storage& storage = resolved->info->files();
        const auto payload = PayloadFiles(storage);
        const int written = std::min(capacity, static_cast<int>(payload.size()));
        for (int i = 0; i < written; ++i)
        {
            // payload[i] is the storage index of the i-th payload file, which can skip over pad
            // files.
            FillFile(storage, payload[static_cast<std::size_t>(i)], files[i]);
        }
        *count = written;
        return true;
    });
}

int CTorrentEngine::GetTrackerCount(const char* key, int keyIsHash)
{
    return Guarded(m_mutex, IsReady(), -1, [&] {
        auto resolved = Resolve(key, keyIsHash);
        if (!resolved)
        {
            return -1;
        }
        if (resolved->Held())
        {
            // A held torrent answers from the session's list, and any other from the file's list.
            // GetTrackers follows the same rule, so a count and a fetch agree.
            return static_cast<int>(resolved->handle.trackers().size());
        }
        return resolved->info ? static_cast<int>(resolved->info->trackers().size()) : -1;
    });
}

bool CTorrentEngine::GetTrackers(const char* key, TorrentTrackerEntry* trackers, int* count, int keyIsHash)
{
    return Guarded(m_mutex, IsReady(), false, [&] {
        const int capacity = CapacityOf(trackers, count);
        auto resolved = capacity >= 0 ? Resolve(key, keyIsHash) : std::nullopt;
        if (!resolved || (!resolved->Held() && !resolved->info))
        {
            return false;
        }
        const std::vector<lt::announce_entry> list =
            resolved->Held() ? resolved->handle.trackers() : resolved->info->trackers();
        const int written = std::min(capacity, static_cast<int>(list.size()));
        for (int i = 0; i < written; ++i)
        {
            FillTracker(list[static_cast<std::size_t>(i)], trackers[i]);
        }
        *count = written;
        return true;
    });
}

int CTorrentEngine::GetPeerCount(const char* key, int keyIsHash)
{
    return Guarded(m_mutex, IsReady(), -1, [&] {
        auto resolved = Resolve(key, keyIsHash);
        if (!resolved)
        {
            return -1;
        }
        if (!resolved->Held())
        {
            // A known key that the session does not hold has no peers, so the answer is 0 rather
            // than -1.
            return 0;
        }
        std::vector<lt::peer_info> peers;
        resolved->handle.get_peer_info(peers);
        return static_cast<int>(peers.size());
    });
}

bool CTorrentEngine::GetPeers(const char* key, TorrentPeerEntry* peers, int* count, int keyIsHash)
{
    return Guarded(m_mutex, IsReady(), false, [&] {
        const int capacity = CapacityOf(peers, count);
        auto resolved = capacity >= 0 ? Resolve(key, keyIsHash) : std::nullopt;
        if (!resolved)
        {
            return false;
        }
        std::vector<lt::peer_info> list;
        // When the torrent is not held the list stays empty, and the call returns true with *count
        // set to 0.
        if (resolved->Held())
        {
            resolved->handle.get_peer_info(list);
        }
        const int written = std::min(capacity, static_cast<int>(list.size()));
        for (int i = 0; i < written; ++i)
        {
            FillPeer(list[static_cast<std::size_t>(i)], peers[i]);
        }
        *count = written;
        return true;
    });
}

bool CTorrentEngine::HasTorrent(const char* key, int keyIsHash)
{
    return Guarded(m_mutex, IsReady(), false, [&] {
        PumpAlerts();
        auto resolved = Resolve(key, keyIsHash);
        // Only a torrent the session holds counts, even when the key's .torrent file can be read.
        return resolved && resolved->Held();
    });
}

bool CTorrentEngine::GetInfoHashOfFile(const char* path, char* infoHash, int capacity)
{
    // 40 digits and the NUL: a cut hash would name another torrent.
    constexpr int kNeeded = static_cast<int>(lt::sha1_hash::size() * 2 + 1);
    return Guarded(m_mutex, IsReady(), false, [&] {
        if (path == nullptr || *path == '\0' || infoHash == nullptr || capacity < kNeeded)
        {
            return false;
        }
        lt::error_code ec;
        // The file is read and parsed on every call, without a session lookup. An unreadable or
        // malformed file sets ec.
        const lt::torrent_info info(std::string(path), ec);
        if (ec)
        {
            return false;
        }
        // get_best is the same choice FillStatus uses, so this text matches the infoHash field of
        // the torrent's status record.
        CopyText(infoHash, static_cast<std::size_t>(capacity), InfoHashText(info.info_hashes().get_best()));
        return true;
    });
}
