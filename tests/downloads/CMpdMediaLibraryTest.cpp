/*
 * Tests the MPD-backed media library. MapPath turns a file path into a URI relative to the music
 * folder. The availability check and the library player must give up on servers that never answer.
 * One test runs a real mpd through MpdTestServer to check the playlist that the player keeps
 * there. The server's location comes either from the MPD_HOST and MPD_PORT variables, set with
 * ScopedEnv, or from the constructor, and CSilentListener supplies a port whose connections
 * complete but never receive a greeting.
 */
#include "downloads/CMpdMediaLibrary.h"

#include "downloads/CLibraryPlayer.h"
#include "downloads/LibraryPlayerCheck.h"
#include "foundation/system/CSysProcess.h"
#include "tests/support/MpdTestServer.h"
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

using quenlark::test::MpdTestServer;
using quenlark::test::ReadFileText;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

namespace
{

// Resolves symbolic links so the expected folder matches its resolved form; if realpath fails, the
// path comes back unchanged.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// A loopback port that takes connections (the kernel completes them) but never says a word.
class CSilentListener
{
public:
    // The zeroed address asks for port 0, so the kernel picks a free port, which getsockname reads
    // back; if any step fails, m_port stays 0, and the test asserts against that.
    CSilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Nothing ever calls accept: the kernel queues connections up to the backlog of 4, and a
        // client then waits for a greeting that never arrives.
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

} // namespace

TEST(CMpdMediaLibraryTest, MapsPathsIntoTheMusicFolderOnly)
{
    TempDir dir;
    const std::string music = RealPath(dir.Path()) + "/music";
    CMpdMediaLibrary library("unused", 0, music.c_str());
    // Mapped paths become relative URIs with spaces, quotes, backslashes and brackets kept. ".."
    // is resolved before the check, so x/../b.mp3 maps to b.mp3 while ../secret.mp3 falls outside.
    // music2 shares the folder's prefix without being inside it. The folder itself names no file.
    // A newline is refused because it would split the argument into a second line such as
    // listplaylists.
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
        // The URI is checked only for mapped paths; these cases do not fix its value after a
        // refusal.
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
    // The missing socket path fails at once, while the silent port accepts the connection, so only
    // a time-out can end the wait there.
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
        // An empty port leaves MPD_PORT unset instead of setting it to an empty value.
        ScopedEnv port("MPD_PORT", c.port.empty() ? std::nullopt : std::optional<std::string>(c.port));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(IsLibraryPlayerAvailable());
        // Four seconds bounds the whole availability check, whatever time-out it uses inside.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));

        // Built while the variables are set, the player must also end up unconnected and carry an
        // error text.
        CLibraryPlayer player(std::make_unique<CMpdMediaLibrary>());
        EXPECT_FALSE(player.IsConnected());
        EXPECT_FALSE(player.GetErrorText().IsEmpty());
    }
}

// The one test against a real server: the player's playlist as MPD stores it.
TEST(CMpdMediaLibraryTest, KeepsThePlayersPlaylistInARunningServer)
{
    if (!quenlark::test::MpdInstalled())
        GTEST_SKIP() << "the mpd program is not installed";
    TempDir dir;
    const std::string music = RealPath(dir.Path()) + "/music";
    // Writing the .keep files creates the music/pod cast and outside folders.
    dir.Write("music/pod cast/.keep", "");
    dir.Write("outside/.keep", "");
    // The library must pass this name's quotes, backslash and brackets through as part of one
    // path.
    const std::string quoted = music + "/pod cast/ep \"1\" \\ [x].wav";
    ASSERT_TRUE(quenlark::test::WriteWave(quoted));
    ASSERT_TRUE(quenlark::test::WriteWave(music + "/old.wav"));
    // A playlist of an earlier run, which the player empties.
    dir.Write("playlists/Quenlark.m3u", "old.wav\n");

    MpdTestServer server(dir);
    // If the server never answers, its log is printed with the failure.
    ASSERT_TRUE(server.WaitUntilAnswering()) << ReadFileText(dir.File("mpd.log"));
    {
        ScopedEnv host("MPD_HOST", server.Socket());
        // Here the availability check finds the server through MPD_HOST alone.
        EXPECT_TRUE(IsLibraryPlayerAvailable());
    }

    auto owned = std::make_unique<CMpdMediaLibrary>(server.Socket(), 0);
    // A raw pointer is kept before ownership moves into the player, so the test can still query
    // the library the player uses.
    CMpdMediaLibrary* library = owned.get();
    CLibraryPlayer player(std::move(owned));
    ASSERT_TRUE(player.IsConnected()) << player.GetErrorText().GetString();
    EXPECT_EQ(music, library->GetMusicFolder().GetString())
        << "a local client learns the folder from the server";
    // Connecting emptied the playlist left from the earlier run, which is why old.wav is no longer
    // in it.
    EXPECT_EQ("", ReadFileText(dir.File("playlists/Quenlark.m3u")));
    EXPECT_FALSE(player.ContainsTrack((music + "/old.wav").c_str()));

    // Written after the server's start: it is scanned before it is added.
    const std::string late = music + "/late; rm -rf x.wav";
    ASSERT_TRUE(quenlark::test::WriteWave(late));
    const std::string outside = dir.File("outside/away.wav");
    ASSERT_TRUE(quenlark::test::WriteWave(outside));
    const std::string broken = music + "/two\nlines.wav";
    ASSERT_TRUE(quenlark::test::WriteWave(broken));

    // Four tracks go in: two inside the folder, one outside it and one whose name holds a newline;
    // the last two are refused.
    for (const std::string& path : {quoted, late, outside, broken})
        player.AddTrack(path.c_str());
    EXPECT_TRUE(player.ContainsTrack(quoted.c_str())) << player.GetErrorText().GetString();
    EXPECT_TRUE(player.ContainsTrack(late.c_str())) << player.GetErrorText().GetString();
    EXPECT_FALSE(player.ContainsTrack(outside.c_str()));
    EXPECT_FALSE(player.ContainsTrack(broken.c_str()));
    EXPECT_FALSE(player.Commit()) << "two tracks were refused";
    // Only the outside track gets its own line in the error text, followed by the count of refused
    // tracks out of all added.
    EXPECT_EQ("\"" + outside + "\" is not inside the MPD server's music folder \"" + music +
                  "\"\n2 of 4 episodes were not added",
              player.GetErrorText().GetString());
    // The stored playlist holds the two accepted tracks as paths relative to the music folder, in
    // the order they were added.
    EXPECT_EQ("pod cast/ep \"1\" \\ [x].wav\nlate; rm -rf x.wav\n",
              ReadFileText(dir.File("playlists/Quenlark.m3u")));

    // The server still takes commands: no argument broke the protocol.
    std::vector<CUtf8String> found;
    // A successful query after those arguments shows the connection still answers commands.
    EXPECT_TRUE(library->FindPlaylists("Quenlark", found));
    EXPECT_EQ(1u, found.size());
}
