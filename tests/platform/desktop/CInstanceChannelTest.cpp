/*
 * Tests CInstanceChannel, through which the first start claims a name and listens on a Unix
 * socket. Later starts send it a CInstanceRequest, either restore or a path, encoded as text. The
 * fixture gives each test its own XDG_RUNTIME_DIR in an owner-only temporary folder. The tests
 * cover the encoding round trip, the hand-over, a socket file left behind, sixteen racing claims,
 * and the fallback folder used when no runtime folder is set.
 */
#include "platform/desktop/CInstanceChannel.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;
using quenlark::test::WaitFor;

namespace
{

constexpr const char* kName = "{test-instance}";

class CInstanceChannelTest : public ::testing::Test
{
protected:
    // Owner-only, since a folder open to others is refused and Claim then gives Alone.
    void SetUp() override { chmod(m_runtime.Path().c_str(), 0700); }

    TempDir m_runtime;
    // Built after m_runtime, because members are built in declaration order, so the path already
    // exists.
    ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.Path()};
};

} // namespace

TEST(CInstanceRequestTest, EveryPathTravelsByteForByte)
{
    // 10000 characters check that the encoding has no length limit.
    const std::string longPath = "/tmp/" + std::string(10000, 'd') + "/feed.rss";
    const char* paths[] = {
        "/tmp/plain.opml",
        "/tmp/with spaces/and \"quotes\".rss",
        "/tmp/\")] tricky [open(\"x\")].torrent",
        "/tmp/K\xC3\xB6ln/\xE6\x97\xA5\xE6\x9C\xAC.opml",
        longPath.c_str(),
    };
    for (const char* path : paths)
    {
        CInstanceRequest request;
        request.restore = false;
        request.path = path;
        CInstanceRequest back;
        ASSERT_TRUE(CInstanceChannel::DecodeRequest(CInstanceChannel::EncodeRequest(request), back)) << path;
        EXPECT_FALSE(back.restore);
        EXPECT_STREQ(back.path.GetString(), path);
    }
    // A default request has restore set, since it decodes back with restore true.
    CInstanceRequest restore;
    CInstanceRequest back;
    ASSERT_TRUE(CInstanceChannel::DecodeRequest(CInstanceChannel::EncodeRequest(restore), back));
    EXPECT_TRUE(back.restore);
    // Empty text, an empty path, unbalanced brackets and anything after [restore] are all
    // rejected.
    for (const char* junk : {"", "[open(\"\")]", "[open(\"x\")", "open(\"x\")]", "[restore] "})
        EXPECT_FALSE(CInstanceChannel::DecodeRequest(junk, back)) << junk;
}

TEST_F(CInstanceChannelTest, TheFirstListensASecondHandsOverItsRequest)
{
    CInstanceChannel first;
    ASSERT_EQ(first.Claim(kName), CInstanceChannel::Role::First);
    std::mutex lock;
    std::vector<CInstanceRequest> received;
    // The callback is guarded by a mutex because the test reads received from this thread.
    ASSERT_TRUE(first.StartListening([&](const CInstanceRequest& request) {
        std::lock_guard<std::mutex> hold(lock);
        received.push_back(request);
    }));

    CInstanceChannel second;
    EXPECT_EQ(second.Claim(kName), CInstanceChannel::Role::Second);
    CInstanceRequest open;
    open.restore = false;
    open.path = "/tmp/K\xC3\xB6ln \"x\".OPML";
    EXPECT_TRUE(CInstanceChannel::SendRequest(CInstanceRequest(), kName));
    EXPECT_TRUE(CInstanceChannel::SendRequest(open, kName));

    // Read with no wait, so each SendRequest must have been handled by the listener before it
    // returned, in the order sent.
    std::lock_guard<std::mutex> hold(lock);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[0].restore);
    EXPECT_FALSE(received[1].restore);
    EXPECT_STREQ(received[1].path.GetString(), "/tmp/K\xC3\xB6ln \"x\".OPML");
}

TEST_F(CInstanceChannelTest, ASocketLeftByACrashIsReplacedAndNobodyAnswersOnceTheFirstHasGone)
{
    // A socket file nobody listens on, as a killed instance leaves it.
    const CUtf8String path = CInstanceChannel::GetSocketPath(kName);
    {
        // Bound but never listening, then closed, so the socket file stays at the path.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying at most size - 1 bytes keeps the zeroed last byte as the terminator.
        std::strncpy(address.sun_path, path.GetString(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        close(fd);
    }
    ASSERT_TRUE(std::filesystem::exists(path.GetString()));
    {
        CInstanceChannel first;
        // Nobody answers on the stale file, so Claim must still give First.
        ASSERT_EQ(first.Claim(kName), CInstanceChannel::Role::First);
        std::atomic<int> requests{0};
        first.StartListening([&](const CInstanceRequest&) { ++requests; });
        EXPECT_TRUE(CInstanceChannel::SendRequest(CInstanceRequest(), kName));
        EXPECT_EQ(requests.load(), 1);
    }
    // Gone: a later start is the first again, and a hand-over finds nobody.
    EXPECT_FALSE(CInstanceChannel::SendRequest(CInstanceRequest(), kName, 200));
    // first was destroyed at the brace above, which frees the name for a new claim.
    CInstanceChannel next;
    EXPECT_EQ(next.Claim(kName), CInstanceChannel::Role::First);
}

TEST_F(CInstanceChannelTest, OfManyStartsAtOnceExactlyOneIsFirst)
{
    constexpr int kStarts = 16;
    // The channels are made before the threads, and the go flag releases all threads at once so
    // the claims race.
    std::vector<std::unique_ptr<CInstanceChannel>> channels(kStarts);
    std::vector<CInstanceChannel::Role> roles(kStarts);
    std::vector<std::thread> starts;
    std::atomic<bool> go{false};
    for (int n = 0; n < kStarts; ++n)
    {
        channels[static_cast<std::size_t>(n)] = std::make_unique<CInstanceChannel>();
        starts.emplace_back([&, n]() {
            while (!go)
                std::this_thread::yield();
            roles[static_cast<std::size_t>(n)] = channels[static_cast<std::size_t>(n)]->Claim(kName);
        });
    }
    go = true;
    for (std::thread& start : starts)
        start.join();
    // One First and fifteen Second leave no room for Alone.
    EXPECT_EQ(std::count(roles.begin(), roles.end(), CInstanceChannel::Role::First), 1);
    EXPECT_EQ(std::count(roles.begin(), roles.end(), CInstanceChannel::Role::Second), kStarts - 1);
}

TEST(CInstanceChannelFolderTest, WithoutARuntimeFolderAPrivateOneIsUsedNeverSomeoneElses)
{
    TempDir temp;
    // With XDG_RUNTIME_DIR unset, GetChannelFolder must give a folder that it made with mode 0700.
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv tmpdir("TMPDIR", temp.Path());
    const CUtf8String folder = CInstanceChannel::GetChannelFolder();
    ASSERT_FALSE(folder.IsEmpty());
    struct stat info
    {
    };
    ASSERT_EQ(stat(folder.GetString(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder of that name open to others is refused.
    chmod(folder.GetString(), 0777);
    // Once opened to all, the same folder is refused: GetChannelFolder returns empty and Claim
    // gives Alone.
    EXPECT_TRUE(CInstanceChannel::GetChannelFolder().IsEmpty());
    CInstanceChannel channel;
    EXPECT_EQ(channel.Claim(kName), CInstanceChannel::Role::Alone);
}
