/*
 * Makes test payloads and torrents for them. WritePayload fills a file with seeded pseudo-random
 * bytes. BencodedTorrent hashes that file from disk, so it must run after WritePayload.
 * StoreTorrentFile saves the resulting bytes under their info hash, and the same seed always
 * yields the same file and hashes.
 */
#include "tests/support/torrent/TorrentTestFiles.h"

#include <libtorrent/bencode.hpp>
#include <libtorrent/torrent_info.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quenlark::test
{

void WritePayload(const std::string& path, std::size_t size, unsigned seed)
{
    fs::create_directories(fs::path(path).parent_path());
    std::mt19937_64 random(seed);
    std::string data(size, '\0');
    // Only whole 8-byte words are written: for size 20, words land at offsets 0 and 8, and bytes
    // 16 to 19 stay zero.
    for (std::size_t i = 0; i + 8 <= size; i += 8)
    {
        const std::uint64_t word = random();
        std::memcpy(&data[i], &word, 8);
    }
    std::ofstream out(path, std::ios::binary);
    if (!out.write(data.data(), static_cast<std::streamsize>(data.size())))
        throw std::runtime_error("cannot write " + path);
}

std::string BencodedTorrent(const std::string& payload, int pieceSize, lt::create_flags_t flags,
                            const char* comment)
{
    lt::file_storage files;
    lt::add_files(files, payload);
    lt::create_torrent maker(files, pieceSize, flags);
    maker.set_comment(comment);
    lt::error_code ec;
    // The pieces are read relative to the payload's parent folder, the same base add_files used
    // for the file's name.
    lt::set_piece_hashes(maker, fs::path(payload).parent_path().string(), ec);
    if (ec)
        throw std::runtime_error("cannot hash " + payload + ": " + ec.message());
    std::string buffer;
    lt::bencode(std::back_inserter(buffer), maker.generate());
    return buffer;
}

std::string StoreTorrentFile(const std::string& bencoded, const std::string& folder)
{
    const lt::torrent_info info(bencoded, lt::from_span);
    std::ostringstream hash;
    // The file is named after the hex form of the best info hash, which is v2 when the torrent has
    // one.
    hash << info.info_hashes().get_best();
    fs::create_directories(folder);
    const std::string path = folder + "/" + hash.str() + ".torrent";
    std::ofstream out(path, std::ios::binary);
    if (!out.write(bencoded.data(), static_cast<std::streamsize>(bencoded.size())))
        throw std::runtime_error("cannot write " + path);
    return path;
}

} // namespace quenlark::test
