// The torrent engine plug-in against a second libtorrent session of the test's own, both on
// 127.0.0.1. No tracker and no DHT: the test's seed connects to the engine's listen port itself.

#include "foundation/files/CDiskFile.h"
#include "foundation/system/CSharedObject.h"
#include "platform/torrent/ITorrentEngine.h"
#include "tests/support/LoopbackBind.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WaitFor.h"
#include "tests/support/torrent/CLoopbackPeer.h"
#include "tests/support/torrent/TorrentTestFiles.h"

#include <gtest/gtest.h>

#include <libtorrent/bencode.hpp>
#include <libtorrent/create_torrent.hpp>
#include <libtorrent/torrent_handle.hpp>
#include <libtorrent/torrent_info.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using quenlark::test::BencodedTorrent;
using quenlark::test::CLoopbackPeer;
using quenlark::test::FreeLoopbackPort;
using quenlark::test::StoreTorrentFile;
using quenlark::test::TempDir;
using quenlark::test::WaitFor;
using quenlark::test::WritePayload;
using Clock = std::chrono::steady_clock;

// Every test here runs as on a machine with no locale set. libtorrent decides once per process,
// from LANG, whether it converts file names through the C library's locale; the variables go
// before main, so that decision is always "convert" and the engine has to cope with it.
const bool kNoLocaleVariables = [] {
    // All three are cleared because LC_ALL and LC_CTYPE take precedence over LANG for character
    // handling, so leaving any one of them set would still give the process a locale.
    for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE"})
        ::unsetenv(name);
    return true;
}();

// Reads the whole file as raw bytes. A missing file gives an empty string, which is why
// SameContent checks that both paths exist first.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SameContent(const std::string& a, const std::string& b)
{
    // Without the existence checks, two missing files would compare equal as two empty strings.
    return fs::exists(a) && fs::exists(b) && ReadAll(a) == ReadAll(b);
}

// A .torrent of 64 KiB pieces, stored in `folder` as the program keeps them.
std::string MakeTorrent(const std::string& payload, const std::string& folder, lt::create_flags_t flags = {},
                        const char* comment = "")
{
    // The 64 KiB piece size is what DownloadsASingleFileFromALoopbackSeed later expects in
    // status.pieceSize.
    return StoreTorrentFile(BencodedTorrent(payload, 64 * 1024, flags, comment), folder);
}

bool AcceptsConnections(int port)
{
    const int socketId = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = connect(socketId, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(socketId);
    return connected;
}

// The fixture loads the engine plug-in once per suite. Each test then gets a fresh engine on a
// free loopback port, saving into the torrents folder of the test's own temporary directory.
class TorrentEngineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Static, so the shared object stays loaded for the whole process and the initializer
        // taken from it stays valid in every test. If loading or the symbol lookup fails,
        // s_initialize stays null and every SetUp fails its assertion.
        static CSharedObject library;
        const std::string path = quenlark::test::ProgramFolder() + "/" + kTorrentEngineFileName;
        void* symbol = nullptr;
        if (library.Load(CDiskFile(path.c_str())) && library.GetSymbol(kTorrentEngineExportName, &symbol))
        {
            s_initialize = reinterpret_cast<TorrentEngineInitializeFn>(symbol);
        }
    }

    void SetUp() override
    {
        ASSERT_NE(s_initialize, nullptr) << "torrentengine.so not loaded";
        // StartEngine is also called by tests that destroy the engine and start another one on a
        // new port.
        StartEngine();
    }

    void StartEngine()
    {
        m_port = FreeLoopbackPort();
        // The one port is both bounds of the listen range, so the engine listens on exactly the
        // port the loopback peers dial.
        m_engine.reset(s_initialize(m_port, m_port));
        ASSERT_NE(m_engine, nullptr);
        m_engine->SetSavePath(TorrentFolder().c_str());
    }

    std::string TorrentFolder() const { return m_dir.File("torrents"); }
    std::string SeedFolder() const { return m_dir.File("seed"); }

    // keyIsHash 0 means `key` is a .torrent path and 1 means it is an info hash. On a failed
    // lookup a test failure is recorded and the zeroed status is returned.
    TorrentStatus Status(const std::string& key, int keyIsHash = 0)
    {
        TorrentStatus status{};
        EXPECT_TRUE(m_engine->GetTorrentStatus(key.c_str(), &status, keyIsHash)) << key;
        return status;
    }

    // The peer dials again now and then: the engine may not have taken the torrent up yet.
    bool DownloadFrom(CLoopbackPeer& peer, const std::string& torrentPath)
    {
        // Starting a second in the past makes the first poll dial at once. After that the peer
        // dials at most every 500 ms, until the engine reports the torrent finished or WaitFor
        // gives up.
        auto lastDial = Clock::now() - std::chrono::seconds(1);
        return WaitFor([&] {
            if (Clock::now() - lastDial >= std::chrono::milliseconds(500))
            {
                peer.Dial(m_port);
                lastDial = Clock::now();
            }
            TorrentStatus status{};
            return m_engine->GetTorrentStatus(torrentPath.c_str(), &status, 0) && status.finished != 0;
        });
    }

    std::vector<TorrentFileEntry> Files(const std::string& key, int keyIsHash = 0)
    {
        // A negative count means the key is unknown, and an empty list comes back. Otherwise
        // GetFiles takes the count as its capacity and writes back how many entries it filled,
        // which the vector is cut to.
        int count = m_engine->GetFileCount(key.c_str(), keyIsHash);
        if (count < 0)
        {
            return {};
        }
        std::vector<TorrentFileEntry> files(static_cast<std::size_t>(count));
        EXPECT_TRUE(m_engine->GetFiles(key.c_str(), files.data(), &count, keyIsHash));
        files.resize(static_cast<std::size_t>(count));
        return files;
    }

    // Shared by every test and set only in SetUpTestSuite.
    static inline TorrentEngineInitializeFn s_initialize = nullptr;
    TempDir m_dir;
    int m_port = 0;
    // Tests reset this pointer to destroy the engine, before forcing a locale or before a restart.
    std::unique_ptr<ITorrentEngine> m_engine;
};

