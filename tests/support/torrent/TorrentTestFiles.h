#pragma once

// Payload and .torrent files for the tests and benchmarks that seed torrents from a libtorrent
// session of their own. Failures throw std::runtime_error.

#include <libtorrent/create_torrent.hpp>

#include <cstddef>
#include <string>

namespace quenlark::test
{

// Writes `size` pseudo-random bytes (the same for the same seed), creating the folders on the way.
void WritePayload(const std::string& path, std::size_t size, unsigned seed);

// The bencoded .torrent of a file or folder; a piece size of 0 lets libtorrent choose. Hybrid
// torrents (the default) align multi-file payloads with padding files.
std::string BencodedTorrent(const std::string& payload, int pieceSize = 0, lt::create_flags_t flags = {},
                            const char* comment = "");

// Stores a bencoded .torrent in `folder` as "<infohash>.torrent", as the program keeps them, and
// returns its path.
std::string StoreTorrentFile(const std::string& bencoded, const std::string& folder);

} // namespace quenlark::test
