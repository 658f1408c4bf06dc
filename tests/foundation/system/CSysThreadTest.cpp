/*
 * Checks CSysThread on a POSIX system: running a CRunnable target or the thread's own Run, giving
 * up handle and id through Join, Wait and Terminate, joining in the destructor, priority changes
 * seen as nice values, descriptions, and a Start that fails. Gate is a latch built from a mutex, a
 * condition variable and a flag that only ever goes from false to true. GatedWorker chains three
 * gates, so a test can know that the thread has started, keep it running for as long as it needs,
 * and tell whether Run reached its end. Most tests use it to hold a live thread still while they
 * inspect it.
 */
#include "foundation/system/CSysThread.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <regex>
#include <string>

namespace
{

using Clock = std::chrono::steady_clock;

// A one-shot signal between threads.
class Gate
{
public:
    // Sets the flag under the lock before notifying, so a waiter cannot miss it between its check
    // and its sleep.
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool WaitOpen(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        // The predicate form skips spurious wakeups and returns at once if Open came earlier; the
        // result is false only when limit runs out with the gate still shut.
        return m_changed.wait_for(lock, limit, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Runs until its gate opens, then reports that it ran to the end.
class GatedWorker : public CRunnable
{
public:
    void Run() override
    {
        // started opens before the wait, so a test that saw it knows the thread is inside Run; if
        // release never opens, the 10 s default limit still lets Run end.
        started.Open();
        release.WaitOpen();
        finished.Open();
    }
    Gate started;
    Gate release;
    Gate finished;
};

class FlagRunnable : public CRunnable
{
public:
    void Run() override { ran = true; }
    // Atomic because the worker thread writes it while the test thread reads it.
    std::atomic<bool> ran{false};
};

// Overrides Run so a test can see whether the thread ran its own body or a target's.
class SelfRunningThread : public CSysThread
{
public:
    using CSysThread::CSysThread;
    void Run() override { ran = true; }
    std::atomic<bool> ran{false};
};

TEST(CSysThreadTest, RunsTheTargetInsteadOfItsOwnRun)
{
    FlagRunnable target;
    // With a target, the thread runs the target's Run; 7 is the parameter that GetParameter gives
    // back.
    SelfRunningThread withTarget(&target, 7);
    ASSERT_TRUE(withTarget.Start());
    // The id is set as soon as Start returns, before any Join.
    EXPECT_NE(withTarget.GetThreadId(), 0u);
    ASSERT_TRUE(withTarget.Join());
    EXPECT_TRUE(target.ran);
    EXPECT_FALSE(withTarget.ran);
    EXPECT_EQ(withTarget.GetParameter(), 7u);

    SelfRunningThread withoutTarget;
    ASSERT_TRUE(withoutTarget.Start());
    ASSERT_TRUE(withoutTarget.Join());
    EXPECT_TRUE(withoutTarget.ran);
}

TEST(CSysThreadTest, JoinReleasesHandleAndIdOnlyForAStartedThread)
{
    // A thread that was never started has nothing to join, wait for or report as running.
    CSysThread never;
    EXPECT_FALSE(never.Join());
    EXPECT_FALSE(never.Wait(1));
    EXPECT_FALSE(never.IsRunning());

    GatedWorker worker;
    CSysThread thread(&worker, 0);
    ASSERT_TRUE(thread.Start());
    // The worker is still blocked on release, so the thread is held and a second Start is refused.
    EXPECT_FALSE(thread.Start()) << "a held thread must not be replaced";
    ASSERT_TRUE(worker.started.WaitOpen());
    const CSysThread::ThreadId id = thread.GetThreadId();
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_TRUE(CSysThread::IsRunning(id));
    worker.release.Open();
    // Join clears both handle and id, so a second Join afterwards fails just as one on a
    // never-started thread does.
    ASSERT_TRUE(thread.Join());
    EXPECT_FALSE(thread.HasHandle());
    EXPECT_EQ(thread.GetThreadId(), 0u);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(CSysThread::IsRunning(0));
    EXPECT_FALSE(thread.Join());
}

TEST(CSysThreadTest, WaitOnARunningThreadTimesOutAndTheObjectCanGoWhileItRunsOn)
{
    GatedWorker worker;
    auto thread = std::make_unique<CSysThread>(&worker, 0);
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(worker.started.WaitOpen());

    const auto before = Clock::now();
    // The worker is stuck on release, so the 1 ms wait runs out; it still returns true and gives
    // up the handle and id, and the thread runs on detached.
    EXPECT_TRUE(thread->Wait(1));
    EXPECT_FALSE(thread->HasHandle());
    EXPECT_EQ(thread->GetThreadId(), 0u);
    thread.reset(); // must neither block nor be touched by the thread afterwards
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(2));

    worker.release.Open();
    // worker lives in this frame, so the test stays until its Run has opened finished.
    EXPECT_TRUE(worker.finished.WaitOpen()) << "the detached thread runs to the end";
}

TEST(CSysThreadTest, DestructorJoinsOnlyWhenCloseOnlyIsCleared)
{
    GatedWorker worker;
    {
        CSysThread thread(&worker, 0);
        // With close-only cleared, destruction at the end of this block waits for the thread
        // instead of just giving up the handle.
        thread.SetCloseOnly(false);
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(worker.started.WaitOpen());
        worker.release.Open();
    }
    // The destructor waited: the worker is done without any further waiting here.
    EXPECT_TRUE(worker.finished.WaitOpen(std::chrono::milliseconds(0)));
}

TEST(CSysThreadTest, WaitOnAnEndedThreadReturnsAtOnce)
{
    FlagRunnable target;
    CSysThread thread(&target, 0);
    ASSERT_TRUE(thread.Start());
    // Polling until IsRunning turns false makes sure the thread has already ended before Wait is
    // called.
    while (thread.IsRunning())
        CSysThread::Sleep(1);
    const auto before = Clock::now();
    EXPECT_TRUE(thread.Wait(10000));
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(2));
    EXPECT_FALSE(thread.HasHandle());
    EXPECT_TRUE(target.ran);
}

TEST(CSysThreadTest, SetPriorityAcceptsOnlyNewLevelsOnARunningThread)
{
    GatedWorker worker;
    CSysThread thread(&worker, 0);
    // Priority can only be set on a running thread.
    EXPECT_FALSE(thread.SetPriority(CSysThread::kPriorityLowest)) << "not running";
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(worker.started.WaitOpen());

    // -1 and 7 are outside the accepted levels, and kPriorityNormal is the level the thread
    // already has, so all three are refused with no change.
    for (int level : {-1, 7, CSysThread::kPriorityNormal})
        EXPECT_FALSE(thread.SetPriority(level)) << "level " << level;
    EXPECT_EQ(thread.GetPriorityLevel(), CSysThread::kPriorityNormal);

    // Lowering is always allowed.
    ASSERT_TRUE(thread.SetPriority(CSysThread::kPriorityBelowNormal));
    EXPECT_EQ(thread.GetPriorityLevel(), CSysThread::kPriorityBelowNormal);
    // getpriority may return -1 as a real nice value, so only a cleared errno tells success from
    // failure.
    errno = 0;
    // On Linux, PRIO_PROCESS with a thread id reads that single thread's nice value.
    const int nice = getpriority(PRIO_PROCESS, thread.GetThreadId());
    ASSERT_EQ(errno, 0);
    // Below-normal is expected to add 5 to the process nice value, capped at 19: a process nice of
    // 0 gives the thread 5, and 17 gives 19.
    EXPECT_EQ(nice, std::min(getpriority(PRIO_PROCESS, 0) + 5, 19)) << "only the thread changes";

    // Raising needs privileges: either it works or the level stays.
    if (!thread.SetPriority(CSysThread::kPriorityHighest))
    {
        // A refused raise must leave the recorded level as it was.
        EXPECT_EQ(thread.GetPriorityLevel(), CSysThread::kPriorityBelowNormal);
    }

    worker.release.Open();
    ASSERT_TRUE(thread.Join());
}

TEST(CSysThreadTest, DescriptionNamesTheThreadAndItsId)
{
    CSysThread unnamed;
    CUtf8String text;
    unnamed.GetDescription(text);
    // Unnamed and never started, the description is "Thread " with 8 to 16 uppercase hex digits,
    // then the id 0 in parentheses.
    EXPECT_TRUE(std::regex_match(text.GetString(), std::regex("Thread 0x[0-9A-F]{8,16}\\(thread id: 0\\)")))
        << text.GetString();

    GatedWorker worker;
    CSysThread named(&worker, 0);
    named.SetName("refresh");
    ASSERT_TRUE(named.Start());
    const std::string expected = "refresh(thread id: " + std::to_string(named.GetThreadId()) + ")";
    // This overload returns a malloc'd copy that the caller must free.
    char* copy = named.GetDescription();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy), expected);
    std::free(copy);
    worker.release.Open();
    ASSERT_TRUE(named.Join());
}