TEST_F(TorrentEngineTest, DownloadsASingleFileFromALoopbackSeed)
{
    // 20 MiB at 64 KiB a piece is 320 pieces.
    constexpr std::size_t kSize = 20 * 1024 * 1024;
    const std::string payload = SeedFolder() + "/episode.mp3";
    WritePayload(payload, kSize, 1);
    const std::string torrent =
        MakeTorrent(payload, TorrentFolder(), lt::create_torrent::v1_only, "weekly show");
    CLoopbackPeer seed;
    seed.Add(torrent, SeedFolder());

    ASSERT_TRUE(m_engine->AddTorrent(torrent.c_str(), 0));
    EXPECT_FALSE(m_engine->WasDuplicate());
    ASSERT_TRUE(DownloadFrom(seed, torrent));
    EXPECT_TRUE(SameContent(payload, TorrentFolder() + "/episode.mp3"));

    // The buffer holds the hex hash and its terminating NUL; a capacity of 40 is refused later for
    // lacking room for the NUL.
    char hash[kTorrentInfoHashSize] = {};
    ASSERT_TRUE(m_engine->GetInfoHashOfFile(torrent.c_str(), hash, sizeof(hash)));
    // The stored .torrent's file name, without its extension, must be its info hash.
    EXPECT_EQ(fs::path(torrent).stem().string(), hash);
    const TorrentStatus status = Status(hash, 1);
    EXPECT_EQ(status.bytesTotal, kSize);
    EXPECT_EQ(status.bytesDone, kSize);
    EXPECT_EQ(status.active, 1);
    EXPECT_EQ(status.pieceSize, 64u * 1024);
    // A finished download may report either state, so both are accepted.
    EXPECT_TRUE(status.state == TorrentStateSeeding || status.state == TorrentStateFinished) << status.state;
    EXPECT_STREQ(status.infoHash, hash);
    EXPECT_STREQ(status.name, "episode.mp3");
    EXPECT_STREQ(status.comment, "weekly show");
    // GE rather than EQ lets the session count more bytes downloaded than the payload holds.
    EXPECT_GE(status.totalDownloaded, kSize);

    // Already running: refused as a duplicate.
    EXPECT_FALSE(m_engine->AddTorrent(torrent.c_str(), 0));
    EXPECT_TRUE(m_engine->WasDuplicate());

    // A single-file torrent lists one path with no folder part.
    const auto files = Files(torrent);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_STREQ(files[0].path, "episode.mp3");
    EXPECT_EQ(files[0].size, kSize);
}

