// The work queue of the item list: jobs in order away from the UI thread, their follow-ups on it,
// and what closing leaves undone.

#include "ui/core/frame/CFrameWorkQueue.h"

#include "tests/support/WaitFor.h"
#include "ui/core/frame/CFrameMessageRouter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace quenlark::test;

namespace
{

// Fixture whose router stands in for the UI thread: follow-ups handed to it run only when the test
// thread drains it, so the test thread plays the UI thread.
class CFrameWorkQueueTest : public ::testing::Test
{
protected:
    // Each follow-up a job returns goes to the router's CallOnUiThread, so none runs until Drain
    // is called on the test thread.
    CFrameWorkQueue::UiCall ToUi()
    {
        return [this](CFrameWorkQueue::FollowUp followUp) {
            return m_router.CallOnUiThread(std::move(followUp));
        };
    }

    // Drains before every check so that follow-ups queued since the last check have run on this
    // thread before the condition is read; returns what WaitFor returns.
    bool Pump(const std::function<bool()>& condition)
    {
        return WaitFor([&] {
            m_router.Drain();
            return condition();
        });
    }

    CFrameMessageRouter m_router;
};

} // namespace

TEST_F(CFrameWorkQueueTest, JobsRunInOrderOffTheUiThreadAndTheirFollowUpsOnIt)
{
    CFrameWorkQueue queue(ToUi());
    // The follow-ups run only inside Drain on this thread, so this id is the UI thread's.
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<int> done;
    bool offUi = true;
    for (int n = 0; n < 5; ++n)
    {
        ASSERT_TRUE(queue.Post([&, n]() -> CFrameWorkQueue::FollowUp {
            // Once any job sees the UI thread's id, offUi stays false for the rest of the run.
            offUi = offUi && std::this_thread::get_id() != ui;
            // The follow-up captures n by value, so each one records its own job's number and not
            // the loop's final value.
            return [&, n]() {
                EXPECT_EQ(std::this_thread::get_id(), ui);
                done.push_back(n);
            };
        }));
    }
    // Only follow-ups fill done, so five entries mean that every job's follow-up reached the UI
    // thread.
    ASSERT_TRUE(Pump([&] { return done.size() == 5; }));
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(offUi);
    EXPECT_TRUE(queue.Join(10000));
    EXPECT_EQ(queue.GetPendingCount(), 0u);
}

TEST_F(CFrameWorkQueueTest, ClosingDropsWaitingJobsAndTheRunningJobsFollowUp)
{
    CFrameWorkQueue queue(ToUi());
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool release = false;
    std::atomic<int> ran{0};
    bool followedUp = false;
    // The first job signals that it started and then waits until the test releases it, so Close
    // lands while it is running.
    queue.Post([&]() -> CFrameWorkQueue::FollowUp {
        std::unique_lock<std::mutex> hold(lock);
        started = true;
        changed.notify_all();
        changed.wait(hold, [&] { return release; });
        ++ran;
        return [&] { followedUp = true; };
    });
    // Queued behind the blocked first job, so it is still waiting when Close comes; ran staying at
    // 1 proves that it was dropped.
    queue.Post([&]() -> CFrameWorkQueue::FollowUp {
        ++ran;
        return nullptr;
    });
    {
        // Waiting for started keeps Close from coming before the first job has begun.
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return started; });
    }
    queue.Close();
    EXPECT_FALSE(queue.Post([]() -> CFrameWorkQueue::FollowUp { return nullptr; }));
    EXPECT_FALSE(queue.Join(50)) << "the running job holds on";
    {
        std::lock_guard<std::mutex> hold(lock);
        release = true;
    }
    changed.notify_all();
    EXPECT_TRUE(queue.Join(10000));
    // Drains so that a follow-up, had one been queued, would run now; followedUp staying false
    // shows that Close dropped it.
    m_router.Drain();
    EXPECT_EQ(ran.load(), 1) << "the waiting job was dropped";
    EXPECT_FALSE(followedUp);
}
