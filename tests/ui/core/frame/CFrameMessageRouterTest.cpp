/*
 * Tests CFrameMessageRouter against fixed message numbers and across threads. A private UiThread
 * owns a router and stands in for a window's message loop: the router's wake callback wakes it,
 * and it then runs queued test jobs and drains the router. Posts from other threads must reach
 * handlers on that thread in each poster's order, and a send must return the handler's result.
 * Closing the router must release a waiting sender with 0 and refuse later posts and sends.
 */
#include "ui/core/frame/CFrameMessageRouter.h"

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using quenlark::test::WaitFor;

namespace
{

// A UI thread of the test's own: it owns the router and drains it whenever the router wakes it.
class UiThread
{
public:
    // The router is built on the new thread, so that thread owns it; the constructor returns only
    // once the thread has published the router's address under the lock.
    UiThread()
    {
        m_thread = std::thread([this]() {
            CFrameMessageRouter router;
            // The wake callback takes the same lock as the loop, which is why the loop must not
            // hold that lock while draining.
            router.SetWake([this]() {
                std::lock_guard<std::mutex> hold(m_lock);
                m_wakes++;
                m_woken.notify_all();
            });
            {
                std::lock_guard<std::mutex> hold(m_lock);
                m_router = &router;
                m_ready.notify_all();
            }
            std::unique_lock<std::mutex> hold(m_lock);
            while (!m_stop)
            {
                // Wakes are counted rather than flagged, so a wake that arrives while the loop is
                // draining raises m_wakes above m_handledWakes and is not lost.
                m_woken.wait(hold, [this] { return m_stop || m_wakes > m_handledWakes || !m_work.empty(); });
                m_handledWakes = m_wakes;
                std::vector<std::function<void(CFrameMessageRouter&)>> work;
                // Swapping the queue out lets other threads queue new jobs while these run.
                work.swap(m_work);
                // The lock is released before jobs run and the router drains, since a handler may
                // post, which calls the wake callback, and that callback needs the lock.
                hold.unlock();
                for (auto& job : work)
                    job(router);
                router.Drain();
                hold.lock();
            }
            // The loop leaves with the lock held, so clearing the pointer is guarded; the router
            // itself is destroyed when the lambda returns.
            m_router = nullptr;
        });
        std::unique_lock<std::mutex> hold(m_lock);
        m_ready.wait(hold, [this] { return m_router != nullptr; });
    }

    // Setting stop and notifying under the lock ensures the loop sees the flag on its next wait
    // check, so the join can finish.
    ~UiThread()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
            m_woken.notify_all();
        }
        m_thread.join();
    }

    // Valid from construction until the destructor stops the thread.
    CFrameMessageRouter& Router() { return *m_router; }
    std::thread::id Id() const { return m_thread.get_id(); }

    // Runs `job` on the UI thread and waits for it.
    void Run(std::function<void(CFrameMessageRouter&)> job)
    {
        std::atomic<bool> done{false};
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // The wrapper sets done after the job has run, and the caller polls that flag rather
            // than waiting on the lock.
            m_work.push_back([&](CFrameMessageRouter& router) {
                job(router);
                done = true;
            });
            m_woken.notify_all();
        }
        ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    }

private:
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::condition_variable m_woken;
    CFrameMessageRouter* m_router = nullptr;
    int m_wakes = 0;
    int m_handledWakes = 0;
    bool m_stop = false;
    std::vector<std::function<void(CFrameMessageRouter&)>> m_work;
};

} // namespace