TEST_F(TorrentEngineTest, DownloadsAFolderAndStillDescribesItFromTheFileAfterRemoval)
{
    const std::string folder = SeedFolder() + "/album";
    // None of the sizes is a multiple of 64 KiB, so pieces straddle file boundaries and the nested
    // extras folder must be created as well.
    WritePayload(folder + "/one.flac", 1500 * 1024 + 17, 2);
    WritePayload(folder + "/extras/two.flac", 300 * 1024 + 5, 3);
    WritePayload(folder + "/notes.txt", 999, 4);
    const std::string torrent = MakeTorrent(folder, TorrentFolder());
    CLoopbackPeer seed;
    seed.Add(torrent, SeedFolder());

    ASSERT_TRUE(m_engine->AddTorrent(torrent.c_str(), 0));
    ASSERT_TRUE(DownloadFrom(seed, torrent));
    for (const char* name : {"one.flac", "extras/two.flac", "notes.txt"})
    {
        EXPECT_TRUE(SameContent(folder + "/" + name, TorrentFolder() + "/album/" + name)) << name;
    }
    // 1,536,017 + 307,205 + 999 = 1,844,221 bytes, well inside the 32-bit field.
    const std::uint32_t total = 1500 * 1024 + 17 + 300 * 1024 + 5 + 999;
    EXPECT_EQ(Status(torrent).bytesTotal, total);

    // Let the finished torrent's resume data land, so removal has a file to clean up.
    char hash[kTorrentInfoHashSize] = {};
    ASSERT_TRUE(m_engine->GetInfoHashOfFile(torrent.c_str(), hash, sizeof(hash)));
    const std::string resume = TorrentFolder() + "/" + hash + ".resume";
    EXPECT_TRUE(WaitFor([&] { return m_engine->GetTorrentCount() == 1 && fs::exists(resume); }));

    ASSERT_TRUE(m_engine->RemoveTorrent(torrent.c_str(), 0));
    EXPECT_FALSE(m_engine->HasTorrent(torrent.c_str(), 0));
    EXPECT_FALSE(m_engine->HasTorrent(hash, 1));
    // A second removal fails because the torrent is no longer held.
    EXPECT_FALSE(m_engine->RemoveTorrent(torrent.c_str(), 0));
    EXPECT_FALSE(fs::exists(resume));

    // The download routine collects the payload's files after the removal: the path still answers.
    const auto files = Files(torrent);
    std::set<std::string> paths;
    for (const auto& entry : files)
    {
        paths.insert(entry.path);
        // Each listed size must match the downloaded file, which removal left on disk.
        EXPECT_EQ(entry.size, fs::file_size(TorrentFolder() + "/" + entry.path)) << entry.path;
    }
    EXPECT_EQ(paths, (std::set<std::string>{"album/one.flac", "album/extras/two.flac", "album/notes.txt"}));
    // With the torrent gone, the status is described from the .torrent file alone: neither active
    // nor finished, yet with the full size and the same hash.
    const TorrentStatus fromFile = Status(torrent);
    EXPECT_EQ(fromFile.active, 0);
    EXPECT_EQ(fromFile.finished, 0);
    EXPECT_EQ(fromFile.bytesTotal, total);
    EXPECT_STREQ(fromFile.infoHash, hash);
    char name[kTorrentNameSize] = {};
    EXPECT_TRUE(m_engine->GetTorrentName(torrent.c_str(), name, sizeof(name), 0));
    EXPECT_STREQ(name, "album");
    // A bare hash names nothing once the torrent is gone.
    EXPECT_EQ(m_engine->GetFileCount(hash, 1), -1);
}

