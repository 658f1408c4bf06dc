#include "downloads/CMpdMediaLibrary.h"

#include "downloads/CLibraryPlayer.h"
#include "downloads/LibraryPlayerCheck.h"
#include "foundation/system/CSysProcess.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using quenlark::test::ReadFileText;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

namespace
{

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// A loopback port that takes connections (the kernel completes them) but never says a word.
class CSilentListener
{
public:
    CSilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_fd, 4) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~CSilentListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    unsigned Port() const { return m_port; }

private:
    int m_fd = -1;
    unsigned m_port = 0;
};

// A tiny valid WAV file, so that the server's scan takes it into its library.
void WriteWave(const std::string& path)
{
    const std::uint32_t dataSize = 1600;
    std::string bytes = "RIFF";
    auto put32 = [&bytes](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    auto put16 = [&bytes](std::uint16_t value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    };
    put32(36 + dataSize);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1);     // PCM
    put16(1);     // mono
    put32(8000);  // samples per second
    put32(16000); // bytes per second
    put16(2);
    put16(16);
    bytes += "data";
    put32(dataSize);
    bytes.append(dataSize, '\0');
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

bool ProgramOnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

// An MPD server of the test's own on a unix socket in a temporary folder; stopped with the object.
class CTestMpdServer
{
public:
    explicit CTestMpdServer(const TempDir& dir) : m_socket(dir.File("mpd.sock"))
    {
        std::ostringstream conf;
        conf << "music_directory \"" << dir.File("music") << "\"\n"
             << "playlist_directory \"" << dir.File("playlists") << "\"\n"
             << "db_file \"" << dir.File("database") << "\"\n"
             << "log_file \"" << dir.File("mpd.log") << "\"\n"
             << "bind_to_address \"" << m_socket << "\"\n"
             << "zeroconf_enabled \"no\"\n"
             << "audio_output {\n  type \"null\"\n  name \"silence\"\n}\n";
        m_process = LaunchDetached({"mpd", "--no-daemon", dir.Write("mpd.conf", conf.str())});
    }
    ~CTestMpdServer()
    {
        if (m_process <= 0)
            return;
        KillProcess(m_process);
        for (int i = 0; i < 200 && IsProcessRunning(m_process); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool WaitUntilAnswering() const
    {
        for (int i = 0; i < 200 && m_process > 0; ++i)
        {
            if (CMpdMediaLibrary(m_socket, 0).Open())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    const std::string& Socket() const { return m_socket; }

private:
    std::string m_socket;
    pid_t m_process = 0;
};

} // namespace

TEST(CMpdMediaLibraryTest, MapsPathsIntoTheMusicFolderOnly)
{
    TempDir dir;
    const std::string music = RealPath(dir.Path()) + "/music";
    CMpdMediaLibrary library("unused", 0, music.c_str());
    const struct
    {
        std::string path;
        bool mapped;
        std::string uri;
    } cases[] = {
        {music + "/a.mp3", true, "a.mp3"},
        {music + "/pod cast/ep \"1\" \\ [x].mp3", true, "pod cast/ep \"1\" \\ [x].mp3"},
        {music + "/x/../b.mp3", true, "b.mp3"},
        {music + "2/a.mp3", false, ""},
        {music, false, ""},
        {music + "/../secret.mp3", false, ""},
        {"/etc/passwd", false, ""},
        {music + "/a\nlistplaylists", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases)
    {
        CUtf8String uri;
        EXPECT_EQ(c.mapped, library.MapPath(c.path.c_str(), uri)) << c.path;
        if (c.mapped)
        {
            EXPECT_EQ(c.uri, uri.GetString()) << c.path;
        }
    }
}

TEST(CMpdMediaLibraryTest, AnUnansweringServerCountsAsUnavailableWithinTheTimeOut)
{
    TempDir dir;
    CSilentListener silent;
    ASSERT_NE(0u, silent.Port());
    const struct
    {
        const char* name;
        std::string host;
        std::string port;
    } cases[] = {
        {"nothing listens on the socket", dir.File("none.sock"), ""},
        {"the server never greets", "127.0.0.1", std::to_string(silent.Port())},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedEnv host("MPD_HOST", c.host);
        ScopedEnv port("MPD_PORT", c.port.empty() ? std::nullopt : std::optional<std::string>(c.port));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(IsLibraryPlayerAvailable());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));

        CLibraryPlayer player(std::make_unique<CMpdMediaLibrary>());
        EXPECT_FALSE(player.IsConnected());
        EXPECT_FALSE(player.GetErrorText().IsEmpty());
    }
}

// The one test against a real server: the player's playlist as MPD stores it.
TEST(CMpdMediaLibraryTest, KeepsThePlayersPlaylistInARunningServer)
{
    if (!ProgramOnPath("mpd"))
        GTEST_SKIP() << "the mpd program is not installed";
    TempDir dir;
    const std::string music = RealPath(dir.Path()) + "/music";
    dir.Write("music/pod cast/.keep", "");
    dir.Write("outside/.keep", "");
    const std::string quoted = music + "/pod cast/ep \"1\" \\ [x].wav";
    WriteWave(quoted);
    WriteWave(music + "/old.wav");
    // A playlist of an earlier run, which the player empties.
    dir.Write("playlists/Quenlark.m3u", "old.wav\n");

    CTestMpdServer server(dir);
    ASSERT_TRUE(server.WaitUntilAnswering()) << ReadFileText(dir.File("mpd.log"));
    {
        ScopedEnv host("MPD_HOST", server.Socket());
        EXPECT_TRUE(IsLibraryPlayerAvailable());
    }

    auto owned = std::make_unique<CMpdMediaLibrary>(server.Socket(), 0);
    CMpdMediaLibrary* library = owned.get();
    CLibraryPlayer player(std::move(owned));
    ASSERT_TRUE(player.IsConnected()) << player.GetErrorText().GetString();
    EXPECT_EQ(music, library->GetMusicFolder().GetString())
        << "a local client learns the folder from the server";
    EXPECT_EQ("", ReadFileText(dir.File("playlists/Quenlark.m3u")));
    EXPECT_FALSE(player.ContainsTrack((music + "/old.wav").c_str()));

    // Written after the server's start: it is scanned before it is added.
    const std::string late = music + "/late; rm -rf x.wav";
    WriteWave(late);
    const std::string outside = dir.File("outside/away.wav");
    WriteWave(outside);
    const std::string broken = music + "/two\nlines.wav";
    WriteWave(broken);

    for (const std::string& path : {quoted, late, outside, broken})
        player.AddTrack(path.c_str());
    EXPECT_TRUE(player.ContainsTrack(quoted.c_str())) << player.GetErrorText().GetString();
    EXPECT_TRUE(player.ContainsTrack(late.c_str())) << player.GetErrorText().GetString();
    EXPECT_FALSE(player.ContainsTrack(outside.c_str()));
    EXPECT_FALSE(player.ContainsTrack(broken.c_str()));
    EXPECT_TRUE(player.Commit());
    EXPECT_EQ("pod cast/ep \"1\" \\ [x].wav\nlate; rm -rf x.wav\n",
              ReadFileText(dir.File("playlists/Quenlark.m3u")));

    // The server still takes commands: no argument broke the protocol.
    std::vector<CUtf8String> found;
    EXPECT_TRUE(library->FindPlaylists("Quenlark", found));
    EXPECT_EQ(1u, found.size());
}