// The numbers are fixed by the frame's message table; peers and the single-instance hand-over
// rely on them.
TEST(CFrameMessageRouterTest, MessageNumbersAreTheTablesNumbers)
{
    using namespace FrameMessages;
    // Each key is the header's constant, and each value is the number it must have.
    const std::map<unsigned, unsigned> numbers = {
        {WM_APP_OPEN_ITEM, 0x7FFE},
        {WM_APP_FEED_REFRESHED, 0x7FFF},
        {WM_APP_ADD_SUBSCRIPTION_TO_LIST, 0x8001},
        {WM_APP_TREE_DBLCLK, 0x8005},
        {WM_APP_TREE_SELCHANGED, 0x8007},
        {WM_APP_REFRESH_CHANNEL, 0x8009},
        {WM_APP_UNSUBSCRIBE, 0x800A},
        {WM_APP_CHANNEL_PROPERTIES, 0x800B},
        {WM_APP_ITEM_CLICKED, 0x800C},
        {WM_APP_TREE_RENAMED, 0x800D},
        {WM_APP_MARK_ALL_READ, 0x800E},
        {WM_APP_NEW_CHANNEL, 0x800F},
        {WM_APP_NEW_FOLDER, 0x8010},
        {WM_APP_ITEM_KEYDOWN, 0x8012},
        {WM_APP_ADD_NEW_LIST, 0x8013},
        {WM_APP_REMOVE_LIST, 0x8014},
        {WM_APP_COMPACT_LIST, 0x8015},
        {WM_APP_OPEN_LIST, 0x8016},
        {WM_APP_FIND, 0x801A},
        {WM_APP_REMOVE_OUTDATED, 0x801C},
        {WM_APP_NEW_ARRIVALS, 0x801D},
        {WM_APP_MOVE_CHANNEL, 0x801F},
        {WM_APP_SETTINGS_CHANGED, 0x8020},
        {WM_APP_DELETE_ITEM, 0x8021},
        {WM_APP_ARCHIVE_ITEM, 0x8022},
        {WM_APP_DOWNLOAD_ATTACHMENT_NOW, 0x8023},
        {WM_APP_DOWNLOAD_ATTACHMENT_LATER, 0x8024},
        {WM_APP_RESTORE_WINDOW, 0x8025},
        {WM_APP_NEW_WATCH, 0x8026},
        {WM_APP_REFRESH_WATCH, 0x8027},
        {WM_APP_WATCH_PROPERTIES, 0x8028},
        {WM_APP_SUBSCRIBE_URL, 0x8029},
        {WM_APP_VIEW_SOURCE, 0x802A},
        {WM_APP_LIST_EXPANDING, 0x802B},
        {WM_APP_STATUS_TEXT, 0x802D},
        {WM_APP_BROWSE_TORRENT_FILE, 0x802E},
        {WM_APP_OPEN_RSS_FILE, 0x802F},
        {WM_APP_OPEN_OPML_FILE, 0x8030},
        {WM_APP_OPEN_TORRENT_FILE, 0x8031},
        {WM_APP_PAGE_FEEDS, 0x8032},
        {WM_APP_STATUS_IDLE, 0x8034},
        {WM_APP_EDIT_PERSONAL_SETTINGS, 0x8035},
        {WM_APP_VERSION_CHECKED, 0x803C},
        {WM_APP_OPEN_DIRECTORY_COLLECTION, 0x8045},
        {WM_APP_ADD_DIRECTORY_SERVICE, 0x8046},
        {WM_APP_DIRECTORY_SAVED, 0x8047},
        {WM_APP_REFRESH_DIRECTORY, 0x8048},
    };
    // 47 messages, each number once: a duplicate or a typo in the header would collapse the map.
    EXPECT_EQ(numbers.size(), 47u);
    for (const auto& entry : numbers)
        EXPECT_EQ(entry.first, entry.second) << std::hex << entry.second;

    // Every one of them reaches its handler with its own number.
    CFrameMessageRouter router;
    std::vector<unsigned> seen;
    // Each handler returns its message plus one, so a result shows which handler ran.
    for (const auto& entry : numbers)
        router.Register(entry.first, [&seen](const CFrameCall& call) -> std::intptr_t {
            seen.push_back(call.message);
            return static_cast<std::intptr_t>(call.message) + 1;
        });
    for (const auto& entry : numbers)
        EXPECT_EQ(router.Send(entry.first), static_cast<std::intptr_t>(entry.second) + 1);
    EXPECT_EQ(seen.size(), numbers.size());
}