TEST(CSysThreadTest, TerminateEndsASleepingThreadAtItsNextCancellationPoint)
{
    struct Sleeper : CRunnable
    {
        void Run() override
        {
            struct Unwound
            {
                Gate& gate;
                // Runs only when Run's frame is unwound, since the loop below never returns, so
                // left opening shows that the stack really unwound.
                ~Unwound() { gate.Open(); }
            } mark{left};
            started.Open();
            // The loop never returns; only its Sleep calls give the cancellation a place to act.
            for (;;)
                CSysThread::Sleep(10);
        }
        Gate started;
        Gate left;
    } sleeper;
    CSysThread thread(&sleeper, 0);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(sleeper.started.WaitOpen());
    // Terminate succeeds on a live thread and clears handle and id at once; the second call fails
    // because nothing is left to end.
    EXPECT_TRUE(thread.Terminate());
    EXPECT_FALSE(thread.HasHandle());
    EXPECT_EQ(thread.GetThreadId(), 0u);
    EXPECT_TRUE(sleeper.left.WaitOpen());
    EXPECT_FALSE(thread.Terminate());
}

TEST(CSysThreadTest, AFailedStartLeavesHandleAndIdEmpty)
{
    // In a child allowed no further task of its user, no thread can be created. Root is exempt
    // from that limit, so the child first becomes an unprivileged user.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Groups are dropped before the gid and the gid before the uid, because once the uid is
        // given up the process can no longer change them; exit code 2 marks a failure in this
        // step.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0))
            _exit(2);
        // Exit code 3 marks a failed setrlimit; a failed check below gives 1.
        const rlimit limit{1, 1};
        if (setrlimit(RLIMIT_NPROC, &limit) != 0)
            _exit(3);
        FlagRunnable target;
        CSysThread thread(&target, 0);
        const bool started = thread.Start();
        // _exit leaves the forked copy without running atexit handlers or flushing the parent's
        // buffered stdio a second time; 0 means every check held.
        _exit(!started && !thread.HasHandle() && thread.GetThreadId() == 0 && !thread.IsRunning() ? 0 : 1);
    }
    int status = 0;
    // The parent passes only if the child ended normally with code 0, so 1, 2 and 3 all fail here.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
