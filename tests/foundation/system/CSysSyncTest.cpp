/*
 * Exercises the mutex, semaphore and COM-init guard wrappers in gtest cases that each build their
 * own object. OnOtherThread runs a lambda on a new std::thread and joins it before returning, so a
 * check made from another thread has finished before the next expectation reads what it captured.
 * The mutex cases pin down ownership: a new mutex is free, the owner's repeated locks are undone
 * by one Unlock, and other threads can neither take nor release it. The semaphore cases follow the
 * count through TryWait, Release and Wait, and the guard case shows that its counter is shared
 * across threads.
 */
#include "foundation/system/CComInitGuard.h"
#include "foundation/system/CSysMutex.h"
#include "foundation/system/CSysSemaphore.h"
#include "foundation/system/CSysThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Runs `body` on another thread and waits for it.
template <class Body> void OnOtherThread(Body body)
{
    std::thread other(body);
    other.join();
}

TEST(CSysMutexTest, StartsFreeSoAnotherThreadCanTakeIt)
{
    CSysMutex mutex;
    // A fresh mutex reports this fixed name and kStateUnknown until a lock call changes its state.
    EXPECT_STREQ(mutex.GetName().GetString(), "Win32-Mutex");
    EXPECT_EQ(mutex.GetState(), CSysMutex::kStateUnknown);
    EXPECT_FALSE(mutex.HasNoHandle());
    bool taken = false;
    OnOtherThread([&] {
        // The other thread releases what it took, so the mutex is not left owned by a thread that
        // has ended.
        taken = mutex.TryLock();
        mutex.Unlock();
    });
    EXPECT_TRUE(taken) << "the creating thread must not hold it";
}

TEST(CSysMutexTest, OwnerDoesNotWaitAgainAndOneUnlockFreesIt)
{
    CSysMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());
    // Lock twice and TryLock all succeed for the owner, yet the single Unlock below leaves the
    // state free and the owner 0, so these calls do not stack.
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_EQ(mutex.GetOwner(), CSysThread::GetCurrentThreadId());
    EXPECT_EQ(mutex.Unlock(), CSysMutex::kErrorNone);
    EXPECT_EQ(mutex.GetState(), CSysMutex::kStateFree);
    EXPECT_EQ(mutex.GetOwner(), 0u);
    bool taken = false;
    OnOtherThread([&] {
        taken = mutex.TryLock();
        mutex.Unlock();
    });
    EXPECT_TRUE(taken);
}

TEST(CSysMutexTest, OthersFailToTakeOrUnlockItWhileItIsHeld)
{
    CSysMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.IsLocked());

    struct Attempt
    {
        const char* what;
        long milliseconds;
        long nanoseconds;
    };
    // A milliseconds value of -1 selects TryLock; the other two both ask for a 40 ms wait, once as
    // 40 ms and once as 40,000,000 ns.
    for (const Attempt& attempt :
         {Attempt{"try", -1, 0}, Attempt{"milliseconds", 40, 0}, Attempt{"nanoseconds", 0, 40000000}})
    {
        bool locked = true;
        int error = 0;
        int state = 0;
        int unlockResult = 0;
        Clock::duration waited{};
        OnOtherThread([&] {
            const auto before = Clock::now();
            locked = attempt.milliseconds < 0 ? mutex.TryLock()
                                              : mutex.Lock(attempt.milliseconds, attempt.nanoseconds);
            waited = Clock::now() - before;
            // Read before Unlock: the failed lock leaves kErrorWait, then the non-owner's Unlock
            // replaces it with kErrorRelease, which the main thread also sees because the error
            // code is kept on the object.
            error = mutex.GetErrorCode();
            state = mutex.GetState();
            unlockResult = mutex.Unlock();
        });
        EXPECT_FALSE(locked) << attempt.what;
        EXPECT_EQ(error, CSysMutex::kErrorWait) << attempt.what;
        EXPECT_EQ(state, CSysMutex::kStateUnknown) << attempt.what;
        EXPECT_EQ(unlockResult, CSysMutex::kErrorRelease) << attempt.what;
        EXPECT_EQ(mutex.GetErrorCode(), CSysMutex::kErrorRelease) << attempt.what;
        EXPECT_EQ(mutex.GetOwner(), CSysThread::GetCurrentThreadId()) << attempt.what << ": still ours";
        if (attempt.milliseconds >= 0)
        {
            // Only timed attempts must really wait; 35 ms allows up to 5 ms less than the 40 ms
            // asked for.
            EXPECT_GE(waited, milliseconds(35)) << attempt.what;
        }
    }
    // The owner's own release still succeeds after all three foreign attempts.
    EXPECT_EQ(mutex.Unlock(), CSysMutex::kErrorNone);
}