TEST_F(TorrentEngineTest, PausedTorrentIsResumedByAddNotReportedAsDuplicate)
{
    WritePayload(SeedFolder() + "/show.ogg", 256 * 1024, 5);
    const std::string torrent = MakeTorrent(SeedFolder() + "/show.ogg", TorrentFolder());
    char hash[kTorrentInfoHashSize] = {};
    // The hash is read from the file before it is added, so hash keys can be used right after
    // AddTorrent.
    ASSERT_TRUE(m_engine->GetInfoHashOfFile(torrent.c_str(), hash, sizeof(hash)));

    ASSERT_TRUE(m_engine->AddTorrent(torrent.c_str(), 0));
    EXPECT_TRUE(m_engine->HasTorrent(torrent.c_str(), 0));
    EXPECT_TRUE(m_engine->HasTorrent(hash, 1));
    EXPECT_EQ(m_engine->GetTorrentCount(), 1);
    EXPECT_EQ(Status(hash, 1).active, 1);

    ASSERT_TRUE(m_engine->PauseTorrent(hash, 1));
    const TorrentStatus paused = Status(torrent);
    EXPECT_EQ(paused.active, 0);
    EXPECT_EQ(paused.finished, 0);

    // Adding a paused torrent resumes it and succeeds without counting as a duplicate; the count
    // staying at one shows that no second entry was made.
    EXPECT_TRUE(m_engine->AddTorrent(torrent.c_str(), 0));
    EXPECT_FALSE(m_engine->WasDuplicate());
    EXPECT_EQ(Status(torrent).active, 1);
    EXPECT_EQ(m_engine->GetTorrentCount(), 1);

    // Pausing by path and resuming by hash shows that both key forms reach one torrent. Once it is
    // active again, adding it is a duplicate.
    ASSERT_TRUE(m_engine->PauseTorrent(torrent.c_str(), 0));
    ASSERT_TRUE(m_engine->ResumeTorrent(hash, 1));
    EXPECT_EQ(Status(torrent).active, 1);
    EXPECT_FALSE(m_engine->AddTorrent(torrent.c_str(), 0));
    EXPECT_TRUE(m_engine->WasDuplicate());
}

TEST_F(TorrentEngineTest, UnknownOrMalformedKeysAreRefused)
{
    // A valid bencoded dictionary whose info entry is an integer: it parses, but it describes no
    // torrent.
    const std::string notATorrent = m_dir.Write("junk.torrent", "d4:infoi3ee");
    const struct
    {
        std::string key;
        int keyIsHash;
    } cases[] = {
        {"", 0},
        {m_dir.File("missing.torrent"), 0},
        {notATorrent, 0},
        {"0123456789abcdef0123456789abcdef01234567", 1}, // well formed, never added
        {"0123456789abcdef0123456789abcdef0123456", 1},  // 39 digits
        {"0123456789abcdef0123456789abcdef0123456g", 1},
    };
    // Every call must fail for every key, and WasDuplicate must stay false after each failed add.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        TorrentStatus status{};
        char name[kTorrentNameSize] = {};
        EXPECT_FALSE(m_engine->HasTorrent(c.key.c_str(), c.keyIsHash));
        EXPECT_FALSE(m_engine->GetTorrentStatus(c.key.c_str(), &status, c.keyIsHash));
        EXPECT_FALSE(m_engine->GetTorrentName(c.key.c_str(), name, sizeof(name), c.keyIsHash));
        EXPECT_EQ(m_engine->GetFileCount(c.key.c_str(), c.keyIsHash), -1);
        EXPECT_EQ(m_engine->GetPeerCount(c.key.c_str(), c.keyIsHash), -1);
        EXPECT_FALSE(m_engine->PauseTorrent(c.key.c_str(), c.keyIsHash));
        EXPECT_FALSE(m_engine->RemoveTorrent(c.key.c_str(), c.keyIsHash));
        EXPECT_FALSE(m_engine->AddTorrent(c.key.c_str(), c.keyIsHash));
        EXPECT_FALSE(m_engine->WasDuplicate());
    }
    // None of the refused adds left a torrent in the session.
    EXPECT_EQ(m_engine->GetTorrentCount(), 0);
}