TEST(CFrameMessageRouterTest, PostsFromEightThreadsArriveOnTheUiThreadInEachThreadsOrder)
{
    UiThread ui;
    // 8 threads of 500 posts give 4000 messages to wait for.
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    std::map<std::intptr_t, std::vector<std::string>> received;
    std::atomic<int> count{0};
    std::atomic<bool> offThread{false};
    ui.Run([&](CFrameMessageRouter& router) {
        // Registration runs on the UI thread through Run, where the router is used. The handler
        // flags any call made off that thread and files each text under the poster's index, which
        // travels as wParam.
        router.Register(FrameMessages::WM_APP_STATUS_TEXT, [&](const CFrameCall& call) -> std::intptr_t {
            if (std::this_thread::get_id() != ui.Id())
                offThread = true;
            received[call.wParam].emplace_back(call.text.GetString());
            ++count;
            return 0;
        });
    });

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
    {
        posters.emplace_back([&ui, t]() {
            for (int n = 0; n < kPerThread; ++n)
            {
                // The text is the poster's own and goes away at once: the message must own a copy.
                CUtf8String text;
                text << "thread " << t << " message " << n;
                ui.Router().Post(FrameMessages::WM_APP_STATUS_TEXT, t, text);
            }
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    ASSERT_TRUE(WaitFor([&] { return count.load() == kThreads * kPerThread; }));

    EXPECT_FALSE(offThread.load());
    // The results are read on the UI thread, the only thread that wrote them.
    ui.Run([&](CFrameMessageRouter&) {
        ASSERT_EQ(received.size(), static_cast<std::size_t>(kThreads));
        for (const auto& [thread, texts] : received)
        {
            ASSERT_EQ(texts.size(), static_cast<std::size_t>(kPerThread));
            for (int n = 0; n < kPerThread; ++n)
                EXPECT_EQ(texts[static_cast<std::size_t>(n)],
                          "thread " + std::to_string(thread) + " message " + std::to_string(n));
        }
    });
}

TEST(CFrameMessageRouterTest, SendFromAnotherThreadRunsOnTheUiThreadAndReturnsItsResult)
{
    UiThread ui;
    std::thread::id handledOn;
    ui.Run([&](CFrameMessageRouter& router) {
        router.Register(FrameMessages::WM_APP_FIND, [&](const CFrameCall& call) -> std::intptr_t {
            handledOn = std::this_thread::get_id();
            // The sender's arguments give 20 × 2 + 1 + 3, the length of "abc", which is the
            // expected 44.
            return call.wParam * 2 + call.lParam + static_cast<std::intptr_t>(call.text.GetLength());
        });
    });
    std::intptr_t result = 0;
    std::thread sender([&]() { result = ui.Router().Send(FrameMessages::WM_APP_FIND, 20, 1, "abc"); });
    sender.join();
    EXPECT_EQ(result, 44);
    EXPECT_EQ(handledOn, ui.Id());
}

TEST(CFrameMessageRouterTest, UnhandledMessagesAreIgnoredAndCloseReleasesWaitingSenders)
{
    UiThread ui;
    // No handler is registered for this message yet, so Send returns 0.
    EXPECT_EQ(ui.Router().Send(FrameMessages::WM_APP_OPEN_ITEM, 1, 2, "x"), 0);

    // A handler that blocks the UI thread until the router is closed: the sender waiting for it
    // must get its 0 from Close instead of hanging.
    std::atomic<bool> inHandler{false};
    std::atomic<bool> release{false};
    ui.Run([&](CFrameMessageRouter& router) {
        router.Register(FrameMessages::WM_APP_SUBSCRIBE_URL, [&](const CFrameCall&) -> std::intptr_t {
            inHandler = true;
            while (!release)
                std::this_thread::yield();
            return 7;
        });
        router.Register(FrameMessages::WM_APP_VIEW_SOURCE,
                        [](const CFrameCall&) -> std::intptr_t { return 9; });
    });
    // Post returns without waiting, so the blocker thread ends at once while the UI thread enters
    // the spinning handler.
    std::thread blocker([&]() { ui.Router().Post(FrameMessages::WM_APP_SUBSCRIBE_URL); });
    blocker.join();
    ASSERT_TRUE(WaitFor([&] { return inHandler.load(); }));

    std::intptr_t waited = -1;
    std::thread sender([&]() { waited = ui.Router().Send(FrameMessages::WM_APP_VIEW_SOURCE); });
    // A pending count of 1 means the sender's message is queued behind the busy handler.
    ASSERT_TRUE(WaitFor([&] { return ui.Router().GetPendingCount() == 1; }));
    ui.Router().Close();
    sender.join();
    EXPECT_EQ(waited, 0);
    // Once closed, the router refuses new posts.
    EXPECT_FALSE(ui.Router().Post(FrameMessages::WM_APP_STATUS_IDLE));
    // Releasing the handler frees the UI thread to run the final job.
    release = true;
    // A closed router runs no handler, not even for a send on the UI thread.
    ui.Run([](CFrameMessageRouter& router) { EXPECT_EQ(router.Send(FrameMessages::WM_APP_VIEW_SOURCE), 0); });
}