TEST(CSysMutexTest, TimedLockGetsTheMutexWhenItIsReleasedDuringTheWait)
{
    CSysMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    // Set just before the blocking Lock, so the main thread does not unlock before the other
    // thread has begun.
    std::atomic<bool> waiting{false};
    bool locked = false;
    bool lockedAfter = false;
    std::thread other([&] {
        waiting = true;
        locked = mutex.Lock(5000, 0);
        lockedAfter = mutex.IsLocked();
        mutex.Unlock();
    });
    while (!waiting)
        CSysThread::Yield();
    // The extra 20 ms makes it likely that the other thread is already inside its 5000 ms wait
    // when the mutex is released, so the wait itself is tested rather than an immediate grab.
    CSysThread::Sleep(20);
    EXPECT_EQ(mutex.Unlock(), CSysMutex::kErrorNone);
    other.join();
    EXPECT_TRUE(locked);
    EXPECT_TRUE(lockedAfter);
}

TEST(CSysSemaphoreTest, TryWaitTakesOnlyAvailableUnits)
{
    CSysSemaphore semaphore(0);
    EXPECT_EQ(semaphore.GetErrorCode(), CSysSemaphore::kErrorNone);
    // Without a name, the semaphore's name starts with "0x".
    EXPECT_EQ(std::strncmp(semaphore.GetName().GetString(), "0x", 2), 0);
    EXPECT_FALSE(semaphore.TryWait());
    ASSERT_TRUE(semaphore.Release());
    EXPECT_EQ(semaphore.GetCount(), 1);
    // One Release makes exactly one unit available: the first TryWait takes it and the second
    // finds the count back at 0.
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_FALSE(semaphore.TryWait());
    EXPECT_EQ(semaphore.GetCount(), 0);
    EXPECT_EQ(semaphore.GetInitialCount(), 0);
}

TEST(CSysSemaphoreTest, CountsOutsideTheRangeFailCreation)
{
    // Both values lie just outside 0..kMaximumCount, so creation fails with kErrorCreate, and a
    // semaphore that was never created refuses TryWait and Wait alike.
    for (long initial : {-1L, CSysSemaphore::kMaximumCount + 1})
    {
        CSysSemaphore semaphore(initial, "bad");
        EXPECT_EQ(semaphore.GetErrorCode(), CSysSemaphore::kErrorCreate) << initial;
        EXPECT_FALSE(semaphore.TryWait()) << initial;
        EXPECT_FALSE(semaphore.Wait()) << initial;
    }
    CSysSemaphore full(CSysSemaphore::kMaximumCount);
    // A semaphore already at kMaximumCount cannot take another unit.
    EXPECT_FALSE(full.Release());
    EXPECT_EQ(full.GetErrorCode(), CSysSemaphore::kErrorRelease);
}

TEST(CSysSemaphoreTest, LimitsHowManyWorkersRunAtOnce)
{
    CSysSemaphore slots(2);
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 6; ++i)
    {
        workers.emplace_back([&] {
            // An ASSERT failure here only returns from this worker's lambda.
            ASSERT_TRUE(slots.Wait());
            const int now = ++inside;
            int seen = most.load();
            // compare_exchange_weak reloads seen when it fails, so the loop ends once most holds a
            // value at least as large as now.
            while (now > seen && !most.compare_exchange_weak(seen, now))
            {
            }
            // Holding the slot for 10 ms lets the other workers pile up at Wait, so two holders
            // really overlap and most reaches 2.
            CSysThread::Sleep(10);
            --inside;
            slots.Release();
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(most.load(), 2);
    // Every worker released what it took, so the count is back at its initial 2.
    EXPECT_EQ(slots.GetCount(), 2);
}

TEST(CComInitGuardTest, NestedGuardsCountProcessWide)
{
    // Taken as a baseline because guards made elsewhere in the process also count.
    const int base = CComInitGuard::GetGuardCount();
    {
        CComInitGuard outer;
        EXPECT_EQ(CComInitGuard::GetGuardCount(), base + 1);
        {
            CComInitGuard inner;
            EXPECT_EQ(CComInitGuard::GetGuardCount(), base + 2);
            int seenElsewhere = 0;
            // The count read on another thread equals the nested total here, so it is kept for the
            // whole process and not per thread.
            OnOtherThread([&] { seenElsewhere = CComInitGuard::GetGuardCount(); });
            EXPECT_EQ(seenElsewhere, base + 2);
        }
        EXPECT_EQ(CComInitGuard::GetGuardCount(), base + 1);
    }
    EXPECT_EQ(CComInitGuard::GetGuardCount(), base);
}

} // namespace
