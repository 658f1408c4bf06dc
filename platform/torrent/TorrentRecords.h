#pragma once

// Filling the engine's fixed-layout records from libtorrent's types: texts are truncated on a UTF-8
// boundary and NUL-terminated within their fields, 64-bit counts are clamped to the 32-bit fields.

#include "platform/torrent/ITorrentEngine.h"

#include <libtorrent/fwd.hpp>
#include <libtorrent/sha1_hash.hpp>
#include <libtorrent/units.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torrentrecords
{

// Copies `text` into a field of `size` bytes (size > 0): at most size - 1 bytes, never ending inside
// a UTF-8 sequence, always NUL-terminated.
void CopyText(char* field, std::size_t size, std::string_view text);
std::uint32_t ClampCount(std::int64_t value);

// 40 lower-case hex digits.
std::string InfoHashText(const lt::sha1_hash& hash);
// Accepts exactly 40 hex digits (either case).
bool ParseInfoHashText(std::string_view text, lt::sha1_hash& hash);

// The files of the payload, without the padding files a hybrid torrent aligns its files with.
std::vector<lt::file_index_t> PayloadFiles(const lt::file_storage& files);

TorrentState StateOf(const lt::torrent_status& status);
void FillStatus(const lt::torrent_status& status, const lt::torrent_info* info, TorrentStatus& record);
// A torrent the session does not hold, described from its .torrent file alone: nothing done, not active.
void FillStatusFromFile(const lt::torrent_info& info, TorrentStatus& record);
void FillFile(const lt::file_storage& files, lt::file_index_t index, TorrentFileEntry& record);
void FillTracker(const lt::announce_entry& tracker, TorrentTrackerEntry& record);
void FillPeer(const lt::peer_info& peer, TorrentPeerEntry& record);

} // namespace torrentrecords