// A count read earlier may have grown by the time the records are asked for.
TEST_F(TorrentEngineTest, ArrayCallsWriteNoMoreThanTheCallersCapacity)
{
    const std::string folder = SeedFolder() + "/pack";
    for (int i = 0; i < 3; ++i)
    {
        WritePayload(folder + "/part" + std::to_string(i) + ".bin", 70 * 1024, 10 + i);
    }
    const std::string packTorrent = MakeTorrent(folder, TorrentFolder());
    WritePayload(SeedFolder() + "/single.bin", 70 * 1024, 20);
    const std::string singleTorrent = MakeTorrent(SeedFolder() + "/single.bin", TorrentFolder());
    ASSERT_TRUE(m_engine->AddTorrent(packTorrent.c_str(), 0));
    ASSERT_TRUE(m_engine->AddTorrent(singleTorrent.c_str(), 0));

    // The records are filled with 0x5A first, so any byte written past the given capacity shows.
    std::vector<TorrentStatus> records(3);
    std::memset(records.data(), 0x5A, records.size() * sizeof(TorrentStatus));
    int count = 1;
    // With two torrents held and room for one record, one record is written and count reports 1,
    // not the total.
    ASSERT_TRUE(m_engine->GetAllTorrentStatus(records.data(), &count));
    EXPECT_EQ(count, 1);
    // The first byte of the second record still holds the fill byte, so nothing went past the
    // first record.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&records[1])[0], 0x5A);
    count = 3;
    ASSERT_TRUE(m_engine->GetAllTorrentStatus(records.data(), &count));
    // A capacity of 3 is more than the two torrents need, so count comes back as 2.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::set<std::string>({records[0].name, records[1].name}),
              (std::set<std::string>{"pack", "single.bin"}));

    std::vector<TorrentFileEntry> files(3);
    std::memset(files.data(), 0x5A, files.size() * sizeof(TorrentFileEntry));
    count = 2;
    ASSERT_TRUE(m_engine->GetFiles(packTorrent.c_str(), files.data(), &count, 0));
    EXPECT_EQ(count, 2);
    // The third entry keeps the fill pattern 0x5A5A5A5A in its size, so only two of the pack's
    // three files were written.
    EXPECT_EQ(files[2].size, 0x5A5A5A5Au);
    // The written entries are the pack's own files, with paths under its folder.
    EXPECT_NE(std::string(files[1].path).find("pack/part"), std::string::npos);

    // A negative capacity is refused outright.
    count = -1;
    EXPECT_FALSE(m_engine->GetFiles(packTorrent.c_str(), files.data(), &count, 0));
    char hash[kTorrentInfoHashSize] = {};
    EXPECT_FALSE(m_engine->GetInfoHashOfFile(packTorrent.c_str(), hash, 40)); // no room for the NUL
}

// Byte counts above 4 GB are clamped into the records' 32-bit fields; smaller ones stay whole. The
// .torrent describes files that never exist: their piece hashes are made up.
TEST_F(TorrentEngineTest, SizesAboveFourGigabytesAreClampedInTheRecords)
{
    constexpr std::int64_t kGiB = std::int64_t{1} << 30;
    const struct
    {
        const char* path;
        std::int64_t size;
        std::uint32_t recorded;
    } cases[] = {
        {"huge/a.bin", 5 * kGiB, 0xFFFFFFFFu},
        {"huge/b.bin", 4 * kGiB, 0xFFFFFFFFu},
        {"huge/c.bin", 4 * kGiB - 1, 0xFFFFFFFFu},
        {"huge/d.bin", 3 * kGiB, 0xC0000000u},
        {"huge/e.bin", 1000, 1000u},
    };
    lt::file_storage storage;
    for (const auto& c : cases)
    {
        storage.add_file(c.path, c.size);
    }
    // The files total 16 GiB + 999 bytes, which at 16 MiB a piece gives 1025 pieces to hash.
    lt::create_torrent maker(storage, 16 * 1024 * 1024, lt::create_torrent::v1_only);
    lt::sha1_hash hash;
    hash[0] = 1;
    // Every piece gets the same made-up hash; the test only reads sizes and piece length back and
    // never downloads the files.
    for (int piece = 0; piece < maker.num_pieces(); ++piece)
    {
        maker.set_hash(lt::piece_index_t(piece), hash);
    }
    std::vector<char> buffer;
    lt::bencode(std::back_inserter(buffer), maker.generate());
    // The .torrent is written straight into the save folder under a fixed name, not through
    // StoreTorrentFile.
    fs::create_directories(TorrentFolder());
    const std::string torrent = TorrentFolder() + "/huge.torrent";
    std::ofstream(torrent, std::ios::binary)
        .write(buffer.data(), static_cast<std::streamsize>(buffer.size()));

    // Described from the file alone, then held by the session.
    const std::vector<TorrentFileEntry> files = Files(torrent);
    ASSERT_EQ(files.size(), std::size(cases));
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        EXPECT_STREQ(files[i].path, cases[i].path);
        EXPECT_EQ(files[i].size, cases[i].recorded) << cases[i].path;
    }
    // The 16 GiB total is clamped as well, and the 16 MiB piece size comes back whole.
    EXPECT_EQ(Status(torrent).bytesTotal, 0xFFFFFFFFu);
    EXPECT_EQ(Status(torrent).pieceSize, 16u * 1024 * 1024);
    ASSERT_TRUE(m_engine->AddTorrent(torrent.c_str(), 0));
    // Polls for up to 10 seconds so the clamping is also checked once the session has taken the
    // torrent up.
    EXPECT_TRUE(WaitFor([&] { return Status(torrent).bytesTotal == 0xFFFFFFFFu; }, std::chrono::seconds(10)));
    // The fifth file, 1000 bytes, keeps its exact size after the torrent is added.
    EXPECT_EQ(Files(torrent).at(4).size, 1000u);
}

