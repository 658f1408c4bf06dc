/*
 * Converts libtorrent's status, file, tracker and peer objects into the fixed-layout records of
 * the plug-in interface, along with the helpers those conversions share. Each Fill function starts
 * from a zeroed record, so unset fields, reserved bytes and text tails stay zero. Texts pass
 * through CopyText, which cuts at a UTF-8 boundary and always terminates, and byte counts pass
 * through ClampCount into 32 bits. InfoHashText and ParseInfoHashText convert between 20-byte
 * hashes and 40-digit hex text. PayloadFiles gives the file list that both file counts and file
 * records index into.
 */
#include "platform/torrent/TorrentRecords.h"

#include <libtorrent/announce_entry.hpp>
#include <libtorrent/file_storage.hpp>
#include <libtorrent/peer_info.hpp>
#include <libtorrent/torrent_info.hpp>
#include <libtorrent/torrent_status.hpp>

#include <algorithm>
#include <cstring>
#include <limits>

namespace torrentrecords
{

void CopyText(char* field, std::size_t size, std::string_view text)
{
    // A zero-sized field is left untouched, without even a NUL.
    if (size == 0)
    {
        return;
    }
    // Copying at most size - 1 bytes keeps room for the terminator.
    std::size_t length = std::min(text.size(), size - 1);
    if (length < text.size())
    {
        // Back off over continuation bytes so that the cut lands before a whole sequence.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        {
            // This runs only when the text was cut. For "aé" (61 C3 A9) and size 3, length starts
            // at 2, but text[2] is 0xA9, a continuation byte, so length drops to 1 and only "a" is
            // copied instead of a broken half sequence.
            --length;
        }
    }
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

std::uint32_t ClampCount(std::int64_t value)
{
    // Zero and negative values both give 0.
    if (value <= 0)
    {
        return 0;
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
    // Anything above 4294967295 is clamped. For example, 5000000000 gives 4294967295.
    return static_cast<std::uint32_t>(std::min(value, kMax));
}

std::string InfoHashText(const lt::sha1_hash& hash)
{
    // Lower-case digits match the interface's stated form of the hash text.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(lt::sha1_hash::size() * 2);
    for (std::size_t i = 0; i < lt::sha1_hash::size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(hash[static_cast<int>(i)]);
        // The high nibble is written first, so byte 0x3F becomes "3f" and 20 bytes become 40
        // digits.
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

namespace
{

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    // Upper-case digits are accepted too, so parsing ignores case even though InfoHashText writes
    // lower case.
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

std::uint32_t RateOf(int bytesPerSecond)
{
    // A negative rate reports 0.
    return bytesPerSecond > 0 ? static_cast<std::uint32_t>(bytesPerSecond) : 0;
}

} // namespace

bool ParseInfoHashText(std::string_view text, lt::sha1_hash& hash)
{
    // Exactly 40 characters are required. Neither surrounding whitespace nor 0x prefixes are
    // stripped.
    if (text.size() != lt::sha1_hash::size() * 2)
    {
        return false;
    }
    for (std::size_t i = 0; i < lt::sha1_hash::size(); ++i)
    {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
        {
            // On failure, the bytes before the bad digit have already been written into hash.
            return false;
        }
        hash[static_cast<int>(i)] = static_cast<char>((high << 4) | low);
    }
    return true;
}

std::vector<lt::file_index_t> PayloadFiles(const lt::file_storage& files)
{
    std::vector<lt::file_index_t> payload;
    for (const lt::file_index_t index : files.file_range())
    {
        // Pad files hold no payload, so they are skipped. Record index i then maps to payload[i],
        // which can differ from the storage index.
        if (!(files.file_flags(index) & lt::file_storage::flag_pad_file))
        {
            payload.push_back(index);
        }
    }
    return payload;
}

TorrentState StateOf(const lt::torrent_status& status)
{
    switch (status.state)
    {
    case lt::torrent_status::checking_files:
    case lt::torrent_status::checking_resume_data:
        return TorrentStateChecking;
    case lt::torrent_status::downloading_metadata:
        return TorrentStateMetadata;
    case lt::torrent_status::downloading:
        // A paused download reports Queued rather than Connecting.
        if (status.flags & lt::torrent_flags::paused)
        {
            return TorrentStateQueued;
        }
        // Downloading with no connected peer reports Connecting.
        return status.num_peers > 0 ? TorrentStateDownloading : TorrentStateConnecting;
    case lt::torrent_status::finished:
        return TorrentStateFinished;
    case lt::torrent_status::seeding:
        return TorrentStateSeeding;
    default:
        // Every other state reports Queued, so TorrentStateAllocating is never produced here.
        return TorrentStateQueued;
    }
}

void FillStatus(const lt::torrent_status& status, const lt::torrent_info* info, TorrentStatus& record)
{
    // Resetting the record zeroes the reserved bytes and the text tails.
    record = TorrentStatus{};
    // Seeding counts as finished too.
    record.finished = (status.is_finished || status.is_seeding) ? 1 : 0;
    record.active = (status.flags & lt::torrent_flags::paused) ? 0 : 1;
    // Progress counts only wanted bytes, not the whole torrent.
    record.bytesDone = ClampCount(status.total_wanted_done);
    record.bytesTotal = ClampCount(status.total_wanted);
    // The all-time totals are brought up to date once a second; this session's counts are live, so a
    // transfer that ends within a second still reports what it moved.
    record.totalDownloaded = ClampCount(std::max(status.all_time_download, status.total_payload_download));
    record.totalUploaded = ClampCount(std::max(status.all_time_upload, status.total_payload_upload));
    record.uploadRate = static_cast<float>(RateOf(status.upload_payload_rate));
    record.downloadRate = static_cast<float>(RateOf(status.download_payload_rate));
    // A negative copy count reports 0.
    record.health = status.distributed_copies > 0.f ? status.distributed_copies : 0.f;
    record.seeds = ClampCount(status.num_seeds);
    // Peers here exclude seeds. For example, 7 peers with 3 seeds gives 4. ClampCount turns a
    // negative difference into 0.
    record.peers = ClampCount(status.num_peers - status.num_seeds);
    record.state = StateOf(status);
    CopyText(record.infoHash, sizeof(record.infoHash), InfoHashText(status.info_hashes.get_best()));
    // Without valid metadata only the name is known, taken from the status, so pieceSize and
    // comment stay zero.
    if (info != nullptr && info->is_valid())
    {
        record.pieceSize = ClampCount(info->piece_length());
        CopyText(record.name, sizeof(record.name), info->name());
        CopyText(record.comment, sizeof(record.comment), info->comment());
    }
    else
    {
        CopyText(record.name, sizeof(record.name), status.name);
    }
}

void FillStatusFromFile(const lt::torrent_info& info, TorrentStatus& record)
{
    record = TorrentStatus{};
    // Only payload files are summed, so bytesTotal leaves padding out. For example, files of 100
    // and 50 bytes with a 16-byte pad file give 150.
    std::int64_t payloadSize = 0;
    for (const lt::file_index_t index : PayloadFiles(info.files()))
    {
        payloadSize += info.files().file_size(index);
    }
    record.bytesTotal = ClampCount(payloadSize);
    record.pieceSize = ClampCount(info.piece_length());
    // A record read from the file alone reports Queued with finished and active at 0 and no
    // progress.
    record.state = TorrentStateQueued;
    CopyText(record.infoHash, sizeof(record.infoHash), InfoHashText(info.info_hashes().get_best()));
    CopyText(record.name, sizeof(record.name), info.name());
    CopyText(record.comment, sizeof(record.comment), info.comment());
}

void FillFile(const lt::file_storage& files, lt::file_index_t index, TorrentFileEntry& record)
{
    record = TorrentFileEntry{};
    record.size = ClampCount(files.file_size(index));
    // Paths inside a torrent are joined with the platform's separator, which is the record's "/".
    CopyText(record.path, sizeof(record.path), files.file_path(index));
}

void FillTracker(const lt::announce_entry& tracker, TorrentTrackerEntry& record)
{
    record = TorrentTrackerEntry{};
    record.tier = tracker.tier;
    CopyText(record.url, sizeof(record.url), tracker.url);
}

void FillPeer(const lt::peer_info& peer, TorrentPeerEntry& record)
{
    record = TorrentPeerEntry{};
    record.uploadRate = static_cast<float>(RateOf(peer.payload_up_speed));
    record.downloadRate = static_cast<float>(RateOf(peer.payload_down_speed));
    record.uploaded = ClampCount(peer.total_upload);
    record.downloaded = ClampCount(peer.total_download);

    const auto address = peer.ip.address();
    std::string endpoint = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    endpoint += ":" + std::to_string(peer.ip.port());
    CopyText(record.address, sizeof(record.address), endpoint);

    std::string status;
    // The first matching flag wins, in the order connecting, handshake, seed.
    if (peer.flags & lt::peer_info::connecting)
    {
        status = "Connecting";
    }
    else if (peer.flags & lt::peer_info::handshake)
    {
        status = "Handshake";
    }
    else if (peer.flags & lt::peer_info::seed)
    {
        status = "Seed";
    }
    else
    {
        status = "Connected";
    }
    if (!peer.client.empty())
    {
        // The client name is appended when known, for example "Seed (name)".
        status += " (" + peer.client + ")";
    }
    CopyText(record.status, sizeof(record.status), status);
}

} // namespace torrentrecords
