/*
 * Tests CFrameMessageQueue: posts from four threads, checked for count, text and order within each
 * thread, and blocking takes that end on a post, a timeout or a close.
 */
#include "foundation/messaging/CFrameMessageQueue.h"
#include "foundation/messaging/FrameMessages.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(CFrameMessageQueueTest, MessagesFromManyThreadsArriveWithTheirOwnTexts)
{
    CFrameMessageQueue queue;
    std::vector<std::thread> workers;
    // Four threads each post 250 messages, 1000 in all, with text "thread:index" and wParam set to
    // the thread number.
    for (int t = 0; t < 4; ++t)
    {
        workers.emplace_back([&queue, t] {
            for (int i = 0; i < 250; ++i)
            {
                CUtf8String text;
                text.Format("%d:%d", t, i);
                queue.Post(FrameMessages::WM_APP_STATUS_TEXT, t, text);
            }
        });
    }
    for (auto& worker : workers)
        worker.join();

    int lastSeen[4] = {-1, -1, -1, -1};
    std::size_t count = 0;
    // All posters are joined first, so draining with TryTake sees every message, and an empty
    // result means the queue is empty.
    while (auto message = queue.TryTake())
    {
        ++count;
        int thread = 0;
        int index = 0;
        ASSERT_EQ(2, std::sscanf(message->text.GetString(), "%d:%d", &thread, &index));
        EXPECT_EQ(thread, message->wParam);
        // Threads may interleave, but each thread's indices must arrive as 0, 1, 2 and so on.
        EXPECT_EQ(lastSeen[thread] + 1, index) << "one thread's messages keep their order";
        lastSeen[thread] = index;
    }
    EXPECT_EQ(1000u, count);
}

TEST(CFrameMessageQueueTest, WaitingEndsOnAPostOrOnClose)
{
    CFrameMessageQueue queue;
    // An empty queue makes WaitTake time out with no value.
    EXPECT_FALSE(queue.WaitTake(10).has_value());
    std::thread poster([&queue] { queue.Post(FrameMessages::WM_APP_STATUS_IDLE); });
    auto message = queue.WaitTake(5000);
    poster.join();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(FrameMessages::WM_APP_STATUS_IDLE, message->message);

    queue.Post(FrameMessages::WM_APP_NEW_ARRIVALS, 0, CUtf8String("a"));
    // After Close, posting fails, the message queued earlier is still delivered, and the next wait
    // gives no value.
    queue.Close();
    EXPECT_FALSE(queue.Post(FrameMessages::WM_APP_STATUS_IDLE)) << "a closed port refuses";
    EXPECT_TRUE(queue.WaitTake(5000).has_value()) << "what was queued before closing is still there";
    EXPECT_FALSE(queue.WaitTake(5000).has_value());
}