TEST_F(TorrentEngineTest, NamesAreCutOnACharacterBoundary)
{
    const std::string payload = SeedFolder() + "/\xC3\xB1\xC3\xB1\xC3\xB1.bin"; // "ñññ.bin"
    WritePayload(payload, 4096, 6);
    const std::string torrent = MakeTorrent(payload, TorrentFolder());
    // The capacity counts the NUL. Capacities 1 and 2 have no room for a whole two-byte character,
    // and 3 holds one character plus the NUL. 4 still holds only one, since a second would be cut
    // in half, and 5 holds two.
    const struct
    {
        int capacity;
        const char* expected;
    } cases[] = {
        {1, ""},
        {2, ""},
        {3, "\xC3\xB1"},
        {4, "\xC3\xB1"},
        {5, "\xC3\xB1\xC3\xB1"},
        {64, "\xC3\xB1\xC3\xB1\xC3\xB1.bin"},
    };
    for (const auto& c : cases)
    {
        // One byte past the capacity is set to '#' and must survive, which shows the call writes
        // no more than `capacity` bytes.
        std::vector<char> name(static_cast<std::size_t>(c.capacity) + 1, '#');
        ASSERT_TRUE(m_engine->GetTorrentName(torrent.c_str(), name.data(), c.capacity, 0));
        EXPECT_STREQ(name.data(), c.expected) << c.capacity;
        EXPECT_EQ(name.back(), '#') << c.capacity;
    }
}

// The host never set a locale: the process's character type is ASCII when the plug-in starts. Names
// outside ASCII in the save folder, the .torrent's path and the payload must still reach the disk
// as the UTF-8 they are. (The test's own seed shares the process, and so whatever the plug-in did
// about it.)
TEST_F(TorrentEngineTest, DownloadsNonAsciiNamesUnderTheCLocale)
{
    // The engine from SetUp is destroyed first, so that the one started next starts under the C
    // locale.
    m_engine.reset();
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    StartEngine();
    const std::string saveFolder = m_dir.File("M\xC3\xBAsica"); // "Música"
    m_engine->SetSavePath(saveFolder.c_str());

    const std::string album = "Canci\xC3\xB3n \xE6\x97\xA5"; // "Canción 日"
    // "Ñandú.ogg", "€/café.txt"
    const std::string names[] = {"\xC3\x91"
                                 "and\xC3\xBA.ogg",
                                 "\xE2\x82\xAC/caf\xC3\xA9.txt"};
    WritePayload(SeedFolder() + "/" + album + "/" + names[0], 200 * 1024 + 3, 11);
    WritePayload(SeedFolder() + "/" + album + "/" + names[1], 999, 12);
    // The .torrent is stored in the non-ASCII save folder, so its own path is outside ASCII too.
    const std::string torrent = MakeTorrent(SeedFolder() + "/" + album, saveFolder);
    CLoopbackPeer seed;
    seed.Add(torrent, SeedFolder());

    ASSERT_TRUE(m_engine->AddTorrent(torrent.c_str(), 0));
    ASSERT_TRUE(DownloadFrom(seed, torrent));
    for (const std::string& name : names)
    {
        const std::string relative = album + "/" + name;
        EXPECT_TRUE(SameContent(SeedFolder() + "/" + relative, saveFolder + "/" + relative)) << relative;
    }
    char name[kTorrentNameSize] = {};
    ASSERT_TRUE(m_engine->GetTorrentName(torrent.c_str(), name, sizeof(name), 0));
    // The name must come back as the same UTF-8 bytes it was made from.
    EXPECT_EQ(album, name);
}

