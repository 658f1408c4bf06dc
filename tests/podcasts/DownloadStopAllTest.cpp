/*
 * Checks that StopAll ends a StartAll run that is waiting for a free slot. The thread limit is 1,
 * and a test server streams both files in 10-byte chunks every 20 ms without end, so the first
 * transfer runs until stopped and the second waits. StartAll runs on its own thread. Once the
 * first file is requested, StopAll must end the run, let the workers finish and make the server
 * see the client drop. The second file must never be fetched, no item may be left Stopped, and a
 * later StartItem is refused.
 */
#include "downloads/IDownloadTimerPort.h"
#include "foundation/messaging/IFrameMessagePort.h"
#include "podcasts/CDownloadManager.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using quenlark::test::HttpTestServer;
using quenlark::test::WaitFor;

namespace
{

// Accepts every message, and returns the requested id as each timer handle, so a run can proceed
// without any window.
class NullWindow : public IFrameMessagePort, public IDownloadTimerPort
{
public:
    bool Post(unsigned, std::intptr_t, const CUtf8String&) override { return true; }
    unsigned long SetTimer(unsigned id, unsigned long) override { return id; }
    bool KillTimer(unsigned) override { return true; }
};

class DownloadStopAllTest : public quenlark::test::ListDatabaseTest
{
};

} // namespace

// Closing the program stops a download run that waits for a slot: it starts nothing more, and the
// running transfer stops, so the queue can be destroyed with no thread left on it.
TEST_F(DownloadStopAllTest, AWaitingRunStartsNothingMoreAndTheRunningTransferStops)
{
    CDownloadSettings settings = GetConfig()->GetDownloadSettings();
    settings.nMinFreeSpace = 0;
    settings.nMaxDownloadingThreads = 1;
    GetConfig()->SetDownloadSettings(settings);

    HttpTestServer server;
    std::atomic<bool> disconnected{false};
    for (const char* path : {"/first.mp3", "/second.mp3"})
        server.Get(path, [&disconnected](const httplib::Request&, httplib::Response& response) {
            // The provider never ends the stream itself, so only a stop from the client ends this
            // transfer.
            response.set_chunked_content_provider(
                "audio/mpeg", [&disconnected](std::size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    // The write fails once the client has disconnected, which is recorded for the
                    // test.
                    if (!sink.write("0123456789", 10))
                    {
                        disconnected = true;
                        return false;
                    }
                    return true;
                });
        });

    CDownloadManager manager(nullptr);
    for (const char* path : {"/first.mp3", "/second.mp3"})
    {
        CTransferItem item(0, CTransferItem::kMediaAudio, "Show", "default.mdb", "http://127.0.0.1:1/rss",
                           (std::string("http://127.0.0.1:1/items") + path).c_str(),
                           server.Url(path).c_str());
        item.SetExpectedSize(1000000); // no header request first
        ASSERT_TRUE(manager.AddItem(item));
    }
    NullWindow window;
    std::atomic<bool> runEnded{false};
    // StartAll blocks until the run ends, so it runs on its own thread, and runEnded shows when it
    // returned.
    std::thread run([&]() {
        long timer = 0;
        manager.StartAll(&window, &window, timer);
        runEnded = true;
    });
    // The stop comes only after the first transfer has started; the result is checked after the
    // join.
    const bool started = WaitFor([&] { return server.HitCount("/first.mp3") == 1; });

    manager.StopAll();
    EXPECT_TRUE(WaitFor([&] { return runEnded.load(); }, std::chrono::seconds(10)));
    run.join();
    EXPECT_TRUE(started);
    // All workers finish within 5000 ms, so the manager can be destroyed with no thread left on
    // it.
    EXPECT_TRUE(manager.WaitForWorkers(5000));
    EXPECT_TRUE(WaitFor([&] { return disconnected.load(); }));
    // The run was waiting for the single slot when stopped, so the second file was never
    // requested.
    EXPECT_EQ(server.HitCount("/second.mp3"), 0u);
    for (const CTransferItem& item : manager.GetItems())
        EXPECT_NE(item.GetState(), TransferStopped) << "the queue resumes at the next start";
    CTransferItem late(0, CTransferItem::kMediaAudio, "Show", "default.mdb", "http://127.0.0.1:1/rss",
                       "http://127.0.0.1:1/items/late", server.Url("/second.mp3").c_str());
    // After StopAll a new item is not started.
    EXPECT_FALSE(manager.StartItem(late));
}