TEST_F(TorrentEngineTest, ReportsAConnectedPeer)
{
    WritePayload(SeedFolder() + "/talk.mp3", 128 * 1024, 7);
    const std::string torrent = MakeTorrent(SeedFolder() + "/talk.mp3", TorrentFolder());
    ASSERT_TRUE(m_engine->AddTorrent(torrent.c_str(), 0));
    // A peer with nothing to offer keeps its connection, so it can be seen in the list.
    CLoopbackPeer peer;
    // With seed=false the peer holds no payload, and its folder is empty.
    peer.Add(torrent, m_dir.File("empty"), /*seed=*/false);
    // Dials on every poll until the engine lists at least one peer, or gives up after 10 seconds.
    ASSERT_TRUE(WaitFor(
        [&] {
            peer.Dial(m_port);
            return m_engine->GetPeerCount(torrent.c_str(), 0) >= 1;
        },
        std::chrono::seconds(10)));

    // A capacity of 2 leaves room for a second entry, so a count of 1 shows exactly one
    // connection.
    std::vector<TorrentPeerEntry> peers(2);
    int count = 2;
    ASSERT_TRUE(m_engine->GetPeers(torrent.c_str(), peers.data(), &count, 0));
    ASSERT_EQ(count, 1);
    // The address must start with the loopback address and a colon, and the status text must not
    // be empty.
    EXPECT_EQ(std::string(peers[0].address).rfind("127.0.0.1:", 0), 0u) << peers[0].address;
    EXPECT_NE(peers[0].status[0], '\0');
    // The one peer is counted once, either as a peer or as a seed.
    EXPECT_EQ(Status(torrent).peers + Status(torrent).seeds, 1u);
}

TEST_F(TorrentEngineTest, ListensOnlyOnTheConfiguredPort)
{
    // Polls, since the listen socket may open only some time after the engine starts.
    EXPECT_TRUE(WaitFor([&] { return AcceptsConnections(m_port); }, std::chrono::seconds(5)));
    const int other = FreeLoopbackPort();
    m_engine->SetListenPorts(other, other);
    EXPECT_TRUE(WaitFor([&] { return AcceptsConnections(other); }, std::chrono::seconds(5)));
    // Once the ports change, the old port must stop accepting connections, so the engine never
    // listens on both.
    EXPECT_TRUE(WaitFor([&] { return !AcceptsConnections(m_port); }, std::chrono::seconds(5)));
}

// The resume file beside the .torrent lets a restart trust what is on disk: a byte changed behind
// the engine's back goes unnoticed, which only happens when the payload is not checked again.
TEST_F(TorrentEngineTest, RestartTakesUpResumeDataWithoutCheckingThePayload)
{
    constexpr std::size_t kSize = 2 * 1024 * 1024;
    WritePayload(SeedFolder() + "/lecture.ogg", kSize, 8);
    const std::string torrent = MakeTorrent(SeedFolder() + "/lecture.ogg", TorrentFolder());
    {
        // The seed lives only inside this block, so no seed is running when the engine restarts.
        CLoopbackPeer seed;
        seed.Add(torrent, SeedFolder());
        ASSERT_TRUE(m_engine->AddTorrent(torrent.c_str(), 0));
        ASSERT_TRUE(DownloadFrom(seed, torrent));
        // The engine is destroyed before the seed; the resume file must exist after this.
        m_engine.reset();
    }
    // Same stem as the .torrent, the info hash, in the same folder: the file that removal deleted
    // in the folder test.
    const std::string resume = fs::path(torrent).replace_extension(".resume").string();
    ASSERT_TRUE(fs::exists(resume));
    {
        // Overwrites one byte in the middle of the downloaded file, in place and without changing
        // its size.
        std::fstream file(TorrentFolder() + "/lecture.ogg", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(kSize / 2);
        file.put('\x01');
    }

    // A new engine on a fresh port, saving into the same folder.
    StartEngine();
    ASSERT_TRUE(m_engine->AddTorrent(torrent.c_str(), 0));
    // Waits for the checking state to end, or gives up after 10 seconds.
    ASSERT_TRUE(
        WaitFor([&] { return Status(torrent).state != TorrentStateChecking; }, std::chrono::seconds(10)));
    const TorrentStatus status = Status(torrent);
    // Finished, with every byte done, means the changed piece was never hashed again; a full check
    // would have failed that piece and lowered bytesDone.
    EXPECT_EQ(status.finished, 1);
    EXPECT_EQ(status.bytesDone, kSize);
}

} // namespace
